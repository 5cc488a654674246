// The rules of reviewing a tray's results before they go to the LIMS: the flags a vial can
// carry (each a word and a mark), the jump against the component's history, the control gate,
// and the state of each row from "to review" to "sent". No window and no LIMS here: the results
// window shows what these say, the sender (result_send.h) moves the rows along.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "common/said.h"
#include "results/flags.h"

namespace pcb::review {

// ---- flags ----
// The flags of the station's one list (results/flags.h); a row carries those the window shows.
using results::Flag;
inline constexpr std::array<Flag, 5> kAllFlags = {
    Flag::LowCount, Flag::RepeatSpread, Flag::HistoryJump, Flag::NotInBatch, Flag::NoResult};
using results::flagMark;
using results::flagWord;
// The flags' words joined for one line ("Low count · Repeats disagree"), translated.
QString flagWords(const std::vector<Flag>& flags);
// A vial with one of these flags cannot be sent at all (there is nothing to send, or it is not
// the batch's); the others only need the technician's Accept.
bool blocksSending(Flag f);

// ---- the jump against history ----
// The three scale numbers of a code (>=2, >=5, >=15 um); nullopt where a channel had no count.
using Scale = std::array<std::optional<int>, 3>;
inline constexpr int kJumpSteps = 2;
// True when any of the three scale numbers is kJumpSteps or more above the same number of the
// previous result of the same component. A number missing on either side compares nothing.
bool historyJump(const Scale& now, const Scale& previous);

// ---- the control gate ----
enum class Control { Missing, NoResult, Within, Outside };
struct Gate {
    bool open = false;
    Said line;  // the one line the window shows above the rows (logged in English)
};
// code: the control standard's code as measured ("" when none); certified and tolerance: the
// settings' certified code and its tolerance in scale steps.
Gate controlGate(Control state, const QString& code, const QString& certified, int tolerance);

// ---- the rows ----
enum class State {
    ToReview,     // flagged: waits for the technician's Accept
    ToSend,       // accepted, not sent yet (also: sent with no row back, kept to send again)
    Sending,      // the send is on its way (the ledger holds a "sending" mark)
    Sent,         // the LIMS answered DONE or PENDING
    Refused,      // the LIMS answered another status (shown)
    Unconfirmed,  // a send got no answer: the LIMS is asked before anything is sent again
    NotAwaited,   // the LIMS awaits no count for the vial (asked after a lost or unsure send)
    Retest,       // a retest was ordered (the LIMS answered READY)
    Removed,      // a test action took the vial off (the LIMS answered DONE)
    NotSendable,  // the control standard, a vial not in the batch, a place without a result
};
// The state's words for the row; status: the LIMS's answer where the state has one.
QString stateWord(State s, const QString& status = {});
// A row in these states was settled with the LIMS: nothing is sent for it again.
bool settled(State s);

// What the LIMS's answer to a Save_Results was.
enum class Answer { Sent, Refused, NoRow, NoAnswer };
// answered: a result came back (with or without a row); status: STATUS of its first row.
// "DONE"/"PENDING" (blanks around them ignored, case as written) = sent.
Answer classifySave(bool answered, bool row, const QString& status);

struct Row {
    int position = 0;
    QString sampleId;
    bool control = false;
    std::vector<Flag> flags;
    State state = State::ToReview;
    QString status;  // the LIMS's last answer for the row
    bool has(Flag f) const;
};

// The rows of one batch and the moves between their states. Each move says whether it was
// allowed; a refused move changes nothing.
class Review {
public:
    // Sets the rows' first states from their flags: the control and unsendable vials
    // NotSendable, flagged ones ToReview, the others ToSend.
    explicit Review(std::vector<Row> rows);

    const std::vector<Row>& rows() const { return rows_; }
    const Row& row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }
    int size() const { return static_cast<int>(rows_.size()); }
    int indexOf(const QString& sampleId) const;

    // A flag found later (the history's jump): a row not accepted yet goes back to review.
    void addFlag(int i, Flag f);
    // Puts a state remembered from the ledger (sent, refused, unconfirmed, retest, removed,
    // or a send that was under way when the station stopped, which counts as unconfirmed).
    void restore(int i, State s, const QString& status);

    // To review; refused, or not awaited by the LIMS (sent once the cause is fixed: the LIMS is
    // asked again first unless it refused, which stores nothing).
    bool canAccept(int i) const;
    bool accept(int i);
    // Retest and Remove stay open whatever the gate says; not while a send is under way nor
    // for the control standard or a vial the batch does not hold.
    bool canAct(int i) const;
    bool retestOrdered(int i, const QString& status);
    bool removed(int i, const QString& status);
    void refusedAction(int i, const QString& status);  // the LIMS refused a retest or a removal

    // The rows "Send accepted" sends, in position order; none while the gate is shut.
    std::vector<int> toSend(const Gate& gate) const;
    bool beginSend(int i);
    void answered(int i, Answer a, const QString& status);
    // The LIMS was asked about an unconfirmed (or not ledger-proven) row: still awaiting its
    // counts (may be sent), or not.
    void checked(int i, bool awaitingCounts);

    int count(State s) const;

private:
    Row& at(int i) { return rows_.at(static_cast<std::size_t>(i)); }
    std::vector<Row> rows_;
};

}  // namespace pcb::review
