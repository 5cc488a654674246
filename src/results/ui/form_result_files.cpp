/*
 * Shows the result files that still hold vials to send as touch rows in a frameless modal dialog,
 * and opens the one chosen. openResults checks the results folder, lists the files, shows the
 * dialog and reads chosen once it closes. openResultFile reads the chosen file again and looks up
 * its batch in the LIMS. It then holds the TrayReview for as long as the results window is open.
 */
#include "results/ui/form_result_files.h"

#include <QPainter>

#include "batches/batch_lookup.h"
#include "common/app_state.h"
#include "common/language.h"
#include "common/said.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "dialogs/ui/form_alert.h"
#include "results/result_file.h"
#include "results/ui/form_results.h"
#include "results/ui/results_look.h"

namespace pcb::ui {

namespace look = results_look;

namespace {
// At most kShown rows are shown, each kRow pixels high with 10 pixels between rows.
constexpr int kWidth = 1240, kRow = 84, kShown = 8;
}

// The "sent" figure is e.settled, the ledger's count of settled vials, not only the ones sent.
QString Form_ResultFiles::rowText(const ResultFileEntry& e) {
    if (!e.refusal.isEmpty())
        //: a result file's row in the list; %1 the batch name, %2 the file's time
        return tr("%1   %2   cannot be read").arg(e.batchName, i18n::dateTimeText(e.time));
    //: a result file's row in the list; %1 the batch name, %2 the file's time, %3 and %4 counts
    return tr("%1   %2   %3 vials \u00b7 %4 sent")
        .arg(e.batchName, i18n::dateTimeText(e.time), QString::number(e.vials),
             QString::number(e.settled));
}

Form_ResultFiles::Form_ResultFiles(AppState& app, std::vector<ResultFileEntry> files,
                                   QWidget* owner)
    : QDialog(owner), app_(app), files_(std::move(files)) {
    setObjectName(QStringLiteral("Form_ResultFiles"));
    setWindowTitle(tr("Result files"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // Only the first kShown files get a row button.
    const int shown = std::min<int>(kShown, static_cast<int>(files_.size()));
    // The height fits the rows shown, or one row for the empty line: 3 files give 110 + 3 × 94 +
    // 120 = 512.
    setFixedSize(kWidth, 110 + std::max(1, shown) * (kRow + 10) + 120);

    lbl_Title = new Label(this, QStringLiteral("lbl_Title"));
    lbl_Title->setGeometry(30, 20, kWidth - 60, 60);
    lbl_Title->setFont(designFont(QStringLiteral("Eurostile"), 24, true));
    lbl_Title->setForeColour(look::kAmber);
    lbl_Title->setText(tr("Result files with vials to send"));

    lbl_Empty = new Label(this, QStringLiteral("lbl_Empty"));
    lbl_Empty->setGeometry(30, 110, kWidth - 60, kRow);
    lbl_Empty->setFont(designFont(QStringLiteral("Arial"), 17, true));
    lbl_Empty->setForeColour(look::kText);
    lbl_Empty->setText(tr("No result file in the results folder holds vials to send."));
    lbl_Empty->setVisible(files_.empty());

    for (int k = 0; k < shown; ++k) {
        auto* b = new FlatButton(this, arrayName(QStringLiteral("cmd_File"), k));
        b->setFocusPolicy(Qt::NoFocus);
        b->setColours(QColor(0, 73, 127), Qt::white, look::kOrange);
        b->setFont(designFont(QStringLiteral("Arial"), 17, true));
        b->setGeometry(30, 110 + k * (kRow + 10), kWidth - 60, kRow);
        look::setCaption(b, rowText(files_[static_cast<std::size_t>(k)]), 17, 12);
        // k is captured by value, so each button records its own file's path before accepting.
        connect(b, &QPushButton::clicked, this, [this, k]() {
            chosen = files_[static_cast<std::size_t>(k)].path;
            accept();
        });
        cmd_File.push_back(b);
    }
    cmd_Close = new FlatButton(this, QStringLiteral("cmd_Close"));
    cmd_Close->setFocusPolicy(Qt::NoFocus);
    cmd_Close->setColours(look::kOrange, Qt::black, Qt::black);
    cmd_Close->setFont(designFont(QStringLiteral("Arial"), 18, true));
    // Placed from height(), which setFixedSize has already set.
    cmd_Close->setGeometry(kWidth - 290, height() - 110, 260, 84);
    look::setCaption(cmd_Close, tr("Close"), 18);
    connect(cmd_Close, &QPushButton::clicked, this, [this]() { reject(); });
}

void Form_ResultFiles::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred after the base show, once the size is final.
    centreOnScreen(this);
}

void Form_ResultFiles::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), look::kBack);
    p.setPen(QPen(look::kOrange, 3));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void openResults(AppState& app, QWidget* owner) {
    const ResultProfile& profile = app.settings.results;
    if (const Said problem = resultsFolderProblem(profile); !problem.isEmpty()) {
        Show_Alert(app, problem.shown(), problem.english());
        return;
    }
    // Building the list reads every matching file and its ledger before the dialog appears.
    Form_ResultFiles list(app, listResultFiles(profile), owner);
    showModal(list);
    // chosen stays empty when the dialog was closed without a choice.
    if (list.chosen.isEmpty()) return;
    openResultFile(app, list.chosen, owner);
}

void openResultFile(AppState& app, const QString& path, QWidget* owner) {
    // The file is read again here, since it may have changed after the list was made.
    const results::ResultFile file = results::readResultFile(path, app.settings.results);
    if (file.isRefused()) {
        const Said refusal = file.refusalText();
        Show_Alert(app, refusal.shown(), refusal.english());
        return;
    }
    const BatchLookup batch = lookUpBatch(app, results::batchNameOfFile(path));
    // Any lookup result other than Found stops here with the lookup's reason.
    if (batch.kind != BatchLookup::Kind::Found) {
        Show_Alert(app, batch.why);
        return;
    }
    // tray is declared before window, so it outlives the window that holds a reference to it.
    TrayReview tray(app, file, batch.batchId, batch.places);
    Form_Results window(app, tray, owner);
    showModal(window);
}

}  // namespace pcb::ui
