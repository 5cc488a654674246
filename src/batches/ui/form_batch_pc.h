// The instrument batch window: the open batch as 13 columns of 8 tray places (positions 1 and
// 2 never shown), painted by kind. "DEFAULT" places the current item (a rack sample or the
// control standard) by touch or with Append/Undo; "EDIT" changes or empties placed positions
// and writes the run file ("Save to File"). Created afresh for every opening and shown
// through pcb::ui::showModal; it loads when it is first shown. The places' shapes and labels
// are windowless (painted by one layer), so an opening builds a handful of widgets.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "batches/batch_tray.h"
#include "batches/placement.h"
#include "batches/scan_line.h"
#include "batches/tray_check.h"
#include "common/said.h"
#include "common/ui/controls.h"
#include "common/ui/painted_controls.h"
#include "common/value.h"

namespace pcb {
class AppState;
}

namespace pcb::ui {

class Windows;

class Form_Batch_PC : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPlaces = BatchTray::kPlaces;

    // Opened for one placement: the item in hand (a rack sample or the standard) and the mode.
    Form_Batch_PC(AppState& app, Windows& windows, Placement placement, QWidget* owner = nullptr);

    // ---- public values ----
    std::int16_t intRackPosition = 0;  // rack position being placed (kept, not used)
    bool updatesPerformed = false;     // the pre-dilution dialog changed the batch

    // What became of the placement once the window is closed.
    const PlacementOutcome& outcome() const { return outcome_; }
    // Sets it, and the station's record of it (BatchUpdated): cancelled when the window loads,
    // then what the pre-dilution dialog's OK came to.
    void setOutcome(const PlacementOutcome& o);

    // ---- the run file ----
    void Make_ImportFile();
    // The tray map of the batch as loaded: saved beside the run file, printed when a printer
    // is set up (the window's onTrayMap until the opener gives another).
    void Tray_Map();

    // ---- controls ----
    std::array<QFrame*, 2> frame_actions{};
    QPushButton* cmd_Append = nullptr;
    QPushButton* cmd_saveFile = nullptr;
    Shape* shp_woDel = nullptr;
    Label* lbl_woDel = nullptr;
    QPushButton* cmd_saveNow = nullptr;
    QPushButton* cmd_Exit = nullptr;
    Label* lbl_WODesc = nullptr;
    Shape* shp_SampleID = nullptr;
    Label* lbl_LabNumber = nullptr;
    PaintedLayer* tray = nullptr;  // paints the places below; their labels take the touches
    std::array<PaintedShape*, kPlaces> shp_pos{};
    std::array<PaintedLabel*, kPlaces> lbl_Sample{};
    std::array<PaintedLabel*, kPlaces> lbl_Num{};
    Shape* shp_bg = nullptr;

    // ---- under the edit panel: checking the tray by scanning, and the tray map ----
    QFrame* frame_check = nullptr;
    QPushButton* cmd_TrayMap = nullptr;
    QPushButton* cmd_CheckTray = nullptr;   // "Check tray", then "Restart check"
    QPushButton* cmd_CheckOrder = nullptr;  // the scan order: "In place order" / "In any order"
    Label* lbl_CheckCount = nullptr;        // confirmed places of the filled ones
    Label* lbl_CheckScan = nullptr;         // over the grid: the place the last vial lit
    PaintedShape* shp_scan = nullptr;       // the ring around that place
    // What "Tray map" does; the button is shown in "EDIT" mode only when this is set.
    std::function<void()> onTrayMap;

    // What a technician holding a vial is told when no place of the batch is free.
    static Said batchFullText();

    // A place confirmed by a scan; the ring of the last one; the text over the grid.
    static inline const QColor kConfirmed{0, 150, 70};
    static inline const QColor kLit{255, 230, 0};

    // The caption of a place exactly as held (a CR LF before the sample ID); the label shows
    // it with a plain line break.
    QString caption(int i) const { return batchTray_.place(i).caption; }
    int markedIndex() const { return batchTray_.marked(); }
    QString exportFolder() const { return ExportFolder; }

protected:
    void showEvent(QShowEvent* e) override;
    // Enter never acts as a button, checking or not.
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    // While the tray is checked, every key the station gets is the scanner's (see readKey).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Show_Batch();
    void Arrange_Positions();
    // Shows the tray's places and the Append/Undo caption as the engine holds them.
    void showTray();

    // placing and editing: the engine decides, the window shows and opens the dialog
    void lbl_Sample_Click(int i);
    void cmd_Append_Click();
    // Shows the pre-dilution dialog for place i with the placement; returns its
    // updatesPerformed. OK pressed makes the dialog's outcome the window's. A placement the
    // LIMS refused takes the marker off: the place shows again what it showed before.
    bool Open_Dilution(int i, const QString& sampleId, const Value& kvActual, const Value& kvFluid);
    // The place chosen for the placement (null before one is), kept as the station's record.
    void choosePlace(const Value& batchPosition);
    void messageBox(const Said& text);
    // A placement the LIMS did not answer: once it answers again (nothing given up is still
    // held by it), the batch's places are asked for and shown as the LIMS has them; the
    // placement is done when the place holds the vial.
    void askUnsurePlace();
    // True (after saying why) while a placement the LIMS did not answer is not settled.
    bool waitingForLims();
    // Every shown place holds a vial and none is marked: nothing can be placed.
    bool batchFull() const;
    bool askYesNo(const QString& question);

    // checking the tray by scanning: the check lives with the open batch
    TrayCheck& check();
    QString batchKey() const;
    bool checkShown() const;
    void cmd_CheckTray_Click();
    void cmd_CheckOrder_Click();
    // A barcode scanner is a keyboard. While the tray is checked every key of the station is
    // read as the scanner's, whichever window has the keyboard: what it types up to the end
    // of its line (Enter, keypad Enter, a line feed or a carriage return) is one scan. No key
    // answers a question, closes or moves anything then: the dialogs are answered by touch.
    void readKey(const QKeyEvent* e);
    // The keys the station took while it waited for the LIMS (app.ui.holdKey) while the tray
    // is checked: held in order, read once the wait is over and before any later key.
    bool holdKey(const QKeyEvent& e);
    void readHeldKeys();
    // A finished line: taken now when nothing but the check's own alert is open over this
    // window, else held and taken in order once the dialog over it has closed.
    void lineRead(const ScanLine::Read& read);
    bool canTakeScans() const;
    void takeHeldScans();
    void takeScan(const ScanLine::Read& read);
    // A scan that changed nothing. At most one such alert is open: a wrong scan that comes
    // while it is open is added to it (a count and the last labels).
    void wrongScan(const Said& text, const QString& label);
    // The scanner types into the focused window: a touch moves no keyboard focus, and without
    // a window manager neither does a dialog that closes, so a checking window asks for it.
    void takeKeyboard();
    // Shows the check's buttons, count, lit place and its ring as the check holds them.
    void showCheck();

    AppState& app_;
    Windows& windows_;
    bool loaded_ = false;
    QString ExportFolder;
    BatchTray batchTray_;
    Placement placement_;
    PlacementOutcome outcome_;
    ScanLine line_;               // typed since the last end of line, while checking
    QList<ScanLine::Read> held_;  // lines read while a dialog was open over this window
    std::deque<std::unique_ptr<QKeyEvent>> heldKeys_;  // typed while the LIMS was waited for
    QTimer* heldTimer_ = nullptr;    // takes the held lines once nothing is open over it
    int unsure_ = -1;                // the place of a placement the LIMS did not answer
    QTimer* unsureTimer_ = nullptr;  // asks the LIMS once it answers again
    bool wrongAlertOpen_ = false;    // the alert of a wrong scan is open
    TrayCheck::WrongScans wrong_;    // what it shows
};

}  // namespace pcb::ui
