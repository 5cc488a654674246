// The in-memory batch: appending records, emptying one, the sample line.
#include <gtest/gtest.h>

#include "batches/batch.h"
#include "batches/sample_line.h"
#include "support/fake_lims.h"

using pcb::Batch;
using pcb::Value;

namespace {
// Exercises Batch's in-memory records without the LIMS. Add_New_Batch_Sample appends one record
// with trimmed texts and takes its Position from the second argument. Reset_Values blanks every
// field but Position. The sampleline helpers compose a five-field sample line and read parts of it
// back. Records are reached through sample(n), with n counting from 1.
Value T(const char* s) {
    return Value(QString::fromLatin1(s));
}
}  // namespace

TEST(BatchRecords, AppendTakesPositionFromArgumentAndStoresTrimmedTexts) {
    pcb::AppState app;
    Batch b(app);
    EXPECT_TRUE(b.sample().empty());  // a fresh batch has a collection, empty
    // The argument order is batch id, position, id, type, weight, KV40C actual, a second KV40C
    // value, extra, sample line and employee number; the number 150.0 is kept as a number.
    b.Add_New_Batch_Sample(Value(7), Value(5), T("  0012345 "), T(" SAMPLE"), T(" 1.5 "),
                           Value(150.0), T("46"), T(" RD=R1 "), T(" 5,0012345,2,1,15 "),
                           Value(417));
    // Every text argument is null here, which gives the fully empty record checked below.
    b.Add_New_Batch_Sample(Value(7), Value(9), Value::null(), Value::null(), Value::null(),
                           Value::null(), Value::null(), Value::null(), Value::null(), Value(417));
    ASSERT_EQ(b.count(), 2);
    const auto& s = b.sample(1);
    EXPECT_EQ(s.Position, 5);  // from the argument, not from the item number
    EXPECT_EQ(s.Sample_ID, T("0012345"));
    EXPECT_EQ(s.Sample_Type, QStringLiteral("SAMPLE"));
    EXPECT_EQ(s.Weight, T("1.5"));
    EXPECT_EQ(s.KV40C_Actual, Value(150.0));
    EXPECT_EQ(s.Extra, QStringLiteral("RD=R1"));
    EXPECT_EQ(s.Extra_1, QStringLiteral("5,0012345,2,1,15"));
    EXPECT_EQ(s.Emp_Num, Value(417));
    const auto& n = b.sample(2);
    EXPECT_EQ(n.Position, 9);
    EXPECT_TRUE(n.Sample_ID.isNull());
    EXPECT_TRUE(n.Emp_Num.isNull());  // no weight: no employee, whatever was passed
    // A null type is stored as a null QString.
    EXPECT_EQ(n.Sample_Type, QString());
    // A record whose id is null counts as an empty position.
    EXPECT_TRUE(n.isEmptyPosition());
}

TEST(BatchRecords, PositionThatIsNotANumberIsSkippedOthersStillSet) {
    pcb::AppState app;
    Batch b(app);
    // "x" does not convert, so Position keeps its default 0 while the other fields are still
    // stored.
    b.Add_New_Batch_Sample(Value(1), T("x"), T("A"), T("SAMPLE"), T(""), T(""), T(""), T(""), T(""),
                           T(""));
    EXPECT_EQ(b.sample(1).Position, 0);
    EXPECT_EQ(b.sample(1).Sample_ID, T("A"));
}

TEST(BatchRecords, ResetValuesBlanksAllButPosition) {
    pcb::AppState app;
    Batch b(app);
    b.Add_New_Batch_Sample(Value(7), Value(12), T("1"), T("SAMPLE"), T("2"), T("3"), T("4"),
                           T("RD"), T("12,1,1,1,15"), Value(5));
    auto& s = b.sample(1);
    // Priority and Run_No are set directly because Add_New_Batch_Sample does not fill them, which
    // shows that Reset_Values clears them too.
    s.Priority = QStringLiteral("RUSH");
    s.Run_No = Value(2);
    s.Reset_Values();
    EXPECT_EQ(s.Position, 12);
    // Each Value field afterwards equals a Value built from an empty QString.
    for (const Value* v : {&s.Sample_ID, &s.Batch_Id, &s.Weight, &s.Emp_Num, &s.Detail_Id,
                           &s.Run_No, &s.KV40C_Actual, &s.KV40C_Fluid})
        EXPECT_EQ(*v, Value(QString()));
    EXPECT_TRUE(s.Sample_Type.isEmpty() && s.Extra.isEmpty() && s.Priority.isEmpty() &&
                s.Extra_1.isEmpty());
}

TEST(SampleLine, ComposesTheDocumentedExamples) {
    using namespace pcb::sampleline;
    // High writes the code pair 2,2, and Low writes 1,1 with kStandardVolume, which gives the
    // volume 15.
    EXPECT_EQ(compose(QStringLiteral("17"), QStringLiteral("0012345"), High, QStringLiteral("10")),
              QStringLiteral("17,0012345,2,2,10"));
    EXPECT_EQ(compose(QStringLiteral("3"), QStringLiteral("PRCCTRL"), Low, kStandardVolume),
              QStringLiteral("3,PRCCTRL,1,1,15"));
    // The pair 2,3 reads as VeryHigh, while 3,3 is not a known pair and falls back to Low.
    EXPECT_EQ(classOfPair(QStringLiteral("2,3")), VeryHigh);
    EXPECT_EQ(classOfPair(QStringLiteral("3,3")), Low);
    // 30 has index 3, but the standard volume 15 has no index and gives -1.
    EXPECT_EQ(volumeIndex(QStringLiteral("30")), 3);
    EXPECT_EQ(volumeIndex(QStringLiteral("15")), -1);
}
