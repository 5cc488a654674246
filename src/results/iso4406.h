// ISO 4406 codes of particle counts: the scale number of a count per mL read from the
// standard's table (with its rounded bounds, not powers of two), and the three-number code of
// a vial at >=2/>=5/>=15 µm, written "18/16/13".
#pragma once

#include <QString>
#include <array>

namespace pcb::iso4406 {

// The highest scale number of the table; a count above its upper bound (2 500 000 per mL) is
// beyond it and reads kBeyondTable, written ">28".
inline constexpr int kHighest = 28;
inline constexpr int kBeyondTable = kHighest + 1;
// Fewer particles than this actually counted for a size: its scale number is written with
// '≥' before it (the count is too small to be reproducible).
inline constexpr double kFewestCounted = 20;

// Upper bound (per mL, "up to and including") of scale number n, 0 to 28.
double upperBound(int n);
// The scale number of a count per mL (cumulative, at or above the size): 0 to 28, or
// kBeyondTable. A count of 0 (or less) reads 0.
int scaleNumber(double perMl);

struct ScaleNumber {
    int number = 0;
    bool fewCounted = false;  // fewer than kFewestCounted particles were counted
    bool operator==(const ScaleNumber&) const = default;
};
// "14", "≥7", ">28".
QString text(const ScaleNumber& s);

// The code of a vial: the scale numbers at >=2, >=5 and >=15 µm.
struct Code {
    std::array<ScaleNumber, 3> numbers{};
    bool operator==(const Code&) const = default;
    QString text() const;  // "18/16/13", "14/12/≥7"
};

// The code of cumulative counts per mL at >=2/>=5/>=15 µm, and the particles actually counted
// at those sizes (count per mL times the volume analysed).
Code code(const std::array<double, 3>& perMl, const std::array<double, 3>& counted);

// Does each scale number of the code lie within tolerance steps of the certified one?
bool within(const Code& code, const std::array<int, 3>& certified, int tolerance);

}  // namespace pcb::iso4406
