// The rules of the pre-dilution dialog: which viscosity class a KV40C value proposes, and
// which choices a stored sample line restores.
#pragma once

#include <QString>

#include "common/value.h"

namespace pcb::dilution {

// Class from a viscosity value v: the measured value when it reads as a number, else the
// fluid's, else none (LOW). v is rounded to a whole number, halves to even; then 69 to 219
// MEDIUM, 221 to 459 HIGH, 461 and above VERY HIGH, anything else (68 and below, exactly 220,
// exactly 460) LOW. Values beyond a 16-bit integer keep the same rule.
int viscosityClass(const Value& kv40Actual, const Value& kv40Fluid);
int classOfViscosity(double v);

// The choices a stored sample line restores.
struct Choices {
    int viscosityClass = 0;  // sampleline::Low
    bool standard = true;
    int volumeIndex = -1;  // -1: no volume button
};
// Fields 3 and 4 give the class ("1,1", "2,1", "2,2", "2,3", any other LOW); field 5 "15" is
// the standard dilution, else non-standard with the volume "3", "5", "10" or "30" (any other
// text: no volume). A line of fewer than five fields restores the defaults.
Choices fromSampleLine(const QString& line);

}  // namespace pcb::dilution
