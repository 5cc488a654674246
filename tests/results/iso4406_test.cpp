// ISO 4406 scale numbers read from the standard's table at every bound, on both sides, and the
// code's text form with its '≥' and '>28'.
#include "results/iso4406.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pcb::iso4406::scaleNumber;

// The table's "up to and including" bounds as the standard prints them.
constexpr double kBounds[] = {0.01,   0.02,   0.04,   0.08,    0.16,   0.32,  0.64,  1.3,
                              2.5,    5,      10,     20,      40,     80,    160,   320,
                              640,    1300,   2500,   5000,    10000,  20000, 40000, 80000,
                              160000, 320000, 640000, 1300000, 2500000};

TEST(Iso4406, EveryBoundBelongsToItsScaleNumberAndJustAboveItToTheNext) {
    for (int n = 0; n <= 28; ++n) {
        const double bound = kBounds[n];
        SCOPED_TRACE(bound);
        EXPECT_EQ(scaleNumber(bound), n);
        EXPECT_EQ(scaleNumber(std::nextafter(bound, 0.0)), n);
        EXPECT_EQ(scaleNumber(bound * (1 + 1e-9)), n + 1);  // 29 above the table
        EXPECT_EQ(scaleNumber(std::nextafter(bound, 1e12)), n + 1);
    }
    EXPECT_EQ(scaleNumber(0), 0);
    EXPECT_EQ(scaleNumber(1.29), 7);  // the table's 1.3, not 2^7/100
    EXPECT_EQ(scaleNumber(1.31), 8);
    EXPECT_EQ(scaleNumber(2.5e7), pcb::iso4406::kBeyondTable);
}

TEST(Iso4406, TheCodeIsWrittenWithFewCountsMarkedAndBeyondTheTableAsAbove28) {
    using pcb::iso4406::code;
    EXPECT_EQ(code({2000, 500, 60}, {20000, 5000, 600}).text(), QStringLiteral("18/16/13"));
    // 19.99 particles counted is too few; 20 is enough.
    EXPECT_EQ(code({150, 30, 1.999}, {1500, 300, 19.99}).text(),
              QString::fromUtf8("14/12/\u22658"));
    EXPECT_EQ(code({150, 30, 1.999}, {1500, 300, 20}).text(), QStringLiteral("14/12/8"));
    EXPECT_EQ(code({3e6, 2.5e6, 0}, {3e7, 2.5e7, 0}).text(), QString::fromUtf8(">28/28/\u22650"));
    // Too few counted beyond the table: the table's end says more than the mark.
    EXPECT_EQ(code({3e6, 1, 1}, {5, 5, 5}).text(), QString::fromUtf8(">28/\u22657/\u22657"));
}

TEST(Iso4406, WithinCountsScaleStepsOnEachNumber) {
    using pcb::iso4406::code;
    const std::array<int, 3> certified{17, 15, 12};
    const auto at = [](double a, double b, double c) { return code({a, b, c}, {1e6, 1e6, 1e6}); };
    EXPECT_TRUE(within(at(1000, 300, 30), certified, 1));     // 17/15/12
    EXPECT_TRUE(within(at(2000, 100, 15), certified, 1));     // 18/14/11
    EXPECT_FALSE(within(at(2600, 300, 30), certified, 1));    // 19/15/12
    EXPECT_FALSE(within(at(1000, 300, 10), certified, 1));    // 17/15/10
    EXPECT_FALSE(within(at(2000, 300, 30), certified, 0));    // 18/15/12
    EXPECT_FALSE(within(at(3e6, 300, 30), {28, 15, 12}, 0));  // >28 is not 28
}

}  // namespace
