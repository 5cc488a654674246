// Statement texts of the particle-count result operations, exactly as the LIMS receives them.
// Every quoted value passes sqlText; numbers are written with a period whatever the locale.
#pragma once

#include <QString>
#include <cstdint>

#include "common/value.h"

namespace pcb::resultsql {

inline constexpr const char* kLabCode = "KESTRA";

// Number text of a value: decimal with a period, no blanks; null gives "", empty gives "0".
// A value that is not a number gives "" (never part of the statement's structure).
QString numberText(const Value& v);

QString saveResults(const QString& labNumber, std::int16_t empNum, const Value& sampleVolume,
                    const Value& pc2, const Value& pc5, const Value& pc15, const Value& pc25,
                    const Value& pc50, const Value& pc100, const Value& pc200);
QString redoSample(const QString& labNumber, const QString& fullName);
QString removeSample(const QString& labNumber, const Value& empNum, const QString& action);
QString pcHistory(const QString& labNumber);
// Does the LIMS still await the counts of this sample? Its rack position when its particle-count
// test is PENDING (placed in a batch, no counts stored), no row otherwise.
QString awaitingCounts(const QString& labNumber);

}  // namespace pcb::resultsql
