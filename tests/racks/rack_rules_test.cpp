// The rack window's rules: position colours, the next ready position, the shortened
// description, the work-order font and the tray's layout arithmetic.
#include <gtest/gtest.h>

#include "racks/rack_rules.h"

using pcb::Value;
namespace rr = pcb::rackrules;

namespace {

// Each case is checked twice: positionColour(false, ...) gives the border and positionColour(true,
// ...) the fill. For READY, run 1 is green, 2 yellow, and 0 or empty slate, while RUSH, CRITICAL
// and URGENT override the run colour. DONE is light grey, or panel blue when vanishing. An empty
// status or "IN LAB" gets the empty fill.
TEST(RackRules, PositionColours) {
    struct Case {
        const char* status;
        const char* priority;
        Value run;
        bool vanish;
        std::uint32_t border;
        std::uint32_t fill;
    };
    const Case cases[] = {
        {"READY", "NORMAL", Value(1), false, rr::kGreen, rr::kSlate},
        {"READY", "NORMAL", Value(2), false, rr::kYellow, rr::kSlate},
        {"READY", "NORMAL", Value(0), false, rr::kSlate, rr::kSlate},
        {"READY", "RUSH", Value(2), false, rr::kPink, rr::kSlate},
        {"READY", "CRITICAL", Value(1), false, rr::kOrange, rr::kSlate},
        {"READY", "URGENT", Value(3), false, rr::kRed, rr::kSlate},
        {"READY", "", Value(QStringLiteral("")), false, rr::kSlate, rr::kSlate},
        {"DONE", "NORMAL", Value(1), false, rr::kLightGrey, rr::kSlate},
        {"DONE", "NORMAL", Value(1), true, rr::kPanelBlue, rr::kSlate},
        {"", "", Value(0), false, rr::kSlate, rr::kEmptyFill},
        {"IN LAB", "RUSH", Value(1), false, rr::kSlate, rr::kEmptyFill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + "/" + c.priority + "/" + c.run.toText().toStdString());
        EXPECT_EQ(rr::positionColour(false, QString::fromUtf8(c.status),
                                     QString::fromUtf8(c.priority), c.run, c.vanish),
                  c.border);
        EXPECT_EQ(rr::positionColour(true, QString::fromUtf8(c.status),
                                     QString::fromUtf8(c.priority), c.run, c.vanish),
                  c.fill);
    }
}

// The search starts after the given position and wraps around: from 5 it finds 9, and from 9 it
// wraps back to 2. A sole READY returns itself, no READY returns the start, and -1 stays -1.
TEST(RackRules, NextReadyPosition) {
    std::vector<QString> tags(20);
    tags[2] = tags[9] = QStringLiteral("READY");
    tags[5] = QStringLiteral("DONE");
    EXPECT_EQ(rr::nextReadyPosition(5, tags), 9);
    EXPECT_EQ(rr::nextReadyPosition(9, tags), 2);
    EXPECT_EQ(rr::nextReadyPosition(-1, tags), -1);
    std::vector<QString> one(20);
    one[9] = QStringLiteral("READY");
    EXPECT_EQ(rr::nextReadyPosition(9, one), 9);
    EXPECT_EQ(rr::nextReadyPosition(4, std::vector<QString>(20)), 4);
}

// Over 15 characters, the text is cut to 15 and "..." is added. A 16th character that is a
// trailing space does not cause the cut. The work-order point size is 11 at widths 1725 and 1740
// and 12 at 1800.
TEST(RackRules, DescriptionAndFont) {
    EXPECT_EQ(rr::shortDescription(QStringLiteral("ABCDEFGHIJKLMNOP")),
              QStringLiteral("ABCDEFGHIJKLMNO..."));
    EXPECT_EQ(rr::shortDescription(QStringLiteral("ABCDEFGHIJKLMNO")),
              QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_EQ(rr::shortDescription(QStringLiteral("ABCDEFGHIJKLMNO ")),
              QStringLiteral("ABCDEFGHIJKLMNO "));
    EXPECT_EQ(rr::workOrderPointSize(1725), 11);
    EXPECT_EQ(rr::workOrderPointSize(1740), 11);
    EXPECT_EQ(rr::workOrderPointSize(1800), 12);
}

// Every size is a pixel count times 15, the same scale the margin comment below uses (15 pixels
// written as 15 * 15).
TEST(RackRules, DefaultTrayLayout) {
    const int W = 115 * 15, H = 90 * 15;
    const rr::TrayLayout t = rr::trayLayout(W, H, 0, 0, 44 * 15, rr::holderWidthFor(W, 0));
    EXPECT_EQ(t.holder.width, 535 * 15);
    EXPECT_EQ(t.holder.height, 540 * 15);
    EXPECT_EQ(t.panel.width, 545 * 15);
    EXPECT_EQ(t.panel.height, 623 * 15);
    // The holder's width mirrors the margin to the first column behind the fourth.
    EXPECT_EQ((t.positions[0].left - t.holder.left) + (t.positions[3].right() - t.holder.left),
              t.holder.width);
    // 15-pixel margins between the rows and columns, and below the last row.
    EXPECT_EQ(t.positions[4].top - t.positions[0].bottom(), 15 * 15);
    EXPECT_EQ(t.positions[1].left - t.positions[0].right(), 15 * 15);
    EXPECT_EQ(t.holder.bottom() - t.positions[19].bottom(), 15 * 15);
    // The holder starts 10 pixels below the 44-pixel top offset passed in.
    EXPECT_EQ(t.holder.top, 44 * 15 + 10 * 15);

    // A left offset of 30 moves each position right by 30 and widens the holder by 60, since the
    // holder mirrors the margin on both sides. The top argument becomes the panel's top.
    const rr::TrayLayout shifted =
        rr::trayLayout(W, H, 30, 900, 44 * 15, rr::holderWidthFor(W, 30));
    EXPECT_EQ(shifted.panel.top, 900);
    EXPECT_EQ(shifted.positions[0].left, t.positions[0].left + 30);
    EXPECT_EQ(shifted.holder.width, 535 * 15 + 60);
}

}  // namespace
