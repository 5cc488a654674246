// The results window: one tray's results on the whole screen. The control line stands at the
// top (the gate: may samples be sent, and if not, why, in one line), the rows below (the
// control standard first), "Send accepted" and a progress line at the bottom. A touch on a row
// opens the vial's detail (Accept, Retest, Remove). The history of each vial is asked of the
// LIMS once the window is painted, a vial at a time; a jump flags its row as it comes.
#pragma once

#include <QDialog>
#include <QScrollArea>
#include <functional>

#include "common/ui/controls.h"

namespace pcb {
class AppState;
class Said;
class TrayReview;
}  // namespace pcb

namespace pcb::ui {

class ResultsTable;
class GateLine;

class Form_Results : public QDialog {
    Q_OBJECT
public:
    Form_Results(AppState& app, TrayReview& tray, QWidget* owner = nullptr);

    // "Send accepted": sends every accepted vial, one after another; the rows take the answers.
    void cmd_Send_Click();
    void openDetail(int row);
    // Asks the LIMS for the history of every vial that has none yet (what the window does by
    // itself once it is shown).
    void loadHistory();
    // A row whose vial has earlier results (one that jumped first); -1 when none has.
    int detailRowWithHistory() const;

    Label* lbl_Title = nullptr;
    Label* lbl_File = nullptr;
    GateLine* lbl_Gate = nullptr;
    Label* lbl_Debug = nullptr;
    QScrollArea* scroll = nullptr;
    ResultsTable* table = nullptr;
    FlatButton* cmd_Send = nullptr;
    FlatButton* cmd_Close = nullptr;
    Label* lbl_Progress = nullptr;

    // Test hook: runs after the history of each vial has come in.
    std::function<void(int row)> onHistory;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    void historyStep();
    void alert(const Said& text);
    AppState& app_;
    TrayReview& tray_;
    bool loaded_ = false;
    int nextHistory_ = 0;
};

}  // namespace pcb::ui
