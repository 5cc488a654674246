// Checking the loaded tray by scanning: what each scan does to the check, the batch a check
// belongs to, and what the technician is told.
#include <gtest/gtest.h>

#include "batches/batch.h"
#include "batches/batch_tray.h"
#include "batches/scan_line.h"
#include "batches/tray_check.h"
#include "data/gateway.h"

using pcb::TrayCheck;
using Outcome = TrayCheck::Outcome;

namespace {

// Reads the literal as UTF-8 into a QString, so a test can pass non-ASCII text exactly as typed.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// Position 3 the standard, 4 and 5 samples, 9 the standard again.
std::map<int, QString> tray() {
    // The standard holds two places, so each scan of PRCCTRL must go to the earliest unconfirmed
    // one of them. Position 5 holds a seven-digit id that is matched only after padding: "
    // 00410042 " and "00410042" both confirm it.
    return {{3, S("PRCCTRL")}, {4, S("00410041")}, {5, S("0410042")}, {9, S("PRCCTRL")}};
}

}  // namespace

// Each case starts a fresh check over the same tray and feeds its steps in order; after every scan
// it compares the outcome, the reported position, the confirmed count and the lit place.
TEST(TrayCheck, ScansInPlaceOrderAndInAnyOrder) {
    struct Step {
        const char* typed;
        Outcome outcome;
        int position;   // where it goes (or was confirmed); 0 when it has no place
        int confirmed;  // confirmed places after the scan
    };
    struct Case {
        TrayCheck::Order order;
        std::vector<Step> steps;
    };
    // Traced under ByPlace: 00410041 is refused at first because place 3 is still open, yet its
    // position is still reported as 4. The second PRCCTRL is refused while 5 waits, and it is
    // confirmed at 9 only after 5 is done.
    const Case cases[] = {
        {TrayCheck::Order::ByPlace,
         {
             {"00410041", Outcome::OutOfOrder, 4, 0},  // position 3 comes first
             {"prcctrl", Outcome::Confirmed, 3, 1},    // the standard, typed in lower case
             {"410041", Outcome::Confirmed, 4, 2},     // padded as the work-order search does
             {"00410041", Outcome::Twice, 4, 2},
             {"00999999", Outcome::NotInBatch, 0, 2},
             {"PRCCTRL", Outcome::OutOfOrder, 9, 2},  // its second place: 5 waits first
             {" 00410042 ", Outcome::Confirmed, 5, 3},
             {"PRCCTRL", Outcome::Confirmed, 9, 4},
             {"PRCCTRL", Outcome::Twice, 9, 4},
             {"   ", Outcome::Ignored, 0, 4},
         }},
        {TrayCheck::Order::Any,
         {
             {"00410042", Outcome::Confirmed, 5, 1},
             {"PRCCTRL", Outcome::Confirmed, 3, 2},
             {"PRCCTRL", Outcome::Confirmed, 9, 3},
             {"00410042", Outcome::Twice, 5, 3},
             {"123456789", Outcome::NotInBatch, 0, 3},  // nine digits: never a work order
             {"00410041", Outcome::Confirmed, 4, 4},
         }},
    };
    for (const Case& c : cases) {
        TrayCheck check;
        check.start(S("41"), tray(), c.order);
        // The filled count is the number of places in the tray map, whether or not any scan has
        // been made.
        EXPECT_EQ(check.filledCount(), 4);
        // Follows the expected lit place, which is the position of the last Confirmed scan; it is
        // 0 until something is confirmed.
        int lit = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.typed);
            const TrayCheck::Scan s = check.scan(S(step.typed));
            EXPECT_EQ(s.outcome, step.outcome);
            EXPECT_EQ(s.position, step.position);
            EXPECT_EQ(check.confirmedCount(), step.confirmed);
            if (s.outcome == Outcome::Confirmed) lit = s.position;
            EXPECT_EQ(check.lit(), lit);  // a refused scan leaves the lit place
            // Every refusal (OutOfOrder, Twice, NotInBatch) has alert words. A confirmed or
            // ignored scan has none.
            EXPECT_EQ(TrayCheck::alertText(s).isEmpty(),
                      s.outcome == Outcome::Confirmed || s.outcome == Outcome::Ignored);
        }
        // Both cases end with all four places confirmed, and then next() returns 0.
        EXPECT_EQ(check.next(), 0);
    }
}

TEST(TrayCheck, AlertsSayWhichVialAndWhatIsWrong) {
    TrayCheck check;
    // No order is given here; the OutOfOrder alert below shows that this check enforces place
    // order.
    check.start(S("41"), tray());
    EXPECT_EQ(TrayCheck::alertText(check.scan(S("00410041"))).english(),
              S("Vial 00410041 is out of order: it goes in position 4 (column 1, row 4), but "
                "position 3 (vial PRCCTRL) comes first."));
    // Confirms place 3. The next PRCCTRL is therefore aimed at 9 and is not counted as a repeat.
    check.scan(S("PRCCTRL"));
    EXPECT_EQ(TrayCheck::alertText(check.scan(S("PRCCTRL"))).english(),
              S("Vial PRCCTRL is out of order: it goes in position 9 (column 2, row 1), but "
                "position 4 (vial 00410041) comes first."));
    // The unknown id is padded to eight digits in the alert, so "999" is shown as 00000999.
    EXPECT_EQ(TrayCheck::alertText(check.scan(S("999"))).english(),
              S("Vial 00000999 is not in this batch. Keep it out of the tray."));
    check.scan(S("00410041"));
    EXPECT_EQ(TrayCheck::alertText(check.scan(S("00410041"))).english(),
              S("Vial 00410041 was scanned twice: it is already confirmed in position 4 (column "
                "1, row 4)."));
    // Places are numbered down columns of eight: 104 is column ceil(104/8) = 13 and row (104 - 1)
    // % 8 + 1 = 8, just as 9 is column 2, row 1.
    EXPECT_EQ(TrayCheck::placeWords(104).english(), S("position 104 (column 13, row 8)"));
}

TEST(TrayCheck, BelongsToItsBatchAndFollowsItsPlaces) {
    TrayCheck check;
    // A check that was never started ignores every scan.
    EXPECT_EQ(check.scan(S("00410041")).outcome, Outcome::Ignored);  // nothing started
    check.start(S("41"), tray(), TrayCheck::Order::Any);
    check.scan(S("00410041"));
    check.scan(S("00410042"));
    check.scan(S("PRCCTRL"));

    // The same batch loaded again, position 5 emptied and position 4 given another sample, a
    // new sample at 6: only position 3 stays confirmed.
    check.follow(S("41"),
                 {{3, S("PRCCTRL")}, {4, S("00410099")}, {6, S("00410050")}, {9, S("PRCCTRL")}});
    // Following the same batch id keeps the check running and compares the new map place by place.
    EXPECT_TRUE(check.active());
    // Place 3 keeps its confirmation because its id is unchanged. Place 4 loses it because its id
    // changed.
    EXPECT_TRUE(check.confirmed(3));
    EXPECT_FALSE(check.confirmed(4));
    EXPECT_EQ(check.confirmedCount(), 1);
    EXPECT_EQ(check.filledCount(), 4);
    // The lit place was 3, the last scan confirmed, and it stays lit because 3 is still confirmed.
    EXPECT_EQ(check.lit(), 3);
    // Position 5 was emptied, so its old id now belongs to no place.
    EXPECT_EQ(check.scan(S("00410042")).outcome, Outcome::NotInBatch);

    // Another batch: the check is over.
    check.follow(S("42"), tray());
    // A different batch id ends the check: its confirmations are dropped and later scans are
    // ignored.
    EXPECT_FALSE(check.active());
    EXPECT_EQ(check.confirmedCount(), 0);
    EXPECT_EQ(check.scan(S("PRCCTRL")).outcome, Outcome::Ignored);
}

TEST(TrayCheck, AFullTrayIsConfirmedPlaceByPlaceToPosition104) {
    std::map<int, QString> full;
    for (int p = 3; p <= 104; ++p) full.emplace(p, QString::number(410000 + p));
    TrayCheck check;
    check.start(S("41"), full);
    // Places 3 through 104 make 102 filled places.
    EXPECT_EQ(check.filledCount(), 102);
    for (int p = 3; p <= 104; ++p) {
        // Under place order, next() names each place in turn, and scanning its id confirms it.
        ASSERT_EQ(check.next(), p);
        ASSERT_EQ(check.scan(QString::number(410000 + p)).outcome, Outcome::Confirmed) << p;
    }
    EXPECT_EQ(check.confirmedCount(), 102);
    EXPECT_EQ(check.next(), 0);
    // After the last scan, the lit place is the final position, 104.
    EXPECT_EQ(check.lit(), 104);
}

TEST(TrayCheck, FilledPlacesAreTheShownPlacesWithASampleId) {
    pcb::AppState app;
    pcb::Batch batch{app};
    pcb::BatchTray t{batch};
    t.reset({S("0012345"), S("SAMPLE"), pcb::Value(), pcb::Value(41)}, S("PrtCount"));
    using pcb::Value;
    pcb::ResultSet rows({S("POSITION"), S("SAMPLE_TYPE"), S("SAMPLE_ID")},
                        {{Value(2), Value(S("SAMPLE")), Value(S("00410001"))},  // never shown
                         {Value(3), Value(S("STANDARD")), Value(S("PRCCTRL"))},
                         {Value(4), Value(S("STANDARD")), Value::null()},
                         {Value(5), Value::null(), Value(S("00410005"))},
                         {Value(7), Value(S("SAMPLE")), Value(S(" 00410007 "))}});
    t.paint(rows);
    // Only 3 and 7 remain. Position 2 is never shown, 4 has a null id, 5 has a null sample type,
    // and 7's surrounding blanks are trimmed away.
    EXPECT_EQ(t.filledPlaces(), (std::map<int, QString>{{3, S("PRCCTRL")}, {7, S("00410007")}}));
}

// A scanner's line is taken whole or refused whole; what was read is shown with its control
// characters and keys by name, a run-away line by its start.
TEST(ScanLine, ALineIsTheWholeLabelOrRefused) {
    // One burst of scanner input: text first, then an optional key that adds no character.
    struct Piece {
        const char* text;  // characters typed
        const char* key;   // then a key that types nothing (nullptr: none)
    };
    const struct {
        const char* name;
        std::vector<Piece> typed;
        bool refused;
        const char* label;
        // The label is empty whenever the line is refused. The shown text spells out control
        // characters and keys by name.
        const char* shown;
    } cases[] = {
        {"a label", {{"0041", nullptr}}, false, "0041", "0041"},
        {"a label with a blank", {{" PRC CTRL", nullptr}}, false, " PRC CTRL", " PRC CTRL"},
        {"a tab", {{"0041\t0042", nullptr}}, true, "", "0041<Tab>0042"},
        {"a group separator",
         {{"0041\x1d"
           "0021",
           nullptr}},
         true,
         "",
         "0041<GS>0021"},
        {"escape and delete",
         {{"\x1b"
           "A\x7f",
           nullptr}},
         true,
         "",
         "<Esc>A<DEL>"},
        {"a function key", {{"0041", "F12"}}, true, "", "0041<F12>"},
        {"a zero-width space",
         {{"00\xe2\x80\x8b"
           "41",
           nullptr}},
         true,
         "",
         "00<U+200B>41"},
        {"32 characters",
         {{"0123456789012345678901234567890A", nullptr}},
         false,
         "0123456789012345678901234567890A",
         "0123456789012345678901234567890A"},
        {"33 characters",
         {{"0123456789012345678901234567890AB", nullptr}},
         true,
         "",
         "0123456789012345678901234567890AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pcb::ScanLine line;
        for (const Piece& p : c.typed) {
            line.addText(QString::fromUtf8(p.text));
            if (p.key) line.addKey(S(p.key));
        }
        const pcb::ScanLine::Read r = line.finish();
        // Thirty-two characters pass and thirty-three are refused, so 32 is the longest label
        // accepted.
        EXPECT_EQ(r.refused, c.refused);
        EXPECT_EQ(r.label, S(c.label));
        EXPECT_EQ(r.shown, S(c.shown));
        // finish() also clears the line, so one case's input cannot leak into the next.
        EXPECT_TRUE(line.empty());  // the next line starts afresh
    }

    pcb::ScanLine line;
    for (int k = 0; k < 10000; ++k) line.addText(S("7"));
    const pcb::ScanLine::Read r = line.finish();
    EXPECT_TRUE(r.refused);
    // The length counts every character typed, even though the shown text is cut short.
    EXPECT_EQ(r.length, 10000);
    // The shown text of a run-away line is its first 64 characters followed by an ellipsis.
    EXPECT_EQ(r.shown, QString(64, QLatin1Char('7')) + QChar(0x2026));
    // Only the first 60 characters of the message are compared.
    EXPECT_EQ(TrayCheck::refusedText(r.shown, r.length, true).english().left(60),
              S("A scan of 10000 characters was refused: a label has 32 at mo"));

    // Backspace takes back a character typed by hand, never what made a line refused.
    line.addText(S("00412"));
    line.takeBack();
    // Backspace removes the hand-typed trailing 2 and leaves the label 0041.
    EXPECT_EQ(line.finish().label, S("0041"));
    line.addText(S("0041\t"));
    line.takeBack();
    // The tab that made the line refused survives takeBack, so the line is still refused.
    EXPECT_TRUE(line.finish().refused);
}

TEST(TrayCheck, WrongScansCountAndShowTheLastFew) {
    // The wrong-scan summary starts from the first message, with no extra scans counted and no
    // labels listed.
    TrayCheck::WrongScans wrong{pcb::Said::plain(S("Vial 1 is not in this batch.")), 0, {}};
    EXPECT_EQ(wrong.text().english(), S("Vial 1 is not in this batch."));
    wrong.add(S("2"));
    // With one extra scan, the wording is singular.
    EXPECT_EQ(wrong.text().english(),
              S("Vial 1 is not in this batch.\r\n\r\n1 more wrong scan while this "
                "message was open; the last: 2"));
    for (const char* l : {"3", "4", "5"}) wrong.add(S(l));
    // After four additions the count reads 4, but only the last three labels are listed; the 2 is
    // no longer shown.
    EXPECT_EQ(wrong.text().english(),
              S("Vial 1 is not in this batch.\r\n\r\n4 more wrong scans while this "
                "message was open; the last: 3, 4, 5"));
}
