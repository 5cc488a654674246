// A vial's detail, over the results window: its repeats and counts, its flags, its component's
// history as a trend picture with this result marked, and the choices Accept, Retest and
// Remove (with the test action chosen from a short list). Retest and Remove ask first; every
// answer of the LIMS shows in the vial's state line, a refusal also in an alert.
#pragma once

#include <QDialog>
#include <vector>

#include "common/ui/controls.h"

namespace pcb {
class AppState;
class Said;
class TrayReview;
}  // namespace pcb

namespace pcb::ui {

class TrendPicture;

// The repeats of the vial and their average, painted as a small table.
class CountsTable : public QWidget {
    Q_OBJECT
public:
    CountsTable(TrayReview& tray, int row, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TrayReview& tray_;
    int row_;
};

class Form_VialDetail : public QDialog {
    Q_OBJECT
public:
    Form_VialDetail(AppState& app, TrayReview& tray, int row, QWidget* owner = nullptr);

    void cmd_Accept_Click();
    void cmd_Retest_Click();
    void cmd_Remove_Click();       // shows the actions
    void cmd_Action_Click(int k);  // applies removeActions()[k]

    Label* lbl_Vial = nullptr;
    Label* lbl_Code = nullptr;
    Label* lbl_Flags = nullptr;
    Label* lbl_State = nullptr;
    Label* lbl_History = nullptr;
    CountsTable* tbl_Counts = nullptr;
    TrendPicture* pic_Trend = nullptr;
    FlatButton* cmd_Accept = nullptr;
    FlatButton* cmd_Retest = nullptr;
    FlatButton* cmd_Remove = nullptr;
    FlatButton* cmd_Close = nullptr;
    std::vector<FlatButton*> cmd_Action;  // the test actions, shown after Remove
    FlatButton* cmd_ActionBack = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void showTrend();
    bool ask(const QString& question);
    void alert(const Said& text);
    AppState& app_;
    TrayReview& tray_;
    int row_;
    bool loaded_ = false;
};

}  // namespace pcb::ui
