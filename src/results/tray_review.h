// One tray's results as the results window works on them, without the window: the result file
// read through the station's profile, its batch found in the LIMS and matched, the rows of the
// review with their first states, the control gate, the ledger's marks, and each vial's history
// from Get_PC_History with the jump it may show. Also the list of result files that still hold
// vials to send (the way into the window).
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "common/result_profile.h"
#include "common/said.h"
#include "common/value.h"
#include "data/gateway.h"
#include "results/batch_results.h"
#include "results/iso4406.h"
#include "results/result_send.h"
#include "results/review.h"
#include "results/send_ledger.h"

namespace pcb {

class AppState;

// ---- the way in ----
struct ResultFileEntry {
    QString path;
    QString batchName;
    QDateTime time;   // when the counter wrote it
    int vials = 0;    // the file's vials, the control standard not counted
    int settled = 0;  // of them, settled with the LIMS (sent, retest, removed...)
    QString refusal;  // the file cannot be read: why (it is listed, so IT sees it)
};
// The result files of the profile's folder (its pattern, ledgers left out) that still hold
// vials not settled, newest first; at most `limit`. A folder that is not set or not there
// gives none (see resultsFolderProblem).
std::vector<ResultFileEntry> listResultFiles(const ResultProfile& profile, int limit = 50);
// Empty when the folder can be listed; else one sentence for the technician.
Said resultsFolderProblem(const ResultProfile& profile);

// ---- the history of a vial's component ----
struct HistoryPoint {
    QDateTime when;
    QString labNumber;
    review::Scale scale;
    QString code;  // "18/16/13"
};
// The rows of a Get_PC_History answer that carry counts, oldest first. The date is the first of
// DATE_RECEIVED (the sample's), RESULT_DATE, DATE_COMPLETED, DATE that the row has; the lab
// number WORK_ORDER_NO or LAB_NUMBER; the counts per mL PC2, PC5, PC15 (ISO 4406 coded here).
std::vector<HistoryPoint> historyPoints(ResultSet& rs);
// The component's previous result before this vial: the newest point. The history holds the
// results before the one under review (the sample's own earlier runs and the other samples of
// its component), never the vial's own run.
std::optional<HistoryPoint> previousResult(const std::vector<HistoryPoint>& points);

class TrayReview {
public:
    // The file as read and the places of its batch as the LIMS gave them (the batch look-up
    // stands with the batches, above this folder), matched; a file refused whole leaves error()
    // set and no rows.
    TrayReview(AppState& app, const results::ResultFile& file, const QString& batchId,
               const std::vector<results::BatchPlace>& places);
    TrayReview(const TrayReview&) = delete;
    TrayReview& operator=(const TrayReview&) = delete;

    QString error() const { return error_; }
    const QString& file() const { return file_; }
    const results::BatchResults& results() const { return results_; }
    QDateTime fileTime() const { return fileTime_; }
    const ResultProfile& profile() const;

    review::Review& review() { return *review_; }
    const review::Review& review() const { return *review_; }
    const review::Gate& gate() const { return gate_; }
    SendLedger& ledger() { return *ledger_; }
    ResultSender& sender() { return *sender_; }

    // The matched place of row i (rows are in the review's order: the control standard first).
    const results::PlaceResult& place(int i) const;
    VialCounts counts(int i) const;
    // The code of row i as shown ("18/16/13", "≥" where the standard wants it); "" without one.
    QString code(int i) const;

    // The history of row i's component, asked of the LIMS once (the answer kept); flags a jump.
    // False when the LIMS gave no answer.
    bool loadHistory(int i);
    bool historyLoaded(int i) const;
    const std::vector<HistoryPoint>& history(int i) const;
    // Loads the history of every row that has a code and none yet; stops at the first row the
    // LIMS does not answer. Returns how many rows were asked.
    int loadAllHistory();

private:
    AppState& app_;
    QString file_;
    QString error_;
    QDateTime fileTime_;
    results::BatchResults results_;
    std::vector<int> placeOfRow_;  // review row -> results_.rows index
    std::unique_ptr<review::Review> review_;
    review::Gate gate_;
    std::unique_ptr<SendLedger> ledger_;
    std::unique_ptr<ResultSender> sender_;
    std::vector<std::optional<std::vector<HistoryPoint>>> history_;
};

}  // namespace pcb
