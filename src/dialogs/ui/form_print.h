// The print choice: which printer and how many copies, for a finger. The station's own dialog
// in the alert's look (dark frame, amber edge): a title, the printers as large buttons (in the
// order given: the default first; the chosen one lit amber, the default chosen at the start),
// the number of copies with a fewer and a more button, and Print and Cancel at the size of the
// alert's OK. It prints nothing itself and offers no file: the caller sends the job.
//
// Like the yes/no question it puts back, when it closes, the station status it found and
// counts as the technician's activity. Enter does nothing here (a scanner ends its input with
// one, and a scanner never answers a question); Escape cancels.
#pragma once

#include <QDialog>
#include <vector>

#include "common/printing.h"
#include "common/ui/controls.h"

class QScrollArea;

namespace pcb {
class AppState;
}

namespace pcb::ui {

// A rounded touch button drawn in the alert's look: a face colour with a light edge, a shadow,
// a bold caption and an optional second line in a smaller font.
class TouchButton : public QPushButton {
    Q_OBJECT
public:
    explicit TouchButton(QWidget* parent, const QString& objectName, const QString& caption);
    void setFace(const QColor& top, const QColor& bottom, const QColor& text);
    void setDetail(const QString& detail);
    QString detail() const { return detail_; }
    // A caption of the station's own (not a printer's name, which is shortened with "..."):
    // its font gives way, down to kFloorPoints, until the caption fits the face.
    void setShrinkToFit(bool on) {
        shrinkToFit_ = on;
        update();
    }
    static constexpr int kFloorPoints = 9;
    // Where the caption is drawn, and in which font.
    QRect captionRect() const;
    QFont captionFont() const;
    QColor faceColour() const { return top_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor top_, bottom_, text_;
    QString detail_;
    bool shrinkToFit_ = false;
};

class Form_Print : public QDialog {
    Q_OBJECT
public:
    Form_Print(AppState& app, std::vector<printing::Printer> printers, QWidget* owner = nullptr);

    static constexpr int kMaxCopies = 20;
    static constexpr int kVisiblePrinters = 6;  // more scroll

    // ---- in- and out-values ----
    QString Title;    // in: what is printed ("Print the tray map")
    QString Printer;  // out: the chosen printer's queue name (the default until another is chosen)
    int Copies = 1;   // out: 1 to kMaxCopies
    QString initStatus;

    void cmd_Printer_Click(int index);
    void cmd_Fewer_Click();
    void cmd_More_Click();
    void cmd_Print_Click();
    void cmd_Cancel_Click();

    Label* lbl_Title = nullptr;
    QScrollArea* scr_Printers = nullptr;
    std::vector<TouchButton*> cmd_Printer;  // cmd_Printer(0) ...
    Label* lbl_CopiesCaption = nullptr;
    TouchButton* cmd_Fewer = nullptr;
    Label* lbl_Copies = nullptr;
    TouchButton* cmd_More = nullptr;
    TouchButton* cmd_Print = nullptr;
    TouchButton* cmd_Cancel = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void showChoice();
    AppState& app_;
    std::vector<printing::Printer> printers_;
    bool loaded_ = false;
    bool unloaded_ = false;
};

// What a printer's button says under its name: the queue's name when the button shows another
// one, its location, "default", and whether it holds or refuses jobs now.
QString printerDetail(const printing::Printer& p);

}  // namespace pcb::ui
