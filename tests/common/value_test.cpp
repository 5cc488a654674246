#include "common/value.h"

#include <gtest/gtest.h>

#include <cmath>

using pcb::Value;
namespace conv = pcb::conv;

namespace {

TEST(Value, SixteenBitConversionRoundsHalvesToEvenAndDetectsOverflow) {
    struct Case {
        double in;
        std::optional<int> want;
    };
    const Case cases[] = {
        {219.5, 220}, {68.5, 68},  {-0.5, 0},        {0.5, 0},       {1.5, 2},
        {2.4999, 2},  {-1.5, -2},  {32767.0, 32767}, {32767.5, {}},  {-32768.5, -32768},
        {-32769, {}}, {1e300, {}}, {NAN, {}},        {INFINITY, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const auto got = conv::toInt16(c.in);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
        }
        EXPECT_EQ(Value(c.in).toInt16(), got);
    }
    EXPECT_EQ(Value(QStringLiteral(" 219.5 ")).toInt16(), 220);
    EXPECT_EQ(Value(std::int64_t{40000}).toInt16(), std::nullopt);
    EXPECT_EQ(Value(QStringLiteral("abc")).toInt16(), std::nullopt);
    EXPECT_EQ(Value::null().toInt16(), std::nullopt);
    EXPECT_EQ(Value().toInt16(), std::nullopt);
}

TEST(Value, NumericTest) {
    struct Case {
        const char* text;
        bool numeric;
    };
    const Case cases[] = {
        {"12", true},   {" 12.5 ", true}, {"-3", true},   {".5", true},
        {"1e3", true},  {"", false},      {"   ", false}, {"12a", false},
        {"1,5", false}, {"nan", false},   {"inf", false}, {"0x10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(conv::isNumeric(QString::fromUtf8(c.text)), c.numeric);
        EXPECT_EQ(Value(QString::fromUtf8(c.text)).isNumeric(), c.numeric);
    }
    EXPECT_TRUE(Value(3).isNumeric());
    EXPECT_TRUE(Value(2.5).isNumeric());
    EXPECT_FALSE(Value::null().isNumeric());
    EXPECT_FALSE(Value().isNumeric());
}

TEST(Value, TrimRemovesBlanksOnly) {
    EXPECT_EQ(conv::trim(QStringLiteral("  x ")), QStringLiteral("x"));
    EXPECT_EQ(conv::trim(QStringLiteral("\tx\n")), QStringLiteral("\tx\n"));
    EXPECT_EQ(conv::trim(QStringLiteral("   ")), QString());
    EXPECT_EQ(conv::trimRight(QStringLiteral(" a b  ")), QStringLiteral(" a b"));
}

TEST(Value, NullAndEmptyStayApart) {
    const Value empty;
    const Value null = Value::null();
    const Value blank{QString()};
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    EXPECT_TRUE(blank.isText());
    EXPECT_FALSE(empty == null);
    EXPECT_FALSE(blank == empty);
    EXPECT_FALSE(blank == null);
    EXPECT_EQ(null.toText(), QString());
    EXPECT_EQ(empty.toText(), QString());
}

// A LIMS time is a wall-clock reading: the hour that daylight saving skips in the station's
// zone is not moved, whether it comes as a date-time or as text.
TEST(Value, DateTimesKeepTheirWallClockReadingWhateverTheLocalZone) {
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");  // 2026-03-29 02:00 -> 03:00
    const QDateTime gap = pcb::conv::wallClock(QDate(2026, 3, 29), QTime(2, 30));
    EXPECT_EQ(Value(gap).toText(), QStringLiteral("2026-03-29 02:30:00"));
    const auto fromText = Value(QStringLiteral(" 2026-03-29 02:30:00 ")).toDateTime();
    ASSERT_TRUE(fromText);
    EXPECT_EQ(pcb::conv::dateTimeText(*fromText), QStringLiteral("2026-03-29 02:30:00"));
    EXPECT_EQ(*fromText, *Value(gap).toDateTime());
    const QDateTime local(QDate(2026, 7, 1), QTime(12, 0));  // a local reading keeps its fields
    EXPECT_EQ(Value(local).toText(), QStringLiteral("2026-07-01 12:00:00"));
    EXPECT_FALSE(Value(QStringLiteral("2026-02-30 10:00:00")).toDateTime());
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
}

TEST(Value, TextForms) {
    EXPECT_EQ(Value(2.5).toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Value(3.0).toText(), QStringLiteral("3"));
    EXPECT_EQ(Value(-17).toText(), QStringLiteral("-17"));
    EXPECT_EQ(Value(true).toText(), QStringLiteral("True"));
    EXPECT_EQ(Value(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))).toText(),
              QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_EQ(Value(QStringLiteral("x")).toDouble(), std::nullopt);
    EXPECT_TRUE(Value(QStringLiteral("True")).toBool());
    EXPECT_TRUE(Value(1).toBool());
    EXPECT_FALSE(Value(QStringLiteral("0")).toBool());
    EXPECT_FALSE(Value::null().toBool());
}

}  // namespace
