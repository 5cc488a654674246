// The test panel's batch calls: placing a sample on a batch position in the LIMS
// (set_PC_D76457_10_Bath; the pre-dilution dialog comes here too) and the open-batch lookup.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "common/value.h"

namespace pcb {
class AppState;

// The statement; nullopt when the employee number or BatchPosition is not a number (nothing
// is then sent).
std::optional<QString> addToBatchStatement(const QString& sampleId, const QString& rackDesc,
                                           const QString& rackId, const QString& extra1,
                                           const Value& empNum, const Value& batchPosition,
                                           const QString& sampleType);

// Records sSampleId at batch position Index (1-based record of CurrentBatch) with that
// record's sample line; true when the LIMS answered ERROR 0. A refusal shows the LIMS's
// MESSAGE (or its ERROR number) in an alert and sets *refused (a statement without an answer
// does not).
bool Add_To_Batch(AppState& app, const Value& sSampleId, std::int16_t Index,
                  bool* refused = nullptr);

// Looks up the open batch of ActiveTestGroup: one row sets ActiveBatchName and ActiveBatchId,
// two or more clear both (they count as none), no row leaves both as they were.
void Load_Active_Batch(AppState& app);

}  // namespace pcb
