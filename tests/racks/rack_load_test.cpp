// Loading a rack from the LIMS: gaps, repeats, positions beyond 20, PENDING as DONE, the
// oldest received date, unreadable rows; and the records' invariants.
#include <gtest/gtest.h>

#include "racks/rack.h"
#include "station/employee.h"
#include "support/fake_lims.h"

using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {

// Column names of every scripted answer, in the same order in which make() lays out a row's
// values. A value sits under the name at the same index, so the list and make() must change
// together.
const QStringList kColumns = {QStringLiteral("POSITION"),
                              QStringLiteral("RACK_ID"),
                              QStringLiteral("CURRENT_RACK_STATUS"),
                              QStringLiteral("CURR_USER"),
                              QStringLiteral("CURR_STATION"),
                              QStringLiteral("STATUS"),
                              QStringLiteral("PRIORITY"),
                              QStringLiteral("RUN_NO"),
                              QStringLiteral("WORK_ORDER_NO"),
                              QStringLiteral("LAB_ID"),
                              QStringLiteral("LAB_CODE"),
                              QStringLiteral("COMPONENT_CODE"),
                              QStringLiteral("DOPICTURE"),
                              QStringLiteral("DESIRED_WEIGHT"),
                              QStringLiteral("KV40_ACTUAL"),
                              QStringLiteral("KV40_FLUID"),
                              QStringLiteral("RECEIVED_DATETIME")};

// One LIMS row, holding only the fields the tests vary. The defaults give a READY sample with
// DOPICTURE 0, no received date and priority "NORMAL " with a trailing space, which
// RowValuesAndHeader expects back trimmed to "NORMAL".
struct Row {
    Value position;
    QString status = QStringLiteral("READY");
    Value dopicture = Value(0);
    Value received = Value::null();
    Value priority = Value(QStringLiteral("NORMAL "));
};

// Builds the 17 values in kColumns order. The fixed fields are padded (" GEARBOX ", " 12.5 ") so
// the tests can see them trimmed, and KV40_FLUID is given as the number 68 but expected back as
// the text "68".
std::vector<Value> make(const Row& r) {
    // The work order is "0000" followed by the position's text zero-padded to 4, so position 1
    // gives "00000001", the Sample_Desc the tests expect.
    const QString wo =
        QStringLiteral("0000%1").arg(r.position.toText().rightJustified(4, QLatin1Char('0')));
    // A null QString status becomes a NULL STATUS value, which the unreadable-row tests rely on.
    return {r.position,
            Value(QStringLiteral("88")),
            Value(QStringLiteral("Ready for PC")),
            Value::null(),
            Value::null(),
            r.status.isNull() ? Value::null() : Value(r.status),
            r.priority,
            Value(1),
            Value(wo),
            Value(QStringLiteral("555")),
            Value(QStringLiteral("KESTRA")),
            Value(QStringLiteral(" GEARBOX ")),
            r.dopicture,
            Value(QStringLiteral(" 12.5 ")),
            Value(46.2),
            Value(68),
            r.received};
}

// The rack is a reference to the application's current rack, so every load in a test changes the
// same object. The station set in SetUp is the one whose statement carries the weight parameters
// in StatementIsExact.
struct RackFixture : ::testing::Test {
    FakeLims lims;
    pcb::Rack& rack = lims.app.currentRack();
    void SetUp() override {
        lims.app.currentEmployee().Station = QStringLiteral("PARTICLE COUNT BATCH");
    }
    // Scripts one answer for the next statement, so each Rack_Load needs its own call to answer()
    // first.
    void answer(const std::vector<Row>& rows) {
        std::vector<std::vector<Value>> data;
        for (const Row& r : rows) data.push_back(make(r));
        lims.driver.script(FakeAnswer::rows(kColumns, data));
    }
    // Which 0-based positions hold a sample.
    std::vector<int> filled() const {
        std::vector<int> out;
        // Pos is indexed from 1, so k - 1 gives the 0-based numbers the cases list.
        for (int k = 1; k <= rack.Pos.count(); ++k)
            if (rack.Pos(k).Active) out.push_back(k - 1);
        return out;
    }
    // Whatever a load does, good rows, bad rows or a failed statement, it must leave at least 20
    // positions. Each position must carry its 0-based number and a record whose emptiness matches
    // Active, and its initial status must equal its status. An inactive position must hold lab id
    // "0" and run 0.
    void expectInvariants() const {
        ASSERT_GE(rack.Pos.count(), 20);
        for (int k = 1; k <= rack.Pos.count(); ++k) {
            const pcb::RackPositions& p = rack.Pos(k);
            EXPECT_EQ(p.Pos, k - 1);
            // ASSERT rather than EXPECT, because the next line dereferences Rec.
            ASSERT_NE(p.Rec, nullptr);
            EXPECT_EQ(p.Rec->isEmpty, !p.Active);
            EXPECT_EQ(p.Init_Status, p.Status);
            if (!p.Active) {
                EXPECT_EQ(p.Lab_Id, QStringLiteral("0"));
                EXPECT_EQ(p.Run_No, 0);
            }
        }
    }
};

// With the app's connection string cleared, building a Rack is expected to copy it from the
// settings. Releasing an empty Pos must do nothing harmful, and 25 Rack_Set calls with a null
// record grow Pos past 20 until Pos_Release empties it.
TEST(RackRecord, FreshRackAndRelease) {
    FakeLims lims;
    lims.app.ConnectionString.clear();
    lims.app.settings.connectionString = QStringLiteral("DSN=X;UID=u;PWD=p");
    pcb::Rack rack(lims.app);
    EXPECT_EQ(rack.Lab_Code, QStringLiteral("KESTRA"));
    EXPECT_TRUE(rack.Rack_id.isEmpty());
    EXPECT_TRUE(rack.Rack_Desc.isEmpty());
    EXPECT_TRUE(rack.Pos.empty());
    EXPECT_EQ(rack.Settings.count(), 0);
    EXPECT_EQ(lims.app.ConnectionString, lims.app.settings.connectionString);
    rack.Pos_Release();  // nothing to release
    for (int i = 0; i < 25; ++i) rack.Rack_Set(nullptr, static_cast<std::int16_t>(i));
    EXPECT_EQ(rack.Pos.count(), 25);
    rack.Pos_Release();
    EXPECT_TRUE(rack.Pos.empty());
}

// The weight parameters and the trailing space appear for "PARTICLE COUNT BATCH" and not for
// "SPAT". The test group is trimmed, and the quote in "O'Brien 1" is doubled inside the literal.
TEST_F(RackFixture, StatementIsExact) {
    rack.Rack_Load(QStringLiteral("R12"), QStringLiteral(" PrtCount "));
    ASSERT_EQ(lims.driver.statements.size(), 1);
    EXPECT_EQ(lims.driver.statements[0],
              QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'R12', "
                             "@test_group = 'PrtCount', @weight_required = 1, @showWeighed = 0 "));
    lims.app.currentEmployee().Station = QStringLiteral("SPAT");
    rack.Rack_Load(QStringLiteral("O'Brien 1"), QStringLiteral("PrtCount"));
    EXPECT_EQ(lims.driver.statements[1],
              QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'O''Brien 1', "
                             "@test_group = 'PrtCount'"));
}

// Every expectation fits one rule: a row takes max(its position - 1, the previous row's slot + 1).
// For example, {5, 2} gives 4, then max(1, 5) = 5, and {23} grows the rack to 23 positions.
TEST_F(RackFixture, PositionsLandWhereTheLimsPutsThem) {
    struct Case {
        const char* name;
        std::vector<int> positions;  // 1-based, as the LIMS sends them
        int count;
        std::vector<int> filled;  // 0-based
    };
    const Case cases[] = {
        {"gaps", {1, 2, 5}, 20, {0, 1, 4}},         {"beyond twenty", {23}, 23, {22}},
        {"repeated position", {3, 3}, 20, {2, 3}},  {"out of order", {5, 2}, 20, {4, 5}},
        {"position below one", {0, 2}, 20, {0, 1}}, {"no rows", {}, 20, {}},
    };
    // The same rack is reloaded for each case, so filled() comparing exactly also proves that a
    // load clears what the previous case filled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows;
        for (int p : c.positions) rows.push_back(Row{Value(p)});
        answer(rows);
        rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("PrtCount"));
        EXPECT_EQ(rack.Pos.count(), c.count);
        EXPECT_EQ(filled(), c.filled);
        expectInvariants();
    }
    EXPECT_TRUE(lims.alerts.isEmpty());
}

// A PENDING row is reported as DONE in its status, its initial status and its record. doPicture
// holds only for DOPICTURE 1; 2 and -1 count as false. The header fields come from the rows, and a
// NULL CURR_USER leaves an empty text value.
TEST_F(RackFixture, RowValuesAndHeader) {
    answer({Row{Value(1), QStringLiteral("PENDING"), Value(1)},
            Row{Value(2), QStringLiteral("READY"), Value(2)},
            Row{Value(3), QStringLiteral("READY"), Value(-1)},
            Row{Value(4), QStringLiteral("READY"), Value(0)}});
    rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("PrtCount"));
    EXPECT_EQ(rack.Rack_id, QStringLiteral("88"));
    EXPECT_EQ(rack.Rack_Status, QStringLiteral("Ready for PC"));
    EXPECT_EQ(rack.Curr_User, Value(QString()));  // NULL leaves ""
    const pcb::RackPositions& first = rack.Pos(1);
    EXPECT_EQ(first.Status, QStringLiteral("DONE"));
    EXPECT_EQ(first.Init_Status, QStringLiteral("DONE"));
    EXPECT_EQ(first.Rec->Status, QStringLiteral("DONE"));
    EXPECT_TRUE(first.doPicture);
    EXPECT_FALSE(rack.Pos(2).doPicture);
    EXPECT_FALSE(rack.Pos(3).doPicture);
    EXPECT_FALSE(rack.Pos(4).doPicture);
    EXPECT_EQ(first.Priority, QStringLiteral("NORMAL"));
    EXPECT_EQ(first.TargetWeight, QStringLiteral("12.5"));
    EXPECT_EQ(first.Component_Code, QStringLiteral("GEARBOX"));
    EXPECT_EQ(first.Sample_Desc, QStringLiteral("00000001"));
    EXPECT_EQ(first.KV40C_Actual, Value(46.2));
    EXPECT_EQ(first.KV40C_Fluid, Value(QStringLiteral("68")));
    EXPECT_EQ(first.Rec->Lab_Code, QStringLiteral("KESTRA"));
    EXPECT_EQ(first.Rec->Lab_Id, QStringLiteral("555"));
    // Position 5 got no row, so its fluid viscosity is an empty text value.
    EXPECT_EQ(rack.Pos(5).KV40C_Fluid, Value(QString()));
}

// Rack_Date is the oldest received date, and a NULL date is skipped. When no row has a date, the
// load stamps the current wall-clock time, so it must fall between the times read before and after
// the load.
TEST_F(RackFixture, RackDateIsTheOldestReceivedDate) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime yesterday = now.addDays(-1), lastWeek = now.addDays(-7);
    answer({Row{Value(1), QStringLiteral("READY"), Value(0), Value(yesterday)},
            Row{Value(2), QStringLiteral("READY"), Value(0), Value(lastWeek)},
            Row{Value(3), QStringLiteral("READY"), Value(0), Value::null()}});
    rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("PrtCount"));
    EXPECT_EQ(rack.Rack_Date, pcb::conv::wallClock(lastWeek));

    answer({Row{Value(1)}, Row{Value(2)}});
    const QDateTime before = pcb::conv::wallClock(QDateTime::currentDateTime());
    rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("PrtCount"));
    EXPECT_GE(rack.Rack_Date, before);
    EXPECT_LE(rack.Rack_Date, pcb::conv::wallClock(QDateTime::currentDateTime()));
}

// A NULL STATUS in the first row aborts the whole load. There is exactly one alert naming both the
// rack and the column, no position is filled, and the invariants still hold.
TEST_F(RackFixture, UnreadableFirstRowStopsTheLoadWithOneAlert) {
    Row bad{Value(1)};
    bad.status = QString();  // NULL STATUS
    answer({bad, Row{Value(2)}, Row{Value(3)}});
    rack.Rack_Load(QStringLiteral("R7"), QStringLiteral("PrtCount"));
    ASSERT_EQ(lims.alerts.size(), 1);
    EXPECT_TRUE(lims.alerts[0].contains(QStringLiteral("R7")));
    EXPECT_TRUE(lims.alerts[0].contains(QStringLiteral("STATUS")));
    EXPECT_TRUE(filled().empty());
    expectInvariants();
}

// A bad later row is skipped without an alert, and the rows after it keep their own positions. Row
// 3 stays at 0-based slot 2 with Sample_Desc "00000003" and does not move up into the gap.
TEST_F(RackFixture, UnreadableLaterRowKeepsTheNumbering) {
    struct Case {
        const char* name;
        Row bad;
    };
    Row nullPriority{Value(2)};
    nullPriority.priority = Value::null();
    Row textPicture{Value(2)};
    textPicture.dopicture = Value(QStringLiteral("yes"));
    Row nullPosition{Value::null()};
    const Case cases[] = {{"NULL priority", nullPriority},
                          {"DOPICTURE not a number", textPicture},
                          {"NULL position", nullPosition}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer({Row{Value(1)}, c.bad, Row{Value(3)}, Row{Value(4)}});
        rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("PrtCount"));
        EXPECT_EQ(filled(), (std::vector<int>{0, 2, 3}));
        EXPECT_EQ(rack.Pos(3).Sample_Desc, QStringLiteral("00000003"));
        expectInvariants();
    }
    EXPECT_TRUE(lims.alerts.isEmpty());
}

// A failed statement still leaves 20 empty positions and clears the header. Setting Rack_Status to
// "old" first shows that the field is reset, not merely left as it was.
TEST_F(RackFixture, FailedStatementGivesAnEmptyRack) {
    lims.driver.script(FakeAnswer::error());
    rack.Rack_Status = QStringLiteral("old");
    rack.Rack_Load(QStringLiteral("R1"), QStringLiteral("PrtCount"));
    EXPECT_EQ(rack.Pos.count(), 20);
    EXPECT_TRUE(rack.Rack_id.isEmpty());
    EXPECT_TRUE(rack.Rack_Status.isEmpty());
    expectInvariants();
}

}  // namespace
