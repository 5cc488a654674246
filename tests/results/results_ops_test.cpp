// The particle-count result record and its LIMS operations.
#include <gtest/gtest.h>
#include <QLocale>

#include "results/prtcount.h"
#include "results/result_ops.h"
#include "station/employee.h"
#include "support/fake_lims.h"

using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {

// Fixture: a fake LIMS and one PrtCount record built on its application object. SetUp makes the
// current employee number 57, with a full name padded by spaces that the redo statement later
// shows trimmed inside parentheses.
struct Results : ::testing::Test {
    FakeLims lims;
    pcb::PrtCount rec{lims.app};
    void SetUp() override {
        lims.app.currentEmployee().Emp_Num = 57;
        lims.app.currentEmployee().Full_name = Value(QStringLiteral(" Ann Lee "));
    }
    // save sends one Save_Results for employee 57 with fixed volume and counts. The default lab
    // number carries spaces on both sides, and the expected statement shows it trimmed to
    // '0012345'.
    void save(const QString& labNumber = QStringLiteral(" 0012345 ")) {
        rec.Save_Results(labNumber, 57, Value(10), Value(1200), Value(340), Value(55), Value(20),
                         Value(4), Value(1), Value(0));
    }
    // row builds a scripted one-row answer with the five columns a save reads back. Only STATUS
    // varies, so each case differs in the status text alone.
    static FakeAnswer row(const char* status) {
        return FakeAnswer::rows({"STATUS", "LAB_ID", "LAB_CODE", "RUN_NO", "OUTSTANDING_COUNT"},
                                {{Value(QString::fromUtf8(status)), Value(9876),
                                  Value(QStringLiteral("KESTRA")), Value(2), Value(3)}});
    }
};

// A new record starts with empty texts, run number 0 and an empty outstanding count, and both
// isEmpty and saveOk are false. The loop then checks that OutStanding_Count holds whatever Value
// it is given: a number, a text, null and an object holding a shared pointer.
TEST(ResultRecord, NewRecordAndOutstandingCount) {
    FakeLims lims;
    pcb::PrtCount rec(lims.app);
    EXPECT_TRUE(rec.Lab_Id.isEmpty() && rec.Lab_Code.isEmpty() && rec.Status.isEmpty() &&
                rec.Priority.isEmpty());
    EXPECT_FALSE(rec.isEmpty);
    EXPECT_FALSE(rec.saveOk);
    EXPECT_EQ(rec.Run_No, 0);
    EXPECT_TRUE(rec.OutStanding_Count.isEmpty());
    auto object = std::make_shared<int>(5);
    for (const Value& v :
         {Value(3), Value(QStringLiteral("three")), Value::null(), Value::object(object)}) {
        rec.OutStanding_Count = v;
        EXPECT_EQ(rec.OutStanding_Count, v);
    }
}

// The exact save statement: volume and counts as quoted literals, factorVolume and empnum
// unquoted, test 'N' and a trailing space. Exactly one statement reaches the driver.
TEST_F(Results, SaveStatementIsExact) {
    save();
    ASSERT_EQ(lims.driver.statements.size(), 1);
    EXPECT_EQ(
        lims.driver.statements[0],
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '0012345', @instrumentid = 'PC002', "
                       "@filename = 'USER_INTERFACE', @labcode = 'KESTRA', @method = 'ISO4406', "
                       "@sampleVolume = '10', @factorVolume = 1, @pc2m = '1200', @pc5m = '340', "
                       "@pc15m = '55', @pc25m = '20', @pc50m = '4', @pc100m = '1', @pc200m = '0', "
                       "@empnum = 57, @test = 'N' "));
}

// With German as the default locale, decimals still use a point (2.5, 0.25). A null Value gives an
// empty literal, a default Value gives '0', a padded text count is trimmed to '12', and a negative
// employee number goes in unchanged. The locale is restored right after the call, so no later test
// runs under German.
TEST_F(Results, NumberTextsWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    rec.Save_Results(QStringLiteral("1"), -3, Value(2.5), Value::null(), Value(), Value(-7),
                     Value(QStringLiteral(" 12 ")), Value(0.25), Value(1), Value(1));
    QLocale::setDefault(before);
    const QString s = lims.driver.statements.last();
    EXPECT_TRUE(s.contains(QStringLiteral("@sampleVolume = '2.5', ")));
    EXPECT_TRUE(s.contains(QStringLiteral("@pc2m = '', ")));
    EXPECT_TRUE(s.contains(QStringLiteral("@pc5m = '0', ")));
    EXPECT_TRUE(s.contains(QStringLiteral("@pc15m = '-7', ")));
    EXPECT_TRUE(s.contains(QStringLiteral("@pc25m = '12', ")));
    EXPECT_TRUE(s.contains(QStringLiteral("@pc50m = '0.25', ")));
    EXPECT_TRUE(s.contains(QStringLiteral("@empnum = -3, ")));
}

// Three answers in turn. Status " PENDING " counts as success: Status becomes DONE, and lab id,
// run number and outstanding count come from the row. Lowercase "done" is no success, and its
// status is kept as given. A driver error clears saveOk that was set true, and leaves Status,
// Lab_Id and the earlier outstanding count as they were.
TEST_F(Results, SaveOutcomes) {
    lims.driver.script(row("  PENDING "));
    save();
    EXPECT_TRUE(rec.saveOk);
    EXPECT_EQ(rec.Status, QStringLiteral("DONE"));
    EXPECT_EQ(rec.Lab_Id, QStringLiteral("9876"));
    EXPECT_EQ(rec.Run_No, 2);
    EXPECT_EQ(rec.OutStanding_Count, Value(3));

    lims.driver.script(row("done"));
    save();
    EXPECT_FALSE(rec.saveOk);
    EXPECT_EQ(rec.Status, QStringLiteral("done"));
    EXPECT_EQ(rec.Lab_Code, QStringLiteral("KESTRA"));

    rec.Status = QStringLiteral("READY");
    rec.Lab_Id = QStringLiteral("1");
    rec.saveOk = true;
    lims.driver.script(FakeAnswer::error());
    save();
    EXPECT_FALSE(rec.saveOk);
    EXPECT_EQ(rec.Status, QStringLiteral("READY"));
    EXPECT_EQ(rec.Lab_Id, QStringLiteral("1"));
    EXPECT_EQ(rec.OutStanding_Count, Value(3));
}

// Redo_Sample succeeds only when STATUS trims to uppercase READY, so lowercase "ready" and an
// answer with no row both give false. Unlike the save, the redo statement keeps the lab number
// with its spaces.
TEST_F(Results, RedoAndRemove) {
    lims.driver.script(FakeAnswer::rows({"STATUS"}, {{Value(QStringLiteral(" READY "))}}));
    EXPECT_TRUE(rec.Redo_Sample(QStringLiteral(" 0012345 ")));
    EXPECT_EQ(
        lims.driver.statements.last(),
        QStringLiteral(
            "exec Lab.dbo.labtrack_inserttest  @labnumber = ' 0012345 ', @labcode = 'KESTRA', "
            "@testgrp = 'PrtCount', @class = 'REDO', @comments = 'Test inserted by technician "
            "(Ann Lee)',@return_status = 'Y'"));
    lims.driver.script(FakeAnswer::rows({"STATUS"}, {{Value(QStringLiteral("ready"))}}));
    EXPECT_FALSE(rec.Redo_Sample(QStringLiteral("1")));
    EXPECT_FALSE(rec.Redo_Sample(QStringLiteral("1")));  // no row

    // Remove_Sample accepts a LAB_STATUS of "DONE " despite the trailing space. The next call has
    // nothing scripted, and it returns false.
    lims.driver.script(FakeAnswer::rows({"LAB_STATUS"}, {{Value(QStringLiteral("DONE "))}}));
    EXPECT_TRUE(rec.Remove_Sample(QStringLiteral(" 0012345 "), QStringLiteral("CANCEL")));
    EXPECT_EQ(
        lims.driver.statements.last(),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = ' 0012345 ', @empnum = 57, "
                       "@labcode = 'KESTRA', @testgrp = 'PrtCount', @testaction = 'CANCEL' "));
    EXPECT_FALSE(rec.Remove_Sample(QStringLiteral("1"), QStringLiteral("CANCEL")));

    // Apostrophes stay inside their literal.
    rec.Remove_Sample(QStringLiteral("1'2"), QStringLiteral("X'; drop"));
    EXPECT_TRUE(lims.driver.statements.last().contains(QStringLiteral("@labnumber = '1''2'")));
    EXPECT_TRUE(
        lims.driver.statements.last().contains(QStringLiteral("@testaction = 'X''; drop' ")));
}

// In debug mode the driver executes nothing, yet save, redo and remove all report success. The
// save fills Status and Lab_Code as though the LIMS had answered DONE.
TEST_F(Results, DebugModeSendsNothing) {
    lims.app.DebugMode = true;
    save();
    EXPECT_TRUE(rec.saveOk);
    EXPECT_EQ(rec.Status, QStringLiteral("DONE"));
    EXPECT_EQ(rec.Lab_Code, QStringLiteral("KESTRA"));
    EXPECT_TRUE(rec.Redo_Sample(QStringLiteral("1")));
    EXPECT_TRUE(rec.Remove_Sample(QStringLiteral("1"), QStringLiteral("CANCEL")));
    EXPECT_EQ(lims.driver.executions, 0);
}

// The history call trims the lab number before quoting it and hands back the driver's rows. A
// blank lab number gives a result set already at its end.
TEST_F(Results, History) {
    lims.driver.script(
        FakeAnswer::rows({"LAB_NUMBER", "PC2"}, {{Value(QStringLiteral("0012345")), Value(1200)}}));
    pcb::ResultSet rs = rec.Get_PC_History(QStringLiteral(" 0012345 "));
    EXPECT_EQ(lims.driver.statements.last(),
              QStringLiteral(
                  "exec labrack.dbo.get_PC_History @labCode = 'KESTRA', @labNumber = '0012345'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(QStringLiteral("PC2")), Value(1200));
    EXPECT_TRUE(rec.Get_PC_History(QStringLiteral("  ")).eof());
}

}  // namespace
