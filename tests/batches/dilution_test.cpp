// The pre-dilution rules: the viscosity class of a KV40C value and the choices a stored
// sample line restores.
#include <gtest/gtest.h>

#include "batches/dilution.h"
#include "batches/sample_line.h"

using pcb::Value;
using namespace pcb::sampleline;

namespace {
// Checks the two dilution rules. viscosityClass uses the measured KV40C value when it reads as a
// number and the fluid value when it does not, rounds it and picks a class from it. fromSampleLine
// reads the class, the standard flag and the volume index back out of a stored line. When the line
// does not hold five fields it falls back to Low, standard and no volume.
Value T(const char* s) {
    return Value(QString::fromLatin1(s));
}
}  // namespace

TEST(ViscosityClass, FromMeasuredElseFluidValue) {
    struct Case {
        Value actual, fluid;
        int expected;
    };
    // Values are rounded half to even before classing: 219.5 and 220.5 both count as 220 and 68.5
    // as 68. Text that is not a number, such as "abc", passes the choice on to the fluid value,
    // whose " 500 " is trimmed; blank or null in both gives Low.
    const Case cases[] = {
        {Value(150), Value(46), Medium},
        {T(""), Value(320), High},
        {Value(220), T(""), Low},
        {Value(460), T(""), Low},
        {Value(68), T(""), Low},
        {Value(68.4), T(""), Low},
        {Value(68.6), T(""), Medium},
        {Value(219.5), T(""), Low},  // 220
        {Value(220.5), T(""), Low},
        {Value(221), T(""), High},
        {Value(460.5), T(""), Low},
        {Value(460.6), T(""), VeryHigh},
        {T(""), T(""), Low},
        {Value::null(), Value::null(), Low},
        {T("abc"), T(" 500 "), VeryHigh},
        {Value(-5), T(""), Low},
        {Value(1e6), T(""), VeryHigh},
        {T("68.5"), T(""), Low},  // 68, half to even
    };
    for (const Case& c : cases)
        EXPECT_EQ(pcb::dilution::viscosityClass(c.actual, c.fluid), c.expected)
            << c.actual.toText().toStdString() << " / " << c.fluid.toText().toStdString();
}

TEST(StoredSampleLine, RestoresClassDilutionAndVolume) {
    struct Case {
        const char* line;
        int cls;
        bool standard;
        int volume;
    };
    // The fourth and fifth fields give the class pair; the last field gives the volume index (3 is
    // 0, 5 is 1, 10 is 2, 30 is 3). Pair 1,1 alone marks a standard; an unknown pair gives Low but
    // not a standard.
    const Case cases[] = {
        {"17,0012345,2,3,10", VeryHigh, false, 2},
        {"3,PRCCTRL,1,1,15", Low, true, -1},
        {"5,1,2,1,30", Medium, false, 3},
        {"5,1,2,2,3", High, false, 0},
        {"5,1,9,9,5", Low, false, 1},    // unknown pair
        {"5,1,2,2,7", High, false, -1},  // unknown volume: none chosen
        {"", Low, true, -1},
        {"5,1,2,2", Low, true, -1},  // fewer than five fields: defaults
    };
    for (const Case& c : cases) {
        const auto got = pcb::dilution::fromSampleLine(QString::fromLatin1(c.line));
        EXPECT_EQ(got.viscosityClass, c.cls) << c.line;
        EXPECT_EQ(got.standard, c.standard) << c.line;
        EXPECT_EQ(got.volumeIndex, c.volume) << c.line;
    }
}
