/*
 * Holds the review rules for a tray's results: which flags block sending, whether a result jumped
 * against its history, whether the control standard opens the sending gate, and the state machine
 * of each row. Review sorts the rows and sets their first states from their flags. The sender then
 * moves each row through checked, beginSend and answered, or through retestOrdered, removed and
 * refusedAction, while restore replays states kept in the ledger. Each state-changing move first
 * tests the row's current state and changes nothing when the move is not allowed from it.
 */
#include "results/review.h"

#include <QCoreApplication>
#include <algorithm>

namespace pcb::review {

namespace {
// Exists only to give tr() the pcb::review translation context.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(pcb::review)
};
}  // namespace

QString flagWords(const std::vector<Flag>& flags) {
    QStringList words;
    for (const Flag f : flags) words << flagWord(f);
    // An empty flag list gives an empty string.
    return words.join(QStringLiteral(" \u00b7 "));
}

bool blocksSending(Flag f) {
    return f == Flag::NotInBatch || f == Flag::NoResult;
}

// Example: now {18,16,13} against previous {16,15,13} gives 18-16 = 2, which reaches kJumpSteps
// and returns true. Any fall, however large, returns false.
bool historyJump(const Scale& now, const Scale& previous) {
    for (std::size_t k = 0; k < now.size(); ++k)
        if (now[k] && previous[k] && *now[k] - *previous[k] >= kJumpSteps) return true;
    return false;
}

Gate controlGate(Control state, const QString& code, const QString& certified, int tolerance) {
    // The certified code with its tolerance: certified 18/16/13 and tolerance 1 give "18/16/13
    // ±1".
    const QString within = QStringLiteral("%1 \u00b1%2").arg(certified).arg(tolerance);
    const auto say = [](const char* source) { return Said(source, "pcb::review"); };
    // Only Within opens the gate; each other state returns a closed gate whose line gives the
    // reason.
    switch (state) {
        case Control::Within:
            return {true,
                    say(QT_TRANSLATE_NOOP("pcb::review",
                                          "Control standard %1 is within its certified code %2"))
                        .arg(code, within)};
        case Control::Outside:
            return {false,
                    say(QT_TRANSLATE_NOOP("pcb::review",
                                          "No sample can be sent: the control standard %1 is "
                                          "outside its certified code %2"))
                        .arg(code, within)};
        case Control::NoResult:
            return {false, say(QT_TRANSLATE_NOOP(
                               "pcb::review",
                               "No sample can be sent: the control standard has no result"))};
        case Control::Missing:
            return {false, say(QT_TRANSLATE_NOOP(
                               "pcb::review",
                               "No sample can be sent: the batch holds no control standard"))};
    }
    // Reached only for a value outside the enum: a closed gate with an empty line.
    return {};
}

QString stateWord(State s, const QString& status) {
    switch (s) {
        //: the state of a result row
        case State::ToReview:
            return Texts::tr("To review");
        case State::ToSend:
            //: the state of a result row
            return Texts::tr("To send");
        case State::Sending:
            //: the state of a result row: the send is on its way
            return Texts::tr("Sending");
        case State::Sent:
            //: the state of a result row
            return Texts::tr("Sent");
        case State::Refused:
            //: the state of a result row; %1 is the LIMS's own status word, shown as it came
            return status.isEmpty() ? Texts::tr("Refused") : Texts::tr("Refused: %1").arg(status);
        case State::Unconfirmed:
            return Texts::tr("Unconfirmed: no answer");
        case State::NotAwaited:
            return Texts::tr("LIMS awaits no count");
        case State::Retest:
            return Texts::tr("Retest ordered");
        case State::Removed:
            //: the state of a result row; %1 is the LIMS's own status word
            return status.isEmpty() ? Texts::tr("Removed") : Texts::tr("Removed (%1)").arg(status);
        case State::NotSendable:
            //: the state of a result row: the control standard or a vial that cannot be sent
            return Texts::tr("Not sent");
    }
    return {};
}

bool settled(State s) {
    return s == State::Sent || s == State::NotAwaited || s == State::Retest || s == State::Removed;
}

Answer classifySave(bool answered, bool row, const QString& status) {
    if (!answered) return Answer::NoAnswer;
    if (!row) return Answer::NoRow;
    const QString word = status.trimmed();
    if (word == QLatin1String("DONE") || word == QLatin1String("PENDING")) return Answer::Sent;
    return Answer::Refused;
}

bool Row::has(Flag f) const {
    return std::find(flags.begin(), flags.end(), f) != flags.end();
}

Review::Review(std::vector<Row> rows) : rows_(std::move(rows)) {
    // The stable sort puts the control standard first, then orders by position; rows with equal
    // positions keep their input order.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        if (a.control != b.control) return a.control;  // the control standard stands first
        return a.position < b.position;
    });
    for (Row& r : rows_) {
        const bool blocked = std::any_of(r.flags.begin(), r.flags.end(), blocksSending);
        if (r.control || blocked)
            r.state = State::NotSendable;
        else
            r.state = r.flags.empty() ? State::ToSend : State::ToReview;
    }
}

int Review::indexOf(const QString& sampleId) const {
    for (int i = 0; i < size(); ++i)
        if (row(i).sampleId == sampleId) return i;
    // Linear search returning the first row with that sample id, or -1 when no row has it.
    return -1;
}

void Review::addFlag(int i, Flag f) {
    Row& r = at(i);
    // A duplicate flag changes nothing, not even the state.
    if (r.has(f)) return;
    r.flags.push_back(f);
    // A blocking flag makes any unsettled row NotSendable. Otherwise only a ToSend row moves, back
    // to ToReview, as when a HistoryJump is found after the row was accepted; rows in other states
    // keep their state.
    if (blocksSending(f) && !settled(r.state)) r.state = State::NotSendable;
    if (r.state == State::ToSend) r.state = State::ToReview;
}

void Review::restore(int i, State s, const QString& status) {
    Row& r = at(i);
    // A NotSendable row takes only a settled state from the ledger, so a stored ToSend or
    // Unconfirmed cannot make it sendable.
    if (r.state == State::NotSendable && !settled(s)) return;
    r.state = s == State::Sending ? State::Unconfirmed : s;
    r.status = status;
}

bool Review::canAccept(int i) const {
    const State s = row(i).state;
    return s == State::ToReview || s == State::Refused || s == State::NotAwaited;
}

bool Review::accept(int i) {
    if (!canAccept(i)) return false;
    at(i).state = State::ToSend;
    return true;
}

bool Review::canAct(int i) const {
    const Row& r = row(i);
    // A row with an empty sample id has nothing to name in a LIMS call.
    if (r.control || r.has(Flag::NotInBatch) || r.sampleId.isEmpty()) return false;
    return r.state != State::Sending && r.state != State::Retest && r.state != State::Removed;
}

bool Review::retestOrdered(int i, const QString& status) {
    if (!canAct(i)) return false;
    at(i).state = State::Retest;
    at(i).status = status;
    return true;
}

bool Review::removed(int i, const QString& status) {
    if (!canAct(i)) return false;
    at(i).state = State::Removed;
    at(i).status = status;
    return true;
}

void Review::refusedAction(int i, const QString& status) {
    // The state stays as it was; only the LIMS's word is kept for display.
    at(i).status = status;
}

std::vector<int> Review::toSend(const Gate& gate) const {
    std::vector<int> out;
    if (!gate.open) return out;
    for (int i = 0; i < size(); ++i)
        if (row(i).state == State::ToSend || row(i).state == State::Unconfirmed) out.push_back(i);
    return out;
}

bool Review::beginSend(int i) {
    const State s = row(i).state;
    if (s != State::ToSend) return false;
    at(i).state = State::Sending;
    return true;
}

void Review::answered(int i, Answer a, const QString& status) {
    Row& r = at(i);
    // An answer for a row that is not Sending is ignored, so a late or repeated answer cannot
    // overwrite another state.
    if (r.state != State::Sending) return;
    r.status = status.trimmed();
    switch (a) {
        case Answer::Sent:
            r.state = State::Sent;
            return;
        case Answer::Refused:
            r.state = State::Refused;
            return;
        case Answer::NoRow:
            r.state = State::ToSend;
            return;
        case Answer::NoAnswer:
            r.state = State::Unconfirmed;
            return;
    }
}

void Review::checked(int i, bool awaitingCounts) {
    Row& r = at(i);
    if (r.state != State::Unconfirmed && r.state != State::ToSend) return;
    // Only ToSend and Unconfirmed rows change. A row the LIMS does not await becomes NotAwaited,
    // which accept can later turn back into ToSend.
    r.state = awaitingCounts ? State::ToSend : State::NotAwaited;
}

int Review::count(State s) const {
    return static_cast<int>(
        std::count_if(rows_.begin(), rows_.end(), [s](const Row& r) { return r.state == s; }));
}

}  // namespace pcb::review
