// What the results window does with the LIMS, one vial at a time: send its counts
// (Save_Results), order a retest (Redo_Sample), apply a test action (Remove_Sample), and ask
// whether the LIMS still awaits a vial's counts. Each move is marked in the file's ledger and
// written to the station log (technician, sample, action, the LIMS's answer); the rows of the
// review follow the answers.
//
// Never twice: a vial is sent only when its ledger marks the LIMS's word that it awaits the
// counts; that question is asked before its first send and again after a send that got no
// answer. The "sending" mark is on the disk before the statement leaves; a ledger that cannot
// be written sends nothing. With the test panel's debug box ticked nothing is sent at all.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "common/value.h"
#include "results/review.h"
#include "results/send_ledger.h"

namespace pcb {

class AppState;

// The counts of one vial as they go to the LIMS (per mL, averaged over its accepted repeats).
struct VialCounts {
    QString sampleId;
    int position = 0;
    Value volume;                 // analysed volume, mL
    std::array<Value, 7> counts;  // >=2, >=5, >=15, >=25, >=50, >=100, >=200 um
};

// The actions a technician may apply through Remove; lims-sim accepts each (sim/README.md).
struct TestAction {
    QString word;               // sent as @testaction
    const char* label;          // on the button, in English
    QString labelText() const;  // on the button, in the station's language
};
const std::vector<TestAction>& removeActions();

class ResultSender {
public:
    ResultSender(AppState& app, SendLedger& ledger, review::Review& review);

    enum class Step {
        Done,        // the row took the LIMS's answer (see its state)
        NoAnswer,    // the LIMS did not answer: stop, the rest waits
        NotWritten,  // the ledger could not be written: nothing was sent
        Debug,       // the debug box is ticked: nothing was sent
        Skipped,     // the row is not to be sent (the gate, its state)
    };
    // Restores the ledger's marks onto the rows.
    void restoreFromLedger();
    // Sends row i: asks first whether the LIMS awaits its counts when the ledger does not say
    // so, then sends and marks the answer.
    Step send(int i, const VialCounts& vial, const review::Gate& gate);
    Step retest(int i);
    Step remove(int i, const QString& action);

    QString ledgerError() const { return ledger_.error(); }

private:
    enum class Awaiting { Yes, No, NoAnswer };
    Awaiting askAwaiting(const QString& sampleId);
    bool mark(int i, review::State s, const QString& status);
    void log(const QString& sampleId, const QString& action, const QString& answer);
    AppState& app_;
    SendLedger& ledger_;
    review::Review& review_;
};

}  // namespace pcb
