// The test panel's batch calls: the add-to-batch statement and the open-batch lookup.
#include <gtest/gtest.h>

#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "racks/rack.h"
#include "station/employee.h"
#include "support/fake_lims.h"

using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {
QString S(const char* s) {
    return QString::fromLatin1(s);
}

// Appends n batch samples, all with batch id 41 and positions 1 to n and every text field empty,
// so that sample(7) exists once n is at least 8.
void addRecords(pcb::Batch& b, int n) {
    for (int p = 1; p <= n; ++p)
        b.Add_New_Batch_Sample(Value(41), Value(p), Value(S("")), Value(S("")), Value(S("")),
                               Value(S("")), Value(S("")), Value(S("")), Value(S("")),
                               Value(S("")));
}
}  // namespace

// Traces the default placement into the statement: the id " 12345 " goes out trimmed, @extra joins
// the rack's description and id as "RD=R1RID=88", @extra1 comes from the batch record's Extra_1,
// and @sampleType is the placement's own kind. An answer of error 0 counts as placed.
TEST(AddToBatch, StatementOfTheExampleAndOutcome) {
    FakeLims st;
    st.app.currentRack().Rack_Desc = S("R1");
    st.app.currentRack().Rack_id = S("88");
    st.app.currentEmployee().Emp_Num = 417;
    pcb::Placement placement;
    placement.sampleId = S(" 12345 ");
    placement.batchPosition = Value(7);
    placement.kind = S("SAMPLE");
    placement.mode = S("DEFAULT");
    pcb::Batch& b = st.app.currentBatch();
    addRecords(b, 8);
    b.sample(7).Extra_1 = S("E");
    b.sample(7).Sample_Type = S("STANDARD");  // read only in edit mode
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"), FakeAnswer::outcome(0));

    EXPECT_TRUE(pcb::Add_To_Batch(st.app, placement).placed());
    ASSERT_EQ(st.driver.statements.size(), 1u);
    EXPECT_EQ(st.driver.statements[0],
              S("exec labrack.dbo.set_PC_D76457_10_Bath @sampleId = '12345', @extra = "
                "'RD=R1RID=88', @extra1 = 'E', @empNum = 417, @position = 7, @sampleType = "
                "'SAMPLE', @action = 'ADD', @test = 0"));

    // Edit mode on the same position: the sample type now comes from the batch record
    // ('STANDARD'), and error 4 with a message reads as refused, carrying that message.
    placement.sampleId = S("12345");
    placement.mode = S("EDIT");
    st.driver.clearRules();
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"),
                          FakeAnswer::outcome(4, S("refused")));
    const pcb::PlacementOutcome refused = pcb::Add_To_Batch(st.app, placement);
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.message.english(), S("refused"));
    EXPECT_TRUE(st.driver.statements[1].contains(S("@sampleType = 'STANDARD'")));

    // No row, or no position: not placed; a position that is not a number sends nothing.
    st.driver.clearRules();
    // With no rule the driver gives no row; the statement is still sent and counted.
    EXPECT_EQ(pcb::Add_To_Batch(st.app, placement).kind, pcb::PlacementOutcome::Kind::Unanswered);
    // With a null position no statement goes out, so the count stays at 3: the default call, the
    // edit call and the unanswered one.
    placement.batchPosition = Value::null();
    EXPECT_EQ(pcb::Add_To_Batch(st.app, placement).kind, pcb::PlacementOutcome::Kind::Unanswered);
    EXPECT_EQ(st.driver.statements.size(), 3u);
}

// Each row maps an answer to an outcome. Error 0, as a number or as the text "0", is a placement
// and its message is dropped. A refusal's message is trimmed, and a blank one is replaced by a
// sentence naming the error, or "unknown" when the error is null.
TEST(AddToBatch, OutcomeOfTheAnswer) {
    using K = pcb::PlacementOutcome::Kind;
    const struct {
        bool answered;
        Value error;
        Value message;
        K kind;
        const char* text;
    } cases[] = {
        {false, Value(), Value(), K::Unanswered, ""},
        {true, Value(0), Value(S("ignored")), K::Placed, ""},
        {true, Value(S("0")), Value::null(), K::Placed, ""},
        {true, Value(4), Value(S("  place taken  ")), K::Refused, "place taken"},
        {true, Value(4), Value(S("  ")), K::Refused,
         "The LIMS refused the change (error 4) without saying why."},
        // An ERROR that does not read as a number is no success.
        {true, Value(S("x")), Value::null(), K::Refused,
         "The LIMS refused the change (error x) without saying why."},
        {true, Value::null(), Value::null(), K::Refused,
         "The LIMS refused the change (error unknown) without saying why."},
    };
    for (const auto& c : cases) {
        // Labels each failure with the case's error text, since the table rows have no names.
        SCOPED_TRACE(c.error.toText().toStdString());
        const pcb::PlacementOutcome out = pcb::placementOutcome(c.answered, c.error, c.message);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.message.english(), S(c.text));
    }
}

// Rack indexes count from zero, so index 1 is the second of the two positions and its KV40C values
// are copied. Index 2 lies past both positions and gives a placement that is not from the rack.
// The standard uses the fixed id PRCCTRL.
TEST(AddToBatch, PlacementsOfARackPositionAndTheStandard) {
    FakeLims st;
    pcb::Rack& rack = st.app.currentRack();
    rack.Pos.append();
    pcb::RackPositions& second = rack.Pos.append();
    second.KV40C_Actual = Value(S("150"));
    second.KV40C_Fluid = Value(46);
    second.Sample_Desc = S("0012345");
    const pcb::Placement p = pcb::rackPlacement(rack, 1, S("0012345"));
    EXPECT_EQ(p.kind, S("SAMPLE"));
    EXPECT_TRUE(p.fromRack);
    EXPECT_EQ(p.rackIndex, 1);
    EXPECT_EQ(p.KV40C_Actual, Value(S("150")));
    EXPECT_EQ(p.KV40C_Fluid, Value(46));
    EXPECT_FALSE(pcb::rackPlacement(rack, 2, S("0012346")).fromRack);  // not on the rack
    const pcb::Placement standard = pcb::standardPlacement();
    EXPECT_EQ(standard.sampleId, S("PRCCTRL"));
    EXPECT_TRUE(standard.standard());
    EXPECT_FALSE(standard.fromRack);
}

// Each single quote is doubled, so "1'2" becomes '1''2' and a trailing quote in "E'" becomes
// 'E'''.
TEST(AddToBatch, QuotedValuesCannotLeaveTheirLiteral) {
    const auto sql = pcb::batchsql::addToBatch(S("1'2"), S("R'1"), S("8"), S("E'"), Value(1),
                                               Value(3), S("SAMPLE"));
    ASSERT_TRUE(sql);
    EXPECT_TRUE(sql->contains(S("@sampleId = '1''2'")));
    EXPECT_TRUE(sql->contains(S("@extra = 'RD=R''1RID=8'")));
    EXPECT_TRUE(sql->contains(S("@extra1 = 'E'''")));
}

// One row sets the active batch id and name. No row leaves the earlier values as they were. Two
// rows set both to empty text.
TEST(LoadActiveBatch, OneRowTwoRowsNoRow) {
    FakeLims st;
    st.app.ActiveTestGroup = S("PrtCount");
    const QStringList cols{S("BATCH_ID"), S("BATCH")};
    std::vector<std::vector<Value>> rows{{Value(41), Value(S("PC002-41"))}};
    st.driver.onStatement(S("select  ibl.*"),
                          [&](const QString&) { return FakeAnswer::rows(cols, rows); });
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
