// The test panel's batch calls: placing a sample on a batch position in the LIMS
// (set_PC_D76457_10_Bath; the pre-dilution dialog comes here too) and the open-batch lookup.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "batches/placement.h"
#include "common/value.h"

namespace pcb {
class AppState;

// The statement; nullopt when the employee number or BatchPosition is not a number (nothing
// is then sent).
namespace batchsql {
std::optional<QString> addToBatch(const QString& sampleId, const QString& rackDesc,
                                  const QString& rackId, const QString& extra1, const Value& empNum,
                                  const Value& batchPosition, const QString& sampleType);
}  // namespace batchsql

// Places the placement's sample at its batch place (1-based record of CurrentBatch) with that
// record's sample line. The sample type is the placement's kind, or in edit mode the record's
// own. A refusal shows the LIMS's MESSAGE (or its ERROR number) in an alert.
PlacementOutcome Add_To_Batch(AppState& app, const Placement& placement);

// Looks up the open batch of ActiveTestGroup: one row sets ActiveBatchName and ActiveBatchId,
// two or more clear both (they count as none), no row leaves both as they were.
void Load_Active_Batch(AppState& app);

}  // namespace pcb
