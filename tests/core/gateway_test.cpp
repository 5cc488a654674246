#include "data/gateway.h"

#include <gtest/gtest.h>

#include "core/fake_driver.h"

using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {

const QString kStatement =
    QStringLiteral("exec labrack.dbo.outstanding_racks @testgroup = 'PrtCount'");

TEST(Gateway, ReturnsRowsWithoutAlertOnAFreshConnection) {
    FakeLims lims;
    lims.driver.script(FakeAnswer::rows(
        {"Rack_Desc", "N"}, {{QStringLiteral("R1"), 3}, {QStringLiteral("R2"), Value::null()}}));
    pcb::ResultSet rs = lims.gateway.Run_SQL(kStatement, true);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(QStringLiteral("RACK_DESC")).toText(), QStringLiteral("R1"));
    EXPECT_EQ(rs.field(QStringLiteral("rack_desc")).toText(), QStringLiteral("R1"));
    rs.moveNext();
    EXPECT_TRUE(rs.field(QStringLiteral("N")).isNull());
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    rs.moveFirst();
    EXPECT_EQ(rs.field(QStringLiteral("N")).toInt16(), 3);
    EXPECT_TRUE(lims.alerts.isEmpty());
    EXPECT_EQ(lims.driver.statements, QStringList{kStatement});
    EXPECT_EQ(lims.driver.lastQueryTimeout, 20);
    EXPECT_EQ(lims.driver.lastLoginTimeout, 300);
    EXPECT_EQ(lims.driver.liveConnections, 0);  // nothing is held open after the call
}

// Timeout retries: each execution on a new connection, five at most per top-level call.
TEST(Gateway, TimeoutRetries) {
    struct Case {
        const char* name;
        int timeouts;        // scripted timeouts before a success
        int wantExecutions;  // of the first call
        bool wantRows;
    };
    const Case cases[] = {
        {"once then ok", 1, 2, true},
        {"four then ok", 4, 5, true},
        {"always", 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLims lims;
        for (int i = 0; i < c.timeouts; ++i) lims.driver.script(FakeAnswer::timeout());
        lims.driver.script(FakeAnswer::rows({"X"}, {{7}}));
        pcb::ResultSet rs = lims.gateway.Run_SQL(kStatement, true);
        EXPECT_EQ(lims.driver.executions, c.wantExecutions);
        EXPECT_EQ(lims.driver.opens, c.wantExecutions);
        EXPECT_EQ(rs.eof(), !c.wantRows);
        if (!c.wantRows) {
            EXPECT_FALSE(rs.isOpen());
        }
        EXPECT_TRUE(lims.alerts.isEmpty());
        for (const QString& s : lims.driver.statements) EXPECT_EQ(s, kStatement);
    }
}

TEST(Gateway, NextCallAgainAllowsFiveExecutions) {
    FakeLims lims;
    lims.driver.script(FakeAnswer::timeout()).script(FakeAnswer::rows({"X"}, {{1}}));
    EXPECT_FALSE(lims.gateway.Run_SQL(kStatement, true).eof());
    EXPECT_EQ(lims.driver.executions, 2);
    lims.driver.setDefault(FakeAnswer::timeout());
    EXPECT_TRUE(lims.gateway.Run_SQL(kStatement, true).eof());
    EXPECT_EQ(lims.driver.executions, 2 + 5);
}

TEST(Gateway, OtherErrorsRunOnceWithoutAlert) {
    const FakeAnswer errors[] = {
        FakeAnswer::error("42000", 102, "[FreeTDS][SQL Server]Incorrect syntax near 'x'."),
        FakeAnswer::error("42S02", 208, "[FreeTDS][SQL Server]Invalid object name 'nope'."),
        FakeAnswer::error("08S01", 20017, "[FreeTDS][SQL Server]Unexpected EOF from the server"),
        FakeAnswer::error("HY008", 0, "[FreeTDS][SQL Server]Operation canceled"),
    };
    for (const FakeAnswer& e : errors) {
        SCOPED_TRACE(e.diags.front().sqlState.toStdString());
        FakeLims lims;
        lims.driver.script(e);
        pcb::ResultSet rs = lims.gateway.Run_SQL(kStatement, true);
        EXPECT_EQ(lims.driver.executions, 1);
        EXPECT_TRUE(rs.eof());
        EXPECT_FALSE(rs.isOpen());
        EXPECT_EQ(rs.columnCount(), 0);
        EXPECT_TRUE(lims.alerts.isEmpty());
    }
}

TEST(Gateway, ProviderMessagesAfterSuccess) {
    FakeLims lims;
    const auto answer = [] {
        return FakeAnswer::rows({"ERROR"}, {{0}})
            .withMessage(50001, QStringLiteral("[FreeTDS][SQL Server]First"))
            .withMessage(0, QStringLiteral("not a message"))
            .withMessage(-2147217871, QStringLiteral("Second"));
    };
    lims.driver.script(answer());
    pcb::ResultSet rs = lims.gateway.Run_SQL(kStatement, true);
    EXPECT_EQ(rs.field(QStringLiteral("ERROR")).toInt16(), 0);  // the result still comes back
    ASSERT_EQ(lims.alerts.size(), 1);
    EXPECT_EQ(lims.alerts.front(),
              QStringLiteral("Error[50001]\r\n\r\n[FreeTDS][SQL Server]First\r\n\r\n\r\n"
                             "Error[-2147217871]\r\n\r\nSecond\r\n\r\n\r\n"));

    lims.alerts.clear();
    lims.driver.script(answer());
    lims.gateway.Run_SQL(kStatement, false);
    EXPECT_TRUE(lims.alerts.isEmpty());

    // Only number-0 messages: nothing counted, nothing shown.
    lims.driver.script(FakeAnswer::rows({"X"}).withMessage(0, QStringLiteral("Changed context")));
    lims.gateway.Run_SQL(kStatement, true);
    EXPECT_TRUE(lims.alerts.isEmpty());
    int count = -1;
    pcb::Gateway::messagesText({{QStringLiteral("01000"), 0, QStringLiteral("x")}}, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pcb::Gateway::Report_DB_Errors(answer().diags, false, nullptr), 2);
}

TEST(Gateway, WithoutAConnectionStringNoLoginIsInventedAndNoOutageAlertShown) {
    // No LIMS login configured (the start-up said so): no built-in login is tried, and the
    // failed open is not told again as an outage.
    FakeLims lims;
    lims.app.ConnectionString.clear();
    lims.driver.setUnreachable(true,
                               FakeAnswer::openFailure("Data source name not found", "IM002"));
    EXPECT_TRUE(lims.gateway.Run_SQL(kStatement, true).eof());
    EXPECT_EQ(lims.driver.connectionStrings, QStringList{QString()});
    EXPECT_TRUE(lims.app.ConnectionString.isEmpty());
    EXPECT_TRUE(lims.alerts.isEmpty());
}

TEST(Gateway, UnreachableLimsAlertsOncePerOutage) {
    FakeLims lims;
    lims.app.ConnectionString =
        QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cr3t;QuotedID=No");
    lims.driver.setUnreachable(
        true,
        FakeAnswer::openFailure("[FreeTDS][SQL Server]Login failed for user 'labclient' (s3cr3t)",
                                "28000", 18456));

    pcb::ResultSet rs = lims.gateway.Run_SQL(kStatement, true);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(lims.driver.executions, 0);
    ASSERT_EQ(lims.alerts.size(), 1);
    EXPECT_TRUE(lims.alerts.front().contains(QStringLiteral("LIMSLINK_ODBC")));
    EXPECT_TRUE(lims.alerts.front().contains(QStringLiteral("Login failed")));
    EXPECT_FALSE(lims.alerts.front().contains(QStringLiteral("s3cr3t")));

    // Still down: no second alert, nor from a silent caller.
    lims.gateway.Run_SQL(kStatement, true);
    lims.gateway.Run_SQL(kStatement, false);
    EXPECT_EQ(lims.alerts.size(), 1);
    EXPECT_EQ(lims.driver.opens, 3);  // every call tries again, once

    // Back, then down again: a new outage, a new alert.
    lims.driver.setUnreachable(false);
    EXPECT_TRUE(lims.gateway.Run_SQL(kStatement, true).isOpen());
    lims.driver.setUnreachable(true);
    lims.gateway.Run_SQL(kStatement, true);
    EXPECT_EQ(lims.alerts.size(), 2);
}

TEST(Gateway, SilentCallerDoesNotUseUpTheOutageAlert) {
    FakeLims lims;
    lims.driver.setUnreachable(true);
    lims.gateway.Run_SQL(kStatement, false);
    EXPECT_TRUE(lims.alerts.isEmpty());
    lims.gateway.Run_SQL(kStatement, true);
    EXPECT_EQ(lims.alerts.size(), 1);
}

TEST(Gateway, DataSourceName) {
    EXPECT_EQ(pcb::Gateway::dataSourceName(
                  QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=x;QuotedID=No")),
              QStringLiteral("LIMSLINK_ODBC"));
    EXPECT_EQ(
        pcb::Gateway::dataSourceName(QStringLiteral("DRIVER=FreeTDS;Server = 10.0.0.5;PWD=x")),
        QStringLiteral("10.0.0.5"));
}

}  // namespace
