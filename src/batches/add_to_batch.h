// Placing a sample on a batch position in the LIMS (set_PC_D76457_10_Bath). The test panel's
// Add_To_Batch and the pre-dilution dialog both come here.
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
// record's sample line; true when the LIMS answered ERROR 0.
bool Add_To_Batch(AppState& app, const Value& sSampleId, std::int16_t Index);

}  // namespace pcb
