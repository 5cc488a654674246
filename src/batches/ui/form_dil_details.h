// The pre-dilution dialog: viscosity class, standard or non-standard dilution and, for a
// non-standard one, the sample volume, as large touch buttons. OK composes the position's
// sample line, keeps it in the open batch and places the sample in the LIMS; DELETE (edit
// mode only) empties the position. Created for each opening by the batch window; it loads
// when it is first shown.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <array>

#include "batches/placement.h"
#include "common/ui/controls.h"
#include "common/value.h"

namespace pcb {
class AppState;
}

namespace pcb::ui {

class Windows;

class Form_Dil_Details : public QDialog {
    Q_OBJECT
public:
    Form_Dil_Details(AppState& app, Windows& windows, QWidget* owner = nullptr);

    // ---- public values ----
    Placement placement;            // in: what is being placed, where, in which mode
    bool updatesPerformed = false;  // out: the LIMS took the change
    PlacementOutcome outcome;       // out: what became of the placement (OK pressed)
    QString DilutionString;         // the sample line last composed; "" after CANCEL
    QString Sample_Position;        // in: the batch position, 1-based, as text
    QString Sample_ID;              // in: lab number or "PRCCTRL"; may be ""
    Value KV40C_Actual;             // in: measured KV40C or ""
    Value KV40C_Fluid;              // in: the fluid's KV40C or ""

    // ---- controls ----
    std::array<Label*, 4> lblField{};
    std::array<Label*, 2> lblKV40CResult{};
    std::array<FlatButton*, 4> cmdVisc{};
    std::array<FlatButton*, 2> cmdDilution{};
    QFrame* frmDilution = nullptr;
    std::array<FlatButton*, 4> cmdVolume{};
    std::array<FlatButton*, 3> cmdAction{};
    Shape* shpBg = nullptr;

    // Button state as the dialog keeps it: the tag (a chosen viscosity or dilution button
    // carries its caption) and the back colour (white when chosen).
    static QString tag(const QPushButton* b);
    static QColor backColour(const QPushButton* b);
    static QString caption(const QPushButton* b);

    static constexpr QRgb kChosen = 0xFFFFFF;
    static constexpr QRgb kIdle = 0xC0C0C0;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    QString Make_DilutionString();
    void Load_Dilution_Details();
    void cmdVisc_Click(int i);
    void cmdDilution_Click(int i);
    void cmdVolume_Click(int i);
    void cmdAction_Click(int i);
    static void setTag(QPushButton* b, const QString& t);
    static void setBackColour(QPushButton* b, QRgb rgb);
    // The caption as the dialog's rules read it (English), and as the technician reads it:
    // translated line by line unless shown is given.
    static void setCaption(QPushButton* b, const QString& text, const QString& shown = {});

    AppState& app_;
    Windows& windows_;
    bool loaded_ = false;
};

}  // namespace pcb::ui
