// The way into the results: the result files of the counter's folder that still hold vials
// not sent, newest first (batch name, the file's time, its vials, how many already settled),
// one touch row each. Choosing one opens the results window on it.
#pragma once

#include <QDialog>
#include <vector>

#include "common/ui/controls.h"
#include "results/tray_review.h"

namespace pcb {
class AppState;
}

namespace pcb::ui {

class Form_ResultFiles : public QDialog {
    Q_OBJECT
public:
    Form_ResultFiles(AppState& app, std::vector<ResultFileEntry> files, QWidget* owner = nullptr);

    QString chosen;  // out: the chosen file's path, "" when closed without a choice

    Label* lbl_Title = nullptr;
    Label* lbl_Empty = nullptr;
    std::vector<FlatButton*> cmd_File;
    FlatButton* cmd_Close = nullptr;

    // The text of a file's row.
    static QString rowText(const ResultFileEntry& e);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    AppState& app_;
    std::vector<ResultFileEntry> files_;
};

// What the test panel's "Results" control does: the list of files, then the chosen file's
// results window. Every problem is said in the station's alert.
void openResults(AppState& app, QWidget* owner);
// Reads the file, finds its batch in the LIMS and shows the results window on it.
void openResultFile(AppState& app, const QString& path, QWidget* owner);

}  // namespace pcb::ui
