// The open instrument batch and its tray positions: the in-memory copy of what the LIMS holds
// for the batch of the station's test group, and the statements that read and change it.
//
// Record k of sample() (counting from 1) stands for instrument position k. Records 1 and 2
// are reserved: the batch window never shows them and the run file never carries them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "batches/tray_check.h"
#include "common/said.h"
#include "common/value.h"

namespace pcb {
class AppState;
class ResultSet;

// One instrument position.
class Samples {
public:
    QString Extra_1;     // the sample line of the position ("" when it has none)
    Value KV40C_Fluid;   // KV40_FLUID as the LIMS gave it
    Value KV40C_Actual;  // KV40_ACTUAL as the LIMS gave it
    QString Priority;
    Value Run_No;
    Value Detail_Id;
    QString Extra;  // EXTRA: "RD=<rack desc>RID=<rack id>" for a placed sample
    Value Emp_Num;
    QString Sample_Type;  // "SAMPLE", "STANDARD", "BLANK" or "" for an empty position
    std::int16_t Position = 0;
    Value Weight;
    Value Batch_Id;
    Value Sample_ID;  // lab number or "PRCCTRL"; "" for an empty position

    // Every field but Position becomes "" (an empty text, not null).
    void Reset_Values();
    // Empty when the sample id is null or blank after trimming.
    bool isEmptyPosition() const;
};

class Batch {
public:
    explicit Batch(AppState& app) : app_(app) {}

    // ---- properties ----
    bool is_RackFull = false;
    QString Export_Dir;
    Value Date_Updated;
    Value Date_Completed;
    Value Date_Created;
    std::int16_t Sample_Count = 0;
    QString Batch_Name;  // the batch name returned by Save_Batch
    QString Test_Group;
    QString Lab_Code;
    QString Instrument_Id;
    Value Batch_Id;

    // The scan check of the tray loaded for this batch: it outlives the batch window, so a
    // window opened again shows what was confirmed; it ends when another batch is loaded.
    TrayCheck trayCheck;

    // The positions, in record order. sample(k) is record k, 1-based; k must be in range.
    std::vector<Samples>& sample() { return samples_; }
    const std::vector<Samples>& sample() const { return samples_; }
    Samples& sample(int k) { return samples_.at(static_cast<std::size_t>(k - 1)); }
    bool hasRecord(int k) const { return k >= 1 && k <= static_cast<int>(samples_.size()); }
    int count() const { return static_cast<int>(samples_.size()); }

    // ---- operations ----
    bool Del_Sample_Position(const Value& vBatch_id, const Value& vPosition);
    ResultSet Get_Available_Racks(const QString& InstrumentId, const QString& TestGroup);
    void Add_New_Batch_Sample(const Value& vBatch_id, const Value& vPosition,
                              const Value& vSample_Id, const Value& vSample_Type,
                              const Value& vWeight, const Value& vKV40C_Actual,
                              const Value& vKV40C_Fluid, const Value& vExtra, const Value& vExtra1,
                              const Value& vEmpNum);
    bool Set_Batch_Closed(const Value& vBatchId, const Value& vFileName);
    // Whether the last Set_Batch_Closed got an outcome row from the LIMS (a refusal included).
    bool closeAnswered = false;
    ResultSet Get_Batch_Samples(const Value& vBatch_id, const QString& vInstrument_Id,
                                const QString& vLab_Code, const QString& vtest_group);
    ResultSet get_active_batch(const QString& vtest_group);
    bool Set_BatchFile_Location(const QString& vInstrumentId, const QString& vTestGroup);
    bool Save_Batch(const Value& vBatch_id, const Value& vBatch_Name, const Value& vInstrument_Id,
                    const QString& vtest_group);

    static constexpr const char* kLabCode = "KESTRA";

private:
    static bool Is_Batch_Test_Group(const QString& testGroup);
    // The employee number of whoever is logged in, for records loaded from the LIMS.
    Value loggedInEmployee() const;

    AppState& app_;
    std::vector<Samples> samples_;
};

// Statement texts, exactly as the LIMS receives them. Builders that take an unquoted number
// return nullopt when the value is not a number: the caller then sends nothing.
// What the technician is told of a refusal of the LIMS: its MESSAGE, trimmed, or, without
// one, that it refused with its ERROR number.
Said refusalMessage(const ResultSet& rs);
// That the LIMS refused with this ERROR (its text; "" when it gave none) and said no more.
Said refusedWithoutReason(const QString& error);

namespace batchsql {
QString activeBatch(const QString& testGroup);
// The batches of a test group by name (the name the run file carries).
QString batchByName(const QString& batchName, const QString& testGroup);
std::optional<QString> batchSamples(const Value& batchId, const QString& instrumentId,
                                    const QString& labCode, const QString& testGroup);
std::optional<QString> deletePosition(const Value& batchId, const Value& position);
std::optional<QString> closeBatch(const Value& batchId, const Value& fileName);
QString batchFileLocation(const QString& instrumentId, const QString& testGroup);
QString availableRacks(const QString& instrumentId, const QString& testGroup);
// The lists of set_batch_samples: each starts "" and gets "," + the field's text (apostrophes
// removed) per record; a non-empty list is wrapped as "'" + list + ",,'".
struct SaveLists {
    QString sampleIds, sampleTypes, weights, empNums;
    int emptyPositions = -1;
    int weighed = 0;
};
SaveLists saveLists(std::vector<Samples>& records);
std::optional<QString> saveBatch(const Value& batchId, const Value& batchName,
                                 const Value& instrumentId, const QString& testGroup,
                                 const SaveLists& lists);
}  // namespace batchsql

}  // namespace pcb
