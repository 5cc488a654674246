/*
 * Turns particle counts per mL into ISO 4406 scale numbers with the table of upper bounds, marks
 * numbers built from too few counted particles, writes codes as text and tests a code against a
 * certified one.
 */
#include "results/iso4406.h"

#include <cmath>

namespace pcb::iso4406 {

namespace {

// "Up to and including", per mL, of scale numbers 0 to 28, as the standard's table rounds
// them (1.3, not 1.28).
constexpr std::array<double, kHighest + 1> kUpper{
    0.01,  0.02,  0.04,  0.08,  0.16,   0.32,   0.64,   1.3,     2.5,    5,
    10,    20,    40,    80,    160,    320,    640,    1300,    2500,   5000,
    10000, 20000, 40000, 80000, 160000, 320000, 640000, 1300000, 2500000};

}  // namespace

double upperBound(int n) {
    // at() throws std::out_of_range for n outside 0 to kHighest.
    return kUpper.at(static_cast<std::size_t>(n));
}

// Returns the first scale number whose upper bound is at or above the count. 15 per mL is above 10
// (number 10) but not above 20, so it is 11; 0.01 or less gives 0, and a count above the last
// bound gives kBeyondTable.
int scaleNumber(double perMl) {
    if (!(perMl > kUpper[0])) return 0;  // also NaN: the caller never passes one
    for (int n = 1; n <= kHighest; ++n)
        if (perMl <= kUpper[static_cast<std::size_t>(n)]) return n;
    return kBeyondTable;
}

QString text(const ScaleNumber& s) {
    // A number beyond the table prints as ">28", without the few-counted mark.
    if (s.number >= kBeyondTable) return QStringLiteral(">") + QString::number(kHighest);
    return (s.fewCounted ? QStringLiteral("\u2265") : QString()) + QString::number(s.number);
}

QString Code::text() const {
    return iso4406::text(numbers[0]) + QLatin1Char('/') + iso4406::text(numbers[1]) +
           QLatin1Char('/') + iso4406::text(numbers[2]);
}

Code code(const std::array<double, 3>& perMl, const std::array<double, 3>& counted) {
    Code c;
    for (std::size_t i = 0; i < 3; ++i)
        c.numbers[i] = ScaleNumber{scaleNumber(perMl[i]), counted[i] < kFewestCounted};
    return c;
}

// Each of the three numbers must lie within the tolerance on its own: with 17/15/12 ± 1, 18/14/12
// is within and 19/15/12 is not.
bool within(const Code& code, const std::array<int, 3>& certified, int tolerance) {
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(code.numbers[i].number - certified[i]) > tolerance) return false;
    return true;
}

}  // namespace pcb::iso4406
