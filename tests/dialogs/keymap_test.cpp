// The key map and the keypad picture drawn from it.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "dialogs/keymap.h"

using namespace pcb::keys;

TEST(KeyMap, RowsIndexesAndTagsAsDesigned) {
    const auto& map = keyMap();
    struct Row {
        int top, first, last;
    };
    const Row rows[] = {
        {2920, 0, 11}, {3990, 12, 22}, {5040, 23, 34}, {6090, 35, 45}, {7150, 46, 52}};
    for (const Row& r : rows)
        for (int i = r.first; i <= r.last; ++i) {
            EXPECT_EQ(map[i].index, i);
            EXPECT_EQ(map[i].top, r.top) << i;
            EXPECT_EQ(map[i].height, kKeySize) << i;
            if (i > r.first) {
                EXPECT_GT(map[i].left, map[i - 1].left + map[i - 1].width - 1) << i;
            }
        }
    EXPECT_EQ(keyTag(map[0]), QStringLiteral("`"));
    EXPECT_EQ(keyTag(map[11]), QStringLiteral("+"));
    EXPECT_EQ(keyTag(map[12]), QStringLiteral("Q"));
    EXPECT_EQ(map[12].width, 1365);
    EXPECT_EQ(keyTag(map[22]), QStringLiteral("CMD_DELETE"));
    EXPECT_EQ(keyTag(map[34]), QStringLiteral("'"));
    EXPECT_EQ(keyTag(map[45]), QStringLiteral("CMD_CAPS"));
    EXPECT_EQ(map[45].left, 11640);
    EXPECT_EQ(map[45].width, 1335);
    EXPECT_EQ(keyTag(map[48]), QStringLiteral("CMD_SPACE"));
    EXPECT_EQ(map[48].width, 4035);
    EXPECT_EQ(keyTag(map[52]), QStringLiteral("CMD_ENTER"));
    EXPECT_EQ(map[52].left, 11080);
    // Every key lies inside the 13500 x 8475 picture; every letter is there once.
    QSet<QString> letters;
    for (const Key& k : map) {
        EXPECT_LE(k.left + k.width, kPadWidthTwips);
        EXPECT_LE(k.top + k.height, kPadHeightTwips);
        if (keyTag(k).size() == 1 && keyTag(k)[0].isLetter()) letters.insert(keyTag(k));
        EXPECT_FALSE(keyAccessibleName(k).isEmpty());
    }
    EXPECT_EQ(letters.size(), 26);
}

// The checked-in keypad picture is the one drawn from the table. Run with
// PCBENCH_UPDATE_ART=1 to rewrite it after a change of the table or the drawing.
TEST(KeyMap, CheckedInKeypadPictureMatchesTheTable) {
    const QString path = QStringLiteral(SOURCE_DIR "/resources/keypad.svg");
    const QString svg = keypadSvg();
    if (qEnvironmentVariableIntValue("PCBENCH_UPDATE_ART") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(svg.toUtf8());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing " << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(in.readAll()), svg)
        << "resources/keypad.svg is stale: rerun this test with PCBENCH_UPDATE_ART=1";
    EXPECT_TRUE(svg.contains(QStringLiteral("width=\"900\" height=\"565\"")));
    // The Q key's face sits exactly at its touch area: 480/15 = 32, 3990/15 = 266.
    EXPECT_TRUE(
        svg.contains(QStringLiteral("x=\"32.00\" y=\"266.00\" width=\"91.00\" height=\"57.00\"")));
}
