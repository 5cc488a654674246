// The batch window's tray without the window: rows painted into places, the free place, the
// marker and its records, what a touch leads to, and the sample line.
#include <gtest/gtest.h>

#include "batches/batch.h"
#include "batches/batch_tray.h"
#include "data/gateway.h"

using pcb::BatchTray;
using pcb::Value;

namespace {

// Drives BatchTray on its own, over a Batch with one blank record per place, to check how result
// rows become places, where the free place and the marker go, and what a touch returns. The Tray
// fixture builds AppState, Batch and BatchTray in member order, since each is constructed from the
// one before. reset then gives the tray the item in hand (id, kind, weight, batch id) and the test
// group. Places count from 0 and batch positions and records count from 1, so place p pairs with
// position p+1. The fixture records every onInvalidPlace call.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// A shared null Value for table cells and expected positions.
const Value kNull = Value::null();

// Builds a result set with the three columns paint reads.
pcb::ResultSet rows(const std::vector<std::vector<Value>>& r) {
    return pcb::ResultSet(
        {QStringLiteral("POSITION"), QStringLiteral("SAMPLE_TYPE"), QStringLiteral("SAMPLE_ID")},
        r);
}

struct Tray {
    pcb::AppState app;
    pcb::Batch batch{app};
    BatchTray tray{batch};
    // Place indexes the tray reported through onInvalidPlace, in order.
    std::vector<int> invalid;

    explicit Tray(const char* kind = "SAMPLE", const char* group = "PrtCount") {
        const Value blank{QString()};
        // One record per place, so every place the tray touches has a record to write to.
        for (int p = 1; p <= BatchTray::kPlaces; ++p)
            batch.Add_New_Batch_Sample(Value(41), Value(p), blank, blank, blank, blank, blank,
                                       blank, blank, blank);
        tray.onInvalidPlace = [this](int a) { invalid.push_back(a); };
        // The item in hand: id, kind, weight 1.5 and batch 41, followed by the test group.
        tray.reset({S("0012345"), S(kind), Value(1.5), Value(41)}, S(group));
    }
};

TEST(BatchTray, RowsBecomePlaces) {
    struct Case {
        const char* group;
        Value position, type, id;
        const char* kind;
        const char* caption;
        std::uint32_t colour;
    };
    // The type is trimmed and upper-cased; a STANDARD with no id gets no caption and turns dark
    // grey; a null type leaves the place EMPTY whatever the id; an unknown type is kept as its
    // kind; under KF the first position shows BLANK whatever the row holds.
    const Case cases[] = {
        {"PrtCount", Value(5), Value(S(" sample ")), Value(S(" 0012345 ")), "SAMPLE", "\r\n0012345",
         BatchTray::kOrange},
        {"PrtCount", Value(6), Value(S("STANDARD")), Value(S("PRCCTRL")), "STANDARD", "\r\nPRCCTRL",
         BatchTray::kRed},
        {"PrtCount", Value(7), Value(S("STANDARD")), kNull, "STANDARD", "", BatchTray::kDarkGrey},
        {"PrtCount", Value(8), kNull, Value(S("0099")), "EMPTY", "", BatchTray::kDarkGrey},
        {"PrtCount", Value(9), Value(S("BLANK")), Value(S("B1")), "BLANK", "\r\nB1",
         BatchTray::kLightGrey},
        {"PrtCount", Value(10), Value(S("OTHER")), Value(S("X")), "OTHER", "\r\nX",
         BatchTray::kDarkGrey},
        {"KF", Value(1), Value(S("SAMPLE")), Value(S("0012345")), "BLANK", "\r\nBLANK",
         BatchTray::kLightGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.toText().toStdString());
        Tray t("SAMPLE", c.group);
        pcb::ResultSet r = rows({{c.position, c.type, c.id}});
        t.tray.paint(r);
        // toInt16 returns an optional; each case's position is a number, so dereferencing it is
        // fine here.
        const auto& p = t.tray.place(*c.position.toInt16() - 1);
        EXPECT_EQ(p.kind, S(c.kind));
        EXPECT_EQ(p.caption, S(c.caption));
        EXPECT_EQ(p.colour, c.colour);
        // paint closes the result set once it has read it.
        EXPECT_FALSE(r.isOpen());
    }
}

TEST(BatchTray, ClearingAndABadRowEndPainting) {
    // Under KF, reset alone marks place 0 BLANK and orange before any row is painted.
    Tray kf("SAMPLE", "KF");
    EXPECT_EQ(kf.tray.place(0).kind, S("BLANK"));
    EXPECT_EQ(kf.tray.place(0).caption, S("\r\nBLANK"));
    EXPECT_EQ(kf.tray.place(0).colour, BatchTray::kOrange);

    Tray t;
    // 105 is past position 104, the last place, so painting stops at that row and the row for
    // position 4 after it is never reached.
    pcb::ResultSet r = rows({{Value(3), Value(S("SAMPLE")), Value(S("0012345"))},
                             {Value(105), Value(S("SAMPLE")), Value(S("0099"))},
                             {Value(4), Value(S("SAMPLE")), Value(S("0098"))}});
    t.tray.paint(r);
    EXPECT_EQ(t.tray.place(2).kind, S("SAMPLE"));
    EXPECT_EQ(t.tray.place(3).kind, S("EMPTY"));  // after the bad row: not painted
    // Clearing empties the place but keeps the id the LIMS gave and the colour.
    t.tray.clear();
    EXPECT_EQ(t.tray.place(2).kind, S("EMPTY"));
    EXPECT_EQ(t.tray.place(2).caption, S(""));
    EXPECT_EQ(t.tray.place(2).sampleId, S("0012345"));
    EXPECT_EQ(t.tray.place(2).colour, BatchTray::kOrange);
}

TEST(BatchTray, AppendMovesAndUndoesTheMarker) {
    Tray t;
    pcb::ResultSet r = rows({{Value(3), Value(S("SAMPLE")), Value(S("0077"))}});
    t.tray.paint(r);
    EXPECT_EQ(t.tray.firstFree(), 3);  // places 0 and 1 are never shown; 2 is taken

    // append puts the item in the first free place, marks it and returns the place index.
    EXPECT_EQ(t.tray.append(), 3);
    EXPECT_EQ(t.tray.marked(), 3);
    // While a marker is set, the append control reads Undo.
    EXPECT_EQ(t.tray.appendCaption(), S("Undo"));
    // A placed item's caption has a space before the id, unlike painted captions.
    EXPECT_EQ(t.tray.place(3).caption, S("\r\n 0012345"));
    EXPECT_EQ(t.tray.place(3).kind, S("SAMPLE"));
    EXPECT_EQ(t.tray.place(3).colour, BatchTray::kOrange);
    // Record 4 pairs with place 3 and takes the item's id and weight.
    EXPECT_EQ(t.batch.sample(4).Sample_ID, Value(S("0012345")));
    EXPECT_EQ(t.batch.sample(4).Weight, Value(1.5));

    // A touch on another free place moves the marker; the first place and record are blanked.
    const BatchTray::Touch moved = t.tray.touch(9, S("DEFAULT"));
    EXPECT_TRUE(moved.opensDialog);
    // The dialog is handed the batch position, which is the place index plus one.
    EXPECT_EQ(moved.batchPosition, Value(10));
    EXPECT_EQ(t.tray.marked(), 9);
    EXPECT_EQ(t.tray.place(3).kind, S("EMPTY"));
    EXPECT_EQ(t.tray.place(3).caption, S(""));
    EXPECT_EQ(t.tray.place(3).colour, BatchTray::kDarkGrey);
    EXPECT_EQ(t.batch.sample(4).Sample_ID, Value(S("")));
    EXPECT_EQ(t.batch.sample(4).Sample_Type, S(""));

    // UNDO with -1 removes the marker and sets the control's caption back to Append.
    t.tray.markerAction(-1, S("UNDO"));
    EXPECT_EQ(t.tray.marked(), -1);
    EXPECT_EQ(t.tray.appendCaption(), S("Append"));
    EXPECT_EQ(t.tray.place(9).kind, S("EMPTY"));
    // No recolouring in this test hit a place the tray refuses.
    EXPECT_TRUE(t.invalid.empty());

    Tray standard("STANDARD");
    standard.tray.append();
    // A STANDARD item is coloured red where a sample would be orange.
    EXPECT_EQ(standard.tray.place(2).colour, BatchTray::kRed);
    EXPECT_EQ(standard.tray.place(2).kind, S("STANDARD"));
}

TEST(BatchTray, FullTrayAndTheLastPlaceUnderKf) {
    Tray full;
    std::vector<std::vector<Value>> r;
    for (int p = 1; p <= BatchTray::kPlaces; ++p)
        r.push_back({Value(p), Value(S("SAMPLE")), Value(QString::number(p))});
    pcb::ResultSet all = rows(r);
    full.tray.paint(all);
    // With every place painted there is no free place: append returns -1 and sets no marker.
    EXPECT_EQ(full.tray.append(), -1);
    EXPECT_EQ(full.tray.marked(), -1);

    // Place 103 (position 104) may not be coloured under KF: the colour stays, the rest of
    // the marker goes on, and the caller hears of it once per colouring.
    Tray kf("SAMPLE", "KF");
    kf.tray.touch(103, S("DEFAULT"));
    EXPECT_EQ(kf.invalid, std::vector<int>{103});
    EXPECT_EQ(kf.tray.place(103).colour, BatchTray::kDarkGrey);
    EXPECT_EQ(kf.tray.place(103).caption, S("\r\n 0012345"));
    EXPECT_EQ(kf.tray.marked(), 103);
    // Moving the marker away recolours place 103 while blanking it, so a second report arrives.
    kf.tray.touch(5, S("DEFAULT"));
    EXPECT_EQ(kf.invalid, (std::vector<int>{103, 103}));
}

TEST(BatchTray, WhatATouchLeadsTo) {
    struct Case {
        const char* mode;
        int place;  // 2: holds 0012345 (the item in hand); 3: holds 0077; 4: free
        bool opens;
        Value position;
        int marked;
    };
    const Case cases[] = {
        {"DEFAULT", 4, true, Value(5), 4},   // a free place is marked
        {"DEFAULT", 3, false, kNull, -1},    // another sample's place: nothing
        {"DEFAULT", 2, true, Value(3), -1},  // the item's own place: dialog, no marker
        {"EDIT", 4, false, kNull, -1},       // an empty place in EDIT: nothing
        {"EDIT", 3, true, Value(4), -1},     // a placed sample in EDIT: dialog
        {"OTHER", 3, false, kNull, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.place));
        Tray t;
        pcb::ResultSet r = rows({{Value(3), Value(S("SAMPLE")), Value(S("0012345"))},
                                 {Value(4), Value(S("SAMPLE")), Value(S("0077"))}});
        t.tray.paint(r);
        const BatchTray::Touch touch = t.tray.touch(c.place, S(c.mode));
        EXPECT_EQ(touch.opensDialog, c.opens);
        EXPECT_EQ(touch.batchPosition, c.position);
        EXPECT_EQ(t.tray.marked(), c.marked);
    }
}

TEST(BatchTray, SampleLine) {
    // The class number picks the code pair: 0 gives 1,1, 2 gives 2,2 and 3 gives 2,3.
    EXPECT_EQ(BatchTray::sampleLine(S("17"), S("0012345"), 2, S("10")), S("17,0012345,2,2,10"));
    EXPECT_EQ(BatchTray::sampleLine(S("3"), S("PRCCTRL"), 0, S("15")), S("3,PRCCTRL,1,1,15"));
    EXPECT_EQ(BatchTray::sampleLine(S("5"), S("0012345"), 3, S("30")), S("5,0012345,2,3,30"));
    // A missing class or a missing volume gives an empty line instead of a partial one.
    EXPECT_EQ(BatchTray::sampleLine(S("5"), S("0012345"), std::nullopt, S("15")), S(""));
    EXPECT_EQ(BatchTray::sampleLine(S("5"), S("0012345"), 1, std::nullopt), S(""));
}

}  // namespace
