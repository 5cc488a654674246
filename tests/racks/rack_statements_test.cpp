// The rack's LIMS statements byte for byte, acquisition and release, the sample's rack, and
// the software settings.
#include <gtest/gtest.h>

#include "racks/rack.h"
#include "station/employee.h"
#include "support/fake_lims.h"

using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {

// The employee's number and station fill @emp_num and @station in the acquisition statements.
// last() is the most recent statement text, which the tests compare whole, spacing included.
struct RackStatements : ::testing::Test {
    FakeLims lims;
    pcb::Rack& rack = lims.app.currentRack();
    pcb::Employee& employee = lims.app.currentEmployee();
    void SetUp() override {
        employee.Station = QStringLiteral("PARTICLE COUNT BATCH");
        employee.Emp_Num = 417;
    }
    QString last() const { return lims.driver.statements.last(); }
};

// The station chooses the trailing parameters: the weight pair for PARTICLE COUNT BATCH and SCALE,
// @spat = -1 for SPAT, @visual = -1 for VISUAL, and none for BATCH. An empty priority becomes null
// and a padded one is trimmed, while an empty test group drops @test_group entirely.
TEST_F(RackStatements, OutstandingRacksForEveryStation) {
    struct Case {
        const char* station;
        const char* testGroup;
        const char* priority;
        const char* expected;
    };
    const Case cases[] = {
        {"PARTICLE COUNT BATCH", "PrtCount", "",
         "labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @test_group = 'PrtCount' , "
         "@priority = null, @weight_required = 1, @isWeighed = 0 "},
        {"SCALE", "PrtCount", " RUSH ",
         "labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @test_group = 'PrtCount' , "
         "@priority = 'RUSH', @weight_required = 1, @isWeighed = 0 "},
        {"SPAT", "PrtCount", "",
         "labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @test_group = 'PrtCount' , "
         "@priority = null, @spat = -1, @visual = null "},
        {"VISUAL", "", "URGENT",
         "labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @priority = 'URGENT', "
         "@spat = null, @visual = -1 "},
        {"BATCH", "PrtCount", "CRITICAL",
         "labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @test_group = 'PrtCount' , "
         "@priority = 'CRITICAL'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        employee.Station = QString::fromUtf8(c.station);
        rack.Get_Samples(QString::fromUtf8(c.testGroup), QString::fromUtf8(c.priority));
        EXPECT_EQ(last(), QString::fromUtf8(c.expected));
    }
}

// The lab code is trimmed. At SCALE the priority call takes seven arguments, with null for the
// missing test group. Passing true to Rack_Outstanding_Tests appends the isWeighed filter.
TEST_F(RackStatements, PrioritiesAndCounts) {
    rack.Get_Rack_Priority(QStringLiteral(" KESTRA "), QStringLiteral("PrtCount"));
    EXPECT_EQ(last(),
              QStringLiteral("labrack.dbo.get_rack_priority 'KESTRA' , 'PrtCount' , 0, 0, 0"));
    employee.Station = QStringLiteral("SCALE");
    rack.Get_Rack_Priority(QStringLiteral("KESTRA"), QString());
    EXPECT_EQ(last(),
              QStringLiteral("labrack.dbo.get_rack_priority 'KESTRA' , null, 0, 0, 1, 0 , 0"));

    rack.Rack_Outstanding_Tests(false);
    EXPECT_EQ(last(),
              QStringLiteral("select * from labrack.dbo.TBL_TestGroup_Count('KESTRA',null) "));
    rack.Rack_Outstanding_Tests(true);
    EXPECT_EQ(last(), QStringLiteral("select * from labrack.dbo.TBL_TestGroup_Count('KESTRA',null) "
                                     "where isWeighed = 1 "));
}

// ERROR 0 means granted: the call returns true, the holder becomes this employee at this station,
// and MESSAGE goes to Rack_Status. A nonzero ERROR returns false and stores the LIMS's holder,
// trimmed. A NULL message empties the status.
TEST_F(RackStatements, AcquireAndRelease) {
    rack.Rack_id = QStringLiteral("88");
    lims.driver.script(FakeAnswer::rows({"ERROR", "MESSAGE"},
                                        {{Value(0), Value(QStringLiteral("Rack acquired"))}}));
    EXPECT_TRUE(rack.Rack_Status_Update(Value(QStringLiteral("GET"))));
    EXPECT_EQ(last(),
              QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 88, @emp_num = 417, "
                             "@station = 'PARTICLE COUNT BATCH', @action = 'GET'"));
    EXPECT_EQ(rack.Curr_User, Value(417));
    EXPECT_EQ(rack.Curr_Station, QStringLiteral("PARTICLE COUNT BATCH"));
    EXPECT_EQ(rack.Rack_Status, QStringLiteral("Rack acquired"));

    // Held elsewhere: who holds it and the LIMS's word stay on the rack.
    lims.driver.script(FakeAnswer::rows({"ERROR", "CURR_USER", "CURR_STATION", "MESSAGE"},
                                        {{Value(1), Value(1234), Value(QStringLiteral("SPAT  ")),
                                          Value(QStringLiteral("Rack in use by 1234 at SPAT"))}}));
    EXPECT_FALSE(rack.Rack_Status_Update(Value(QStringLiteral("GET"))));
    EXPECT_EQ(rack.Curr_User, Value(1234));
    EXPECT_EQ(rack.Curr_Station, QStringLiteral("SPAT"));
    EXPECT_EQ(rack.Rack_Status, QStringLiteral("Rack in use by 1234 at SPAT"));

    lims.driver.script(FakeAnswer::rows({"ERROR", "MESSAGE"}, {{Value(0), Value::null()}}));
    EXPECT_TRUE(rack.Rack_Status_Update(Value(QStringLiteral("PUT"))));
    EXPECT_TRUE(last().endsWith(QStringLiteral("@action = 'PUT'")));
    EXPECT_TRUE(rack.Rack_Status.isEmpty());

    // No row: false, nothing changes.
    rack.Rack_Status = QStringLiteral("kept");
    EXPECT_FALSE(rack.Rack_Status_Update(Value(QStringLiteral("GET"))));
    EXPECT_EQ(rack.Rack_Status, QStringLiteral("kept"));
}

// The LIMS lets only the holder release a rack: the release goes under the number the rack
// was granted to, whoever is logged in by then, until the rack is released or refused.
TEST_F(RackStatements, ReleaseUnderTheNumberTheRackWasAcquiredWith) {
    rack.Rack_id = QStringLiteral("88");
    // A granted answer needs only ERROR 0.
    const auto granted = [] { return FakeAnswer::rows({"ERROR"}, {{Value(0)}}); };
    const auto release = [](int emp) {
        return QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 88, @emp_num = ") +
               QString::number(emp) +
               QStringLiteral(", @station = 'PARTICLE COUNT BATCH', @action = 'PUT'");
    };
    lims.driver.script(granted());
    ASSERT_TRUE(rack.Rack_Status_Update(Value(QStringLiteral("GET"))));
    EXPECT_EQ(rack.Acquired_By, std::optional<std::int16_t>(417));

    // Another technician, then nobody: the release still goes under 417; one the LIMS did not
    // answer keeps the hold.
    for (const std::int16_t now : {std::int16_t(418), std::int16_t(-1)}) {
        employee.Emp_Num = now;
        EXPECT_FALSE(rack.Rack_Status_Update(Value(QStringLiteral("PUT"))));
        EXPECT_EQ(last(), release(417));
        EXPECT_EQ(rack.Acquired_By, std::optional<std::int16_t>(417));
    }
    // A granted release clears Acquired_By and records 417 as the current user.
    lims.driver.script(granted());
    EXPECT_TRUE(rack.Rack_Status_Update(Value(QStringLiteral("PUT"))));
    EXPECT_EQ(last(), release(417));
    EXPECT_EQ(rack.Curr_User, Value(417));
    EXPECT_FALSE(rack.Acquired_By);
    // Released: a further release is the logged-in technician's.
    lims.driver.script(FakeAnswer::rows({"ERROR"}, {{Value(2)}}));
    rack.Rack_Status_Update(Value(QStringLiteral("PUT")));
    EXPECT_EQ(last(), release(-1));

    // A refusal, and loading another rack, end the hold.
    employee.Emp_Num = 418;
    lims.driver.script(granted());
    rack.Rack_Status_Update(Value(QStringLiteral("GET")));
    // A refused release (ERROR 2) ends the hold even though it returns false. Loading another rack
    // below ends a hold as well.
    lims.driver.script(FakeAnswer::rows({"ERROR", "CURR_USER"}, {{Value(2), Value(1234)}}));
    EXPECT_FALSE(rack.Rack_Status_Update(Value(QStringLiteral("PUT"))));
    EXPECT_FALSE(rack.Acquired_By);
    lims.driver.script(granted());
    rack.Rack_Status_Update(Value(QStringLiteral("GET")));
    ASSERT_TRUE(rack.Acquired_By);
    lims.driver.script(FakeAnswer::rows({"RACK_ID", "POSITION"}, {{Value(89), Value(1)}}));
    rack.Rack_Load(QStringLiteral("R89"), QStringLiteral("PrtCount"));
    EXPECT_FALSE(rack.Acquired_By);
}

// Only the exact text "GET" or "PUT" is accepted, so lowercase, other words, NULL and a default
// Value are all refused. A non-numeric Rack_id is refused too. The execution count staying at 0
// shows that none of these reaches the driver.
TEST_F(RackStatements, AcquisitionRefusedWithoutAStatement) {
    rack.Rack_id = QStringLiteral("88");
    for (const Value& action :
         {Value(QStringLiteral("get")), Value(QStringLiteral("TAKE")), Value::null(), Value()})
        EXPECT_FALSE(rack.Rack_Status_Update(action));
    // A rack identifier that is not a number never reaches the statement.
    rack.Rack_id = QStringLiteral("88; drop table racks");
    EXPECT_FALSE(rack.Rack_Status_Update(Value(QStringLiteral("GET"))));
    EXPECT_EQ(lims.driver.executions, 0);
}

// The lab number and the returned RACK_DESC are both trimmed. When there is no row or the
// statement fails, the current Rack_Desc "R1" is returned instead.
TEST_F(RackStatements, SampleFound) {
    rack.Rack_Desc = QStringLiteral("R1");
    lims.driver.script(FakeAnswer::rows({"RACK_DESC"}, {{Value(QStringLiteral(" R9 "))}}));
    EXPECT_EQ(
        rack.Sample_Found(Value(QStringLiteral(" 00012345 ")), Value(QStringLiteral("PrtCount"))),
        QStringLiteral("R9"));
    EXPECT_EQ(last(),
              QStringLiteral("exec labrack.dbo.Get_RackSample  @lab_number = '00012345', "
                             "@lab_code = 'KESTRA', @lab_id = null, @test_group = 'PrtCount', "
                             "@weight_required = 0, @showWeighed = 0, @status = 'READY', "
                             "@test = 'n' "));
    lims.driver.script(FakeAnswer::rows({"RACK_DESC"}));
    EXPECT_EQ(rack.Sample_Found(Value(QStringLiteral("1")), Value(QStringLiteral("PrtCount"))),
              QStringLiteral("R1"));
    lims.driver.script(FakeAnswer::error());
    EXPECT_EQ(rack.Sample_Found(Value(QStringLiteral("1")), Value(QStringLiteral("PrtCount"))),
              QStringLiteral("R1"));
    EXPECT_TRUE(rack.isRackLoggedOut(false));
}

// The null-named setting is dropped. The second "A" (software 2) is skipped and listed in
// skippedSettings, and the first value "x" is kept. TYPE 3 is stored as the text "3", and a NULL
// VALUE becomes empty text.
TEST_F(RackStatements, Settings) {
    const auto columns =
        QStringList{QStringLiteral("SOFTWARE_ID"), QStringLiteral("SETTING"),
                    QStringLiteral("VALUE"), QStringLiteral("DESCRIPTION"), QStringLiteral("TYPE")};
    lims.driver.script(FakeAnswer::rows(
        columns,
        {{Value(1), Value(QStringLiteral("A")), Value(QStringLiteral("x")), Value::null(),
          Value(3)},
         {Value(1), Value(QStringLiteral("B")), Value::null(), Value(QStringLiteral("b")),
          Value::null()},
         {Value(1), Value::null(), Value(QStringLiteral("z")), Value::null(), Value::null()},
         {Value(2), Value(QStringLiteral("A")), Value(QStringLiteral("other")), Value::null(),
          Value::null()}}));
    rack.Load_settings();
    EXPECT_EQ(last(), QStringLiteral(
                          "SELECT * FROM   labrack.dbo.Lab_Software_Settings (nolock) ORDER BY     "
                          "software_id, Setting"));
    ASSERT_EQ(rack.Settings.count(), 2);
    EXPECT_EQ(rack.Settings(QStringLiteral("A"))->Value, Value(QStringLiteral("x")));
    EXPECT_EQ(rack.Settings(QStringLiteral("A"))->Type_, QStringLiteral("3"));
    EXPECT_EQ(rack.Settings(QStringLiteral("B"))->Value, Value(QString()));
    EXPECT_EQ(rack.Settings(QStringLiteral("B"))->Description, QStringLiteral("b"));
    EXPECT_EQ(rack.skippedSettings, QStringList{QStringLiteral("A")});

    // With no softWare_Name set, Get_SoftwareId sends no statement and leaves the id null. Once a
    // name is set, it takes SOFTWARE_ID from the answer's row, here 7.
    const int before = lims.driver.executions;
    rack.Get_SoftwareId();
    EXPECT_TRUE(rack.softWare_id.isNull());
    EXPECT_EQ(lims.driver.executions, before);
    rack.softWare_Name = QStringLiteral("pcbench");
    lims.driver.script(FakeAnswer::rows(
        columns, {{Value(7), Value(QStringLiteral("A")), Value(), Value(), Value()}}));
    rack.Get_SoftwareId();
    EXPECT_EQ(rack.softWare_id, Value(7));
}

}  // namespace
