// The batch's results: the file's vials matched to the batch's places, coded, flagged, and
// judged sendable or not (and why), with the control standard as the gate of the whole batch.
#include "results/batch_results.h"

#include <gtest/gtest.h>

namespace {

using namespace pcb::results;

// The default column set, comma-separated with LF line ends; every parse in this file uses the
// default profile `{}`.
const QByteArray kHeader =
    "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,>=200um\n";

// Three repeats of a vial, each with these counts per mL at >=2/5/15 µm (10 mL each).
QByteArray vial(const char* id, int position, double c2, double c5, double c15) {
    QByteArray out;
    // All three repeats are identical, so their average equals the given counts and the repeats
    // never disagree.
    for (int r = 1; r <= 3; ++r)
        out += QByteArray(id) + ',' + QByteArray::number(position) + ',' + QByteArray::number(r) +
               ",10," + QByteArray::number(c2) + ',' + QByteArray::number(c5) + ',' +
               QByteArray::number(c15) + ",0,0,0,0\n";
    return out;
}

// Each place is a position, a sample id and a kind. The list is not in position order; PRCCTRL at
// 3 is the batch's control standard.
const std::vector<BatchPlace> kPlaces = {
    {4, QStringLiteral("0041"), QStringLiteral("SAMPLE")},
    {3, QStringLiteral("PRCCTRL"), QStringLiteral("STANDARD")},
    {5, QStringLiteral("0042"), QStringLiteral("SAMPLE")},
    {6, QStringLiteral("0043"), QStringLiteral("SAMPLE")},
    {7, QStringLiteral("0044"), QStringLiteral("SAMPLE")},
    {8, QStringLiteral("BLK"), QStringLiteral("BLANK")},
};

struct Row {
    int position;
    const char* id;
    const char* code;
    const char* flags;
    Sending sending;
    const char* why;  // the start of the first reason ("" when Ready)
};

// Besides the fields, this checks that `why` is empty exactly when the row is Ready. A row's code
// is compared only when hasCode is set, and as an empty string otherwise.
void expectRows(const BatchResults& got, const std::vector<Row>& want) {
    ASSERT_EQ(got.rows.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const PlaceResult& r = got.rows[i];
        SCOPED_TRACE(r.sampleId.toStdString());
        EXPECT_EQ(r.position, want[i].position);
        EXPECT_EQ(r.sampleId, QString::fromUtf8(want[i].id));
        EXPECT_EQ(r.hasCode ? r.code.text() : QString(), QString::fromUtf8(want[i].code));
        EXPECT_EQ(r.flagsText(), QString::fromUtf8(want[i].flags));
        EXPECT_EQ(r.sending, want[i].sending);
        const QString why = r.why.isEmpty() ? QStringLiteral("") : r.why.constFirst();
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(want[i].why))) << why.toStdString();
        EXPECT_EQ(r.why.isEmpty(), want[i].sending == Sending::Ready);
    }
}

TEST(BatchResults, EachPlaceGetsItsVialCodeFlagsAndWhetherItMayBeSent) {
    // The 0042 repeats average 130 at >=5 µm, and 160/100 = 1.6 exceeds 1.5. Codes follow the
    // table's bounds: the control's 1000/300/30 gives 17/15/12, and 0041's 2000/500/60 gives
    // 18/16/13. 0042's 5000/130/20 gives 19/14/11, and 0045's 0.5 is scale 6, marked ≥ because 15
    // particles counted is too few.
    const QByteArray file = kHeader + vial("PRCCTRL", 3, 1000, 300, 30) +
                            vial("0041", 4, 2000, 500, 60) +
                            // >=5 µm: 100, 160, 130 per mL: more than 1.5 apart
                            "0042,5,1,10,5000,100,20,0,0,0,0\n"
                            "0042,5,2,10,5000,160,20,0,0,0,0\n"
                            "0042,5,3,10,5000,130,20,0,0,0,0\n" +
                            vial("0043", 9, 2000, 500, 60) +  // the batch has it at 6
                            vial("0099", 10, 2000, 500, 60) +
                            // 0.5 per mL x 30 mL = 15 particles at >=15 µm
                            vial("0045", 11, 300, 40, 0.5);
    std::vector<BatchPlace> places = kPlaces;
    places.push_back({11, QStringLiteral("0045"), QStringLiteral("SAMPLE")});
    const BatchResults got = matchResults(parseResultFile(file, {}), places, {});
    EXPECT_EQ(got.control.state, ControlCheck::State::Within);
    EXPECT_EQ(got.control.text,
              QString::fromUtf8("The control standard is within its certified code 17/15/12 \u00b1 "
                                "1 (17/15/12 at position 3)."));
    // Rows come out with the batch's places sorted by position (3 to 8, then 11), followed by the
    // vial that is not in the batch (0099 at 10). The standard itself, the blank and places
    // without a result are held, and a low count does not stop 0045 being Ready.
    expectRows(got,
               {
                   {3, "PRCCTRL", "17/15/12", "", Sending::Held, "the control standard is checked"},
                   {4, "0041", "18/16/13", "", Sending::Ready, ""},
                   {5, "0042", "19/14/11", "repeats disagree", Sending::Review,
                    "its repeats disagree: the >=5 \u00b5m counts lie 1.60 times apart (more than "
                    "1.50)"},
                   {6, "0043", "18/16/13", "wrong position", Sending::Held,
                    "the result file puts it at position 9, the batch at 6"},
                   {7, "0044", "", "no result", Sending::Held, "the result file has no result"},
                   {8, "BLK", "", "no result", Sending::Held, "only samples are sent"},
                   {11, "0045", "15/12/\u22656", "low count", Sending::Ready, ""},
                   {10, "0099", "18/16/13", "not in batch", Sending::Held,
                    "it is not a sample of this batch"},
               });
    EXPECT_EQ(got.count(Sending::Ready), 2);
    // rows[1] is 0041 at position 4: its average of 500 per mL at >=5 µm and its 10 mL volume.
    const PlaceResult& s = got.rows[1];
    EXPECT_DOUBLE_EQ(s.perMl[1], 500);
    EXPECT_DOUBLE_EQ(s.volume, 10);
}

// In the first case the >=15 µm count of 9 is scale 10, two steps below 12, so the control is
// outside. In the second, 2000/600/15 gives 18/16/11, one step off on each number, which is still
// within ± 1. A fourth repeat holding 'x' spoils the whole control, and it then has no usable
// result.
TEST(BatchResults, TheControlStandardGatesTheWholeBatch) {
    const struct {
        const char* name;
        QByteArray control;  // the control's lines (PRCCTRL at 3)
        ControlCheck::State state;
        const char* text;
        const char* controlFlags;
    } cases[] = {
        {"outside by two steps at >=15 µm", vial("PRCCTRL", 3, 1000, 300, 9),
         ControlCheck::State::Outside,
         "The control standard is outside its certified code 17/15/12 \u00b1 1 (17/15/10 at "
         "position 3): no sample of the batch is sent",
         "outside certified code"},
        {"one step off on every number is within", vial("PRCCTRL", 3, 2000, 600, 15),
         ControlCheck::State::Within, "The control standard is within", ""},
        {"no result", "", ControlCheck::State::NoResult,
         "The control standard has no usable result (position 3): no sample", "no result"},
        {"a bad line", vial("PRCCTRL", 3, 1000, 300, 30) + "PRCCTRL,3,4,10,1000,x,30,0,0,0,0\n",
         ControlCheck::State::NoResult, "The control standard has no usable result", "bad lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = kHeader + c.control + vial("0041", 4, 2000, 500, 60);
        const BatchResults got = matchResults(parseResultFile(file, {}), kPlaces, {});
        EXPECT_EQ(got.control.state, c.state);
        EXPECT_TRUE(got.control.text.startsWith(QString::fromUtf8(c.text)))
            << got.control.text.toStdString();
        EXPECT_EQ(got.rows[0].flagsText(), QString::fromUtf8(c.controlFlags));
        const PlaceResult& sample = got.rows[1];
        if (c.state == ControlCheck::State::Within) {
            EXPECT_EQ(sample.sending, Sending::Ready);
        } else {
            EXPECT_EQ(sample.sending, Sending::Held);
            // While the control is not within, a sample's only reason for being held is the
            // control's own text.
            EXPECT_EQ(sample.why, QStringList{got.control.text});
        }
    }
    // A batch without the control standard sends nothing either.
    const BatchResults none =
        matchResults(parseResultFile(kHeader + vial("0041", 4, 1, 1, 1), {}), {kPlaces[0]}, {});
    EXPECT_EQ(none.control.state, ControlCheck::State::Absent);
    EXPECT_EQ(none.rows[0].sending, Sending::Held);
}

TEST(BatchResults, WhatIsSentIsRoundedAndCodedAsSent) {
    // 640.004 per mL is sent as 640: scale number 16, not 17.
    const QByteArray file =
        kHeader + vial("PRCCTRL", 3, 1000, 300, 30) + "0041,4,1,10,640.004,320.004,0.014,0,0,0,0\n";
    const BatchResults got = matchResults(parseResultFile(file, {}), kPlaces, {});
    EXPECT_DOUBLE_EQ(got.rows[1].perMl[0], 640);
    EXPECT_DOUBLE_EQ(got.rows[1].perMl[1], 320);
    EXPECT_DOUBLE_EQ(got.rows[1].perMl[2], 0.01);
    EXPECT_EQ(got.rows[1].code.text(), QString::fromUtf8("16/15/\u22650"));
}

}  // namespace
