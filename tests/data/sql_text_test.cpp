/*
 * Checks the two helpers that turn values into SQL text. sqlText doubles each apostrophe and
 * leaves everything else as it is, including spacing and non-ASCII characters; a null gives an
 * empty text. sqlNumber returns text only for whole numbers and returns nullopt otherwise.
 */
#include "data/sql_text.h"

#include <gtest/gtest.h>

using pcb::Value;

namespace {

TEST(SqlText, DoublesApostrophesAndKeepsEverythingElse) {
    EXPECT_EQ(pcb::sqlText(QStringLiteral("O'Brien")), QStringLiteral("O''Brien"));
    EXPECT_EQ(pcb::sqlText(QStringLiteral("'; drop table x --")),
              QStringLiteral("''; drop table x --"));
    EXPECT_EQ(pcb::sqlText(QStringLiteral(" a  b ")), QStringLiteral(" a  b "));
    EXPECT_EQ(pcb::sqlText(QStringLiteral("\u00e9\u00fc")), QStringLiteral("\u00e9\u00fc"));
    EXPECT_EQ(pcb::sqlText(Value(12)), QStringLiteral("12"));
    // A null value gives an empty QString rather than the word null.
    EXPECT_EQ(pcb::sqlText(Value::null()), QString());
}

TEST(SqlText, NumberAcceptsOnlyWholeNumbers) {
    struct Case {
        Value in;
        std::optional<QString> want;
    };
    // 3.0 is accepted as "3" because it is whole, and " 105 " is trimmed; 3.5, "1e3", trailing
    // text, an empty text, null, a default Value and true are all refused.
    const Case cases[] = {
        {Value(42), QStringLiteral("42")},
        {Value(-7), QStringLiteral("-7")},
        {Value(3.0), QStringLiteral("3")},
        {Value(QStringLiteral(" 105 ")), QStringLiteral("105")},
        {Value(3.5), std::nullopt},
        {Value(QStringLiteral("1; drop")), std::nullopt},
        {Value(QStringLiteral("1e3")), std::nullopt},
        {Value(QStringLiteral("")), std::nullopt},
        {Value::null(), std::nullopt},
        {Value(), std::nullopt},
        {Value(true), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toText().toStdString());
        EXPECT_EQ(pcb::sqlNumber(c.in), c.want);
    }
}

}  // namespace
