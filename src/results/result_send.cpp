#include "results/result_send.h"

#include <QCoreApplication>
#include <QDateTime>

#include "common/app_state.h"
#include "common/station_log.h"
#include "data/gateway.h"
#include "results/prtcount.h"
#include "results/result_ops.h"
#include "station/employee.h"

namespace pcb {

using review::Answer;
using review::State;

const std::vector<TestAction>& removeActions() {
    static const std::vector<TestAction> actions = {
        {QStringLiteral("REMOVE"), QT_TRANSLATE_NOOP("pcb::TestAction", "Remove: cancel the test")},
        {QStringLiteral("HOLD"), QT_TRANSLATE_NOOP("pcb::TestAction", "Hold the test")},
    };
    return actions;
}

QString TestAction::labelText() const {
    return QCoreApplication::translate("pcb::TestAction", label);
}

ResultSender::ResultSender(AppState& app, SendLedger& ledger, review::Review& review)
    : app_(app), ledger_(ledger), review_(review) {}

void ResultSender::restoreFromLedger() {
    for (const auto& [id, e] : ledger_.entries()) {
        const int i = review_.indexOf(id);
        // "awaiting" is the LIMS's word, not a state of the row: the row keeps its own.
        if (i >= 0 && e.state != State::ToSend) review_.restore(i, e.state, e.status);
    }
}

bool ResultSender::mark(int i, State s, const QString& status) {
    SendLedger::Entry e;
    e.position = review_.row(i).position;
    e.state = s;
    e.status = status;
    e.empNum = app_.currentEmployee().Emp_Num;
    e.at = QDateTime::currentDateTimeUtc();
    return ledger_.mark(review_.row(i).sampleId, e);
}

void ResultSender::log(const QString& sampleId, const QString& action, const QString& answer) {
    const bool ok = answer == QLatin1String("DONE") || answer == QLatin1String("PENDING") ||
                    answer == QLatin1String("READY") || answer == QLatin1String("IN PROGRESS") ||
                    answer == QLatin1String("awaits counts");
    stationlog::resultAction(sampleId, action, answer, ok);
}

ResultSender::Awaiting ResultSender::askAwaiting(const QString& sampleId) {
    ResultSet rs = app_.db().Run_SQL(resultsql::awaitingCounts(sampleId), true);
    if (!rs.isOpen()) {
        log(sampleId, QStringLiteral("asked whether its counts are awaited"),
            QStringLiteral("nothing (no answer)"));
        return Awaiting::NoAnswer;
    }
    const bool awaiting = !rs.eof();
    rs.close();
    log(sampleId, QStringLiteral("asked whether its counts are awaited"),
        awaiting ? QStringLiteral("awaits counts") : QStringLiteral("no pending test"));
    return awaiting ? Awaiting::Yes : Awaiting::No;
}

ResultSender::Step ResultSender::send(int i, const VialCounts& vial, const review::Gate& gate) {
    if (app_.DebugMode) return Step::Debug;
    const State before = review_.row(i).state;
    if (!gate.open || (before != State::ToSend && before != State::Unconfirmed))
        return Step::Skipped;
    const QString& id = review_.row(i).sampleId;

    // The LIMS's word that it awaits the counts, unless this ledger already holds it (or the
    // vial's last send was answered by a refusal, which stored nothing).
    const auto entry = ledger_.entry(id);
    const bool known = entry && (entry->state == State::ToSend || entry->state == State::Refused);
    if (!known || before == State::Unconfirmed) {
        switch (askAwaiting(id)) {
            case Awaiting::NoAnswer:
                return Step::NoAnswer;
            case Awaiting::No:
                review_.checked(i, false);
                if (!mark(i, State::NotAwaited, QString())) return Step::NotWritten;
                return Step::Done;
            case Awaiting::Yes:
                // Its own mark would be overwritten by "sending" at once: that one write
                // stands for both (a ledger that cannot take it sends nothing, and the LIMS is
                // asked again next time).
                review_.checked(i, true);
                break;
        }
    }

    if (!review_.beginSend(i)) return Step::Skipped;
    if (!mark(i, State::Sending, QString())) {
        review_.answered(i, Answer::NoRow, QString());  // nothing left: to send again
        return Step::NotWritten;
    }
    PrtCount rec(app_);
    const std::int16_t empNum = app_.currentEmployee().Emp_Num;
    const auto& c = vial.counts;
    rec.Save_Results(id, empNum, vial.volume, c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
    const PrtCount::Answer& a = rec.lastAnswer;
    const Answer answer = review::classifySave(a.answered, a.row, a.status);
    review_.answered(i, answer, a.status);
    log(id, QStringLiteral("counts sent"),
        a.answered ? (a.row ? a.status : QStringLiteral("no row")) : QStringLiteral("nothing"));
    // The answer on the disk (no row: not sent, "awaiting" again); a vial whose answer cannot
    // be written stays "sending" there, which the next opening takes as unconfirmed: asked,
    // never sent blindly.
    const bool written = mark(i, review_.row(i).state, a.status);
    if (answer == Answer::NoAnswer) return Step::NoAnswer;
    return written ? Step::Done : Step::NotWritten;
}

ResultSender::Step ResultSender::retest(int i) {
    if (app_.DebugMode) return Step::Debug;
    if (!review_.canAct(i)) return Step::Skipped;
    const QString& id = review_.row(i).sampleId;
    PrtCount rec(app_);
    const bool ready = rec.Redo_Sample(id);
    const PrtCount::Answer& a = rec.lastAnswer;
    log(id, QStringLiteral("retest ordered"),
        a.answered ? (a.row ? a.status : QStringLiteral("no row")) : QStringLiteral("nothing"));
    if (!a.answered) return Step::NoAnswer;
    if (!ready) {
        review_.refusedAction(i, a.row ? a.status : QString());
        return Step::Done;
    }
    review_.retestOrdered(i, a.status);
    return mark(i, State::Retest, a.status) ? Step::Done : Step::NotWritten;
}

ResultSender::Step ResultSender::remove(int i, const QString& action) {
    if (app_.DebugMode) return Step::Debug;
    if (!review_.canAct(i)) return Step::Skipped;
    const QString& id = review_.row(i).sampleId;
    PrtCount rec(app_);
    const bool done = rec.Remove_Sample(id, action);
    const PrtCount::Answer& a = rec.lastAnswer;
    log(id, QStringLiteral("test action ") + action,
        a.answered ? (a.row ? a.status : QStringLiteral("no row")) : QStringLiteral("nothing"));
    if (!a.answered) return Step::NoAnswer;
    // DONE: the sample has no test left; IN PROGRESS: the action was applied and other tests of
    // the sample are still open. Anything else is a refusal.
    if (!done && a.status != QLatin1String("IN PROGRESS")) {
        review_.refusedAction(i, a.row ? a.status : QString());
        return Step::Done;
    }
    review_.removed(i, action);
    return mark(i, State::Removed, action) ? Step::Done : Step::NotWritten;
}

}  // namespace pcb
