// The test panel's batch calls: the add-to-batch statement and the open-batch lookup.
#include <gtest/gtest.h>

#include "../ui_batches/fake_lims.h"
#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "racks/rack.h"
#include "station/employee.h"

using batchtest::FakeStation;
using pcb::Value;

namespace {
QString S(const char* s) {
    return QString::fromLatin1(s);
}

void addRecords(pcb::Batch& b, int n) {
    for (int p = 1; p <= n; ++p)
        b.Add_New_Batch_Sample(Value(41), Value(p), Value(S("")), Value(S("")), Value(S("")),
                               Value(S("")), Value(S("")), Value(S("")), Value(S("")),
                               Value(S("")));
}
}  // namespace

TEST(AddToBatch, StatementOfTheExampleAndOutcome) {
    FakeStation st;
    st.app.currentRack().Rack_Desc = S("R1");
    st.app.currentRack().Rack_id = S("88");
    st.app.currentEmployee().Emp_Num = 417;
    st.app.BatchPosition = Value(7);
    st.app.SampleKind = S("SAMPLE");
    st.app.BatchWindowMode = S("DEFAULT");
    pcb::Batch& b = st.app.currentBatch();
    addRecords(b, 8);
    b.sample(7).Extra_1 = S("E");
    b.sample(7).Sample_Type = S("STANDARD");  // read only in edit mode
    st.lims.outcome(S("exec labrack.dbo.set_PC_D76457_10_Bath"), 0);

    EXPECT_TRUE(pcb::Add_To_Batch(st.app, Value(S(" 12345 ")), 7));
    ASSERT_EQ(st.lims.statements.size(), 1u);
    EXPECT_EQ(st.lims.statements[0],
              S("exec labrack.dbo.set_PC_D76457_10_Bath @sampleId = '12345', @extra = "
                "'RD=R1RID=88', @extra1 = 'E', @empNum = 417, @position = 7, @sampleType = "
                "'SAMPLE', @action = 'ADD', @test = 0"));

    st.app.BatchWindowMode = S("EDIT");
    st.lims.answers.clear();
    st.lims.outcome(S("exec labrack.dbo.set_PC_D76457_10_Bath"), 4, S("refused"));
    EXPECT_FALSE(pcb::Add_To_Batch(st.app, Value(S("12345")), 7));
    EXPECT_TRUE(st.lims.statements[1].contains(S("@sampleType = 'STANDARD'")));

    // No row, or no position: false; a position that is not a number sends nothing.
    st.lims.answers.clear();
    EXPECT_FALSE(pcb::Add_To_Batch(st.app, Value(S("12345")), 7));
    st.app.BatchPosition = Value::null();
    EXPECT_FALSE(pcb::Add_To_Batch(st.app, Value(S("12345")), 7));
    EXPECT_EQ(st.lims.statements.size(), 3u);
}

TEST(AddToBatch, QuotedValuesCannotLeaveTheirLiteral) {
    const auto sql = pcb::addToBatchStatement(S("1'2"), S("R'1"), S("8"), S("E'"), Value(1),
                                              Value(3), S("SAMPLE"));
    ASSERT_TRUE(sql);
    EXPECT_TRUE(sql->contains(S("@sampleId = '1''2'")));
    EXPECT_TRUE(sql->contains(S("@extra = 'RD=R''1RID=8'")));
    EXPECT_TRUE(sql->contains(S("@extra1 = 'E'''")));
}

TEST(LoadActiveBatch, OneRowTwoRowsNoRow) {
    FakeStation st;
    st.app.ActiveTestGroup = S("PrtCount");
    const QStringList cols{S("BATCH_ID"), S("BATCH")};
    std::vector<std::vector<Value>> rows{{Value(41), Value(S("PC002-41"))}};
    st.lims.on(S("select  ibl.*"), [&](const QString&) { return pcb::ResultSet(cols, rows); });
    pcb::Load_Active_Batch(st.app);
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
    EXPECT_EQ(st.app.ActiveBatchName, Value(S("PC002-41")));
    rows.clear();
    pcb::Load_Active_Batch(st.app);  // none: the previous values stay
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
    rows = {{Value(41), Value(S("A"))}, {Value(42), Value(S("B"))}};
    pcb::Load_Active_Batch(st.app);  // two open batches count as none
    EXPECT_EQ(st.app.ActiveBatchId, Value(QString()));
    EXPECT_EQ(st.app.ActiveBatchName, Value(QString()));
}
