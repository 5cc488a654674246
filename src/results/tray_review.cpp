/*
 * Builds what the results window works on for one tray, and the list of files that leads to it.
 * listResultFiles reads each result file in the folder, with its ledger, and keeps only files that
 * still hold unsettled vials. TrayReview's constructor matches the file against the batch places
 * and turns each place into a review row carrying the flags the window shows. It then maps review
 * rows back to places, works out the control gate, and opens the ledger and the sender over the
 * review. Each row's history is asked later, once, through loadHistory or loadAllHistory, and may
 * add a HistoryJump flag.
 */
#include "results/tray_review.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "common/app_state.h"
#include "data/gateway.h"
#include "results/prtcount.h"

namespace pcb {

using review::Flag;

// ---------------------------------------------------------------- the way in

Said resultsFolderProblem(const ResultProfile& profile) {
    // A folder of whitespace alone counts as not set.
    if (profile.folder.trimmed().isEmpty())
        return Said(QT_TRANSLATE_NOOP("pcb::TrayReview",
                                      "No results folder is set: the [results] folder key of the "
                                      "station settings file names the folder the counter writes "
                                      "to."),
                    "pcb::TrayReview");
    const QFileInfo dir(profile.folder);
    if (!dir.isDir() || !dir.isReadable())
        return Said(QT_TRANSLATE_NOOP("pcb::TrayReview", "The results folder %1 cannot be read."),
                    "pcb::TrayReview")
            .arg(profile.folder);
    return {};
}

std::vector<ResultFileEntry> listResultFiles(const ResultProfile& profile, int limit) {
    std::vector<ResultFileEntry> out;
    // An unset or unreadable folder lists nothing; openResults checks the same problem first so it
    // can say it.
    if (!resultsFolderProblem(profile).isEmpty()) return out;
    QDir dir(profile.folder);
    // Patterns are separated by ';' with empty ones dropped; no pattern at all means every file.
    const QStringList patterns = profile.filePattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QFileInfoList files =
        dir.entryInfoList(patterns.isEmpty() ? QStringList{QStringLiteral("*")} : patterns,
                          QDir::Files | QDir::System, QDir::Time);
    for (const QFileInfo& f : files) {
        // limit counts only listed files: skipped ledgers and fully settled files do not use it
        // up, and a limit of 0 lists nothing.
        if (static_cast<int>(out.size()) >= limit) break;
        if (SendLedger::isLedgerName(f.fileName())) continue;
        const results::ResultFile read = results::readResultFile(f.filePath(), profile);
        ResultFileEntry e;
        e.path = f.filePath();
        e.batchName = results::batchNameOfFile(f.filePath());
        e.time = f.lastModified();
        // A refused file is listed with vials and settled left at 0, so the technician sees it.
        if (read.isRefused()) {
            e.refusal = read.refusalText().shown();
            out.push_back(e);
            continue;
        }
        for (const results::Vial& v : read.vials)
            if (!results::isControlId(v.sampleId)) ++e.vials;
        // Opens and reads the file's ledger; a damaged ledger still keeps its settled marks, so
        // the count holds. A file with no non-control vial gives 0 < 0 and is left out.
        e.settled = SendLedger(f.filePath()).settledCount();
        if (e.settled < e.vials) out.push_back(e);
    }
    return out;
}

// ---------------------------------------------------------------- history

namespace {

// Returns the first of the given columns that the row set has, in the order given, or a default
// Value when it has none.
Value firstOf(const ResultSet& rs, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        if (rs.hasColumn(name)) return rs.field(name);
    }
    return {};
}

// The flag a row shows for a flag of the matching: the window has one sign for the ways a vial
// may not be the batch's, one for the ways it has no result; the control line says the rest.
std::optional<Flag> shownFlag(Flag f) {
    switch (f) {
        case Flag::LowCount:
        case Flag::RepeatSpread:
        case Flag::HistoryJump:
            return f;
        case Flag::NotInBatch:
        case Flag::WrongPosition:
            return Flag::NotInBatch;
        case Flag::NoResult:
        case Flag::BadLines:
        case Flag::NoRepeat:
            return Flag::NoResult;
        // This flag gets no row sign: the gate's control line shows it.
        case Flag::ControlOutside:
            break;
    }
    return std::nullopt;
}

review::Control controlOf(const results::ControlCheck& c) {
    switch (c.state) {
        case results::ControlCheck::State::Within:
            return review::Control::Within;
        case results::ControlCheck::State::Outside:
            return review::Control::Outside;
        case results::ControlCheck::State::NoResult:
            return review::Control::NoResult;
        case results::ControlCheck::State::Absent:
            return review::Control::Missing;
    }
    // Reached only for a value outside the enum's named states.
    return review::Control::Missing;
}

// The code's three scale numbers in index order, for historyJump to compare with a history point's
// scale.
review::Scale scaleOf(const iso4406::Code& code) {
    return {code.numbers[0].number, code.numbers[1].number, code.numbers[2].number};
}

}  // namespace

std::vector<HistoryPoint> historyPoints(ResultSet& rs) {
    std::vector<HistoryPoint> out;
    // Reads every remaining row and then closes the set, so the caller cannot read it again.
    for (; !rs.eof(); rs.moveNext()) {
        const auto pc2 = rs.field(QStringLiteral("PC2")).toDouble();
        const auto pc5 = rs.field(QStringLiteral("PC5")).toDouble();
        const auto pc15 = rs.field(QStringLiteral("PC15")).toDouble();
        if (!pc2 && !pc5 && !pc15) continue;  // a run without counts
        HistoryPoint p;
        // A row with none of these date columns leaves when invalid.
        if (const auto t = firstOf(rs, {"DATE_RECEIVED", "RESULT_DATE", "DATE_COMPLETED", "DATE"})
                               .toDateTime())
            p.when = *t;
        p.labNumber = firstOf(rs, {"WORK_ORDER_NO", "LAB_NUMBER"}).toText().trimmed();
        const std::array<std::optional<double>, 3> counts{pc2, pc5, pc15};
        QStringList code;
        for (std::size_t k = 0; k < 3; ++k) {
            // Only a count that is present is coded; a scale with no number prints as "-", as in
            // "18/-/13".
            if (counts[k]) p.scale[k] = iso4406::scaleNumber(*counts[k]);
            code << (p.scale[k] ? iso4406::text({*p.scale[k], false}) : QStringLiteral("-"));
        }
        p.code = code.join(QLatin1Char('/'));
        out.push_back(p);
    }
    rs.close();
    // stable_sort keeps the LIMS's order among points with equal times, so the last of them
    // becomes the previous result.
    std::stable_sort(out.begin(), out.end(),
                     [](const HistoryPoint& a, const HistoryPoint& b) { return a.when < b.when; });
    return out;
}

// Relies on historyPoints' oldest-first order, which puts the newest point at the back.
std::optional<HistoryPoint> previousResult(const std::vector<HistoryPoint>& points) {
    if (points.empty()) return std::nullopt;
    return points.back();
}

// ---------------------------------------------------------------- the tray

TrayReview::TrayReview(AppState& app, const results::ResultFile& file, const QString& batchId,
                       const std::vector<results::BatchPlace>& places)
    : app_(app), file_(file.path) {
    fileTime_ = QFileInfo(file.path).lastModified();
    // A refused file leaves results_ unmatched, so there are no rows, but the batch name and id
    // are still set below.
    if (file.isRefused()) error_ = file.refusalText().shown();
    if (error_.isEmpty()) results_ = results::matchResults(file, places, app.settings.results);
    results_.batchName = results::batchNameOfFile(file.path);
    results_.batchId = batchId;

    std::vector<review::Row> rows;
    for (const results::PlaceResult& p : results_.rows) {
        review::Row r;
        r.position = p.position;
        r.sampleId = p.sampleId;
        r.control = p.isControl;
        // Flags are mapped to what the window shows and each is kept once: NotInBatch and
        // WrongPosition on one place give a single NotInBatch.
        for (const Flag f : p.flags) {
            const std::optional<Flag> mine = shownFlag(f);
            if (mine && std::find(r.flags.begin(), r.flags.end(), *mine) == r.flags.end())
                r.flags.push_back(*mine);
        }
        // A non-control place without a code always shows NoResult, even when matching flagged
        // nothing; the control's state goes to the gate instead.
        if (!p.hasCode && !r.control &&
            std::find(r.flags.begin(), r.flags.end(), Flag::NoResult) == r.flags.end())
            r.flags.push_back(Flag::NoResult);
        rows.push_back(r);
    }
    review_ = std::make_unique<review::Review>(rows);
    // The review puts the control standard first, then positions: find each row's place again.
    for (int i = 0; i < review_->size(); ++i) {
        const review::Row& r = review_->row(i);
        for (std::size_t k = 0; k < results_.rows.size(); ++k)
            if (results_.rows[k].position == r.position &&
                results_.rows[k].sampleId == r.sampleId &&
                std::find(placeOfRow_.begin(), placeOfRow_.end(), static_cast<int>(k)) ==
                    placeOfRow_.end()) {
                placeOfRow_.push_back(static_cast<int>(k));
                break;
            }
    }
    const ResultProfile& profile = app.settings.results;
    QString controlCode;
    // The last control row with a code gives the code the gate checks; when there is none, the
    // code stays empty.
    for (const results::PlaceResult& p : results_.rows)
        if (p.isControl && p.hasCode) controlCode = p.code.text();
    gate_ = review::controlGate(controlOf(results_.control), controlCode,
                                certifiedCodeText(profile.controlCode), profile.controlTolerance);
    // The ledger and review must exist before the sender, which holds references to both. The
    // header declares sender_ last, so the sender is destroyed first.
    ledger_ = std::make_unique<SendLedger>(file_);
    sender_ = std::make_unique<ResultSender>(app_, *ledger_, *review_);
    sender_->restoreFromLedger();
    // One slot per review row, none asked yet; loadHistory fills them.
    history_.resize(static_cast<std::size_t>(review_->size()));
}

const ResultProfile& TrayReview::profile() const {
    return app_.settings.results;
}

const results::PlaceResult& TrayReview::place(int i) const {
    // Both at() calls throw out_of_range for a row index outside the mapping.
    return results_.rows.at(static_cast<std::size_t>(placeOfRow_.at(static_cast<std::size_t>(i))));
}

VialCounts TrayReview::counts(int i) const {
    const results::PlaceResult& p = place(i);
    VialCounts v;
    v.sampleId = p.sampleId;
    v.position = p.position;
    v.volume = Value(p.volume);
    for (std::size_t k = 0; k < v.counts.size(); ++k) v.counts[k] = Value(p.perMl[k]);
    return v;
}

QString TrayReview::code(int i) const {
    const results::PlaceResult& p = place(i);
    return p.hasCode ? p.code.text() : QString();
}

bool TrayReview::historyLoaded(int i) const {
    return history_.at(static_cast<std::size_t>(i)).has_value();
}

const std::vector<HistoryPoint>& TrayReview::history(int i) const {
    // A row not yet asked returns this one static empty list.
    static const std::vector<HistoryPoint> none;
    const auto& h = history_.at(static_cast<std::size_t>(i));
    return h ? *h : none;
}

bool TrayReview::loadHistory(int i) {
    // A row already loaded is not asked again, so its jump is judged only once.
    if (historyLoaded(i)) return true;
    const review::Row& r = review_->row(i);
    PrtCount rec(app_);
    ResultSet rs = rec.Get_PC_History(r.sampleId);
    // With no open row set the slot stays empty and false is returned, so the next call asks
    // again; an empty history is still kept as loaded.
    if (!rs.isOpen()) return false;
    history_[static_cast<std::size_t>(i)] = historyPoints(rs);
    const results::PlaceResult& p = place(i);
    // The jump is judged against the newest earlier point, and only for a non-control row with a
    // code of its own.
    if (p.hasCode && !r.control) {
        if (const auto prev = previousResult(history(i));
            prev && review::historyJump(scaleOf(p.code), prev->scale))
            review_->addFlag(i, Flag::HistoryJump);
    }
    return true;
}

int TrayReview::loadAllHistory() {
    int asked = 0;
    for (int i = 0; i < review_->size(); ++i) {
        const review::Row& r = review_->row(i);
        // Control rows, rows without a code and rows that may not belong to the batch are never
        // asked.
        if (historyLoaded(i) || r.control || !place(i).hasCode || r.has(Flag::NotInBatch)) continue;
        // Counted before the question, so a row the LIMS did not answer is included in the count.
        ++asked;
        if (!loadHistory(i)) break;
    }
    return asked;
}

}  // namespace pcb
