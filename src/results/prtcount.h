// The particle-count result record of one rack position: the LIMS identity and state of that
// position's particle-count test, and the LIMS operations of the particle-count test group
// (send counts, order a retest, apply a test action, history lookup).
#pragma once

#include <QString>
#include <cstdint>

#include "common/value.h"
#include "data/gateway.h"

namespace pcb {
class AppState;

class PrtCount {
public:
    explicit PrtCount(AppState& app) : app_(app) {}

    // ---- properties ----
    Value OutStanding_Count;  // tests still outstanding after the last successful save
    bool isEmpty = false;     // the rack position holds no sample
    QString Lab_Code;
    bool saveOk = false;  // outcome of the last Save_Results
    QString Status;
    QString Priority;
    std::int16_t Run_No = 0;
    QString Lab_Id;

    // What the LIMS said to the last Save_Results, Redo_Sample or Remove_Sample (not a LIMS
    // field of the record): whether a result came back at all, whether it had a row, and the
    // status word of that row (STATUS, or LAB_STATUS for a test action), trimmed. A statement
    // that got no answer (a timeout, the technician stopped waiting, no connection, a failed
    // execution) is not answered: whether the LIMS acted on it is not known.
    struct Answer {
        bool answered = false;
        bool row = false;
        QString status;
    };
    Answer lastAnswer;

    // ---- operations ----
    // The particle-count history of a sample (labrack.dbo.get_PC_History); an empty, never
    // opened result when the lab number is blank.
    ResultSet Get_PC_History(const QString& Lab_Number);
    // Orders a new particle-count test (class REDO); true when the LIMS reports it READY.
    bool Redo_Sample(const QString& Lab_Number);
    // Sends one set of counts; the outcome is left in saveOk and the fields.
    void Save_Results(const QString& Lab_Number, std::int16_t Emp_Num, const Value& sample_Volume,
                      const Value& PC2, const Value& PC5, const Value& PC15, const Value& PC25,
                      const Value& PC50, const Value& PC100, const Value& PC200);
    // Applies a test action to the sample's particle-count test; true when the LIMS reports
    // the sample DONE.
    bool Remove_Sample(const QString& Lab_Number, const QString& Action);

private:
    AppState& app_;
};

}  // namespace pcb
