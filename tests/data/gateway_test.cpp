#include "data/gateway.h"

#include <gtest/gtest.h>

#include <thread>

#include "data/db_workers.h"
#include "support/fake_lims.h"
#include "support/marking_translator.h"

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

// The gateway's own words in its alerts are shown in the station's language and logged in
// English; the LIMS's and the driver's words are theirs in both.
TEST(Gateway, AlertsAreShownTranslatedAndLoggedInEnglish) {
    testsupport::MarkingTranslator translated;
    const auto m = &testsupport::MarkingTranslator::marked;
    FakeLims lims;
    std::vector<std::pair<QString, QString>> said;  // shown, logged
    lims.gateway.setTranslatedAlert(
        [&said](const QString& shown, const QString& logged) { said.emplace_back(shown, logged); });

    lims.driver.script(FakeAnswer::rows({"X"}).withMessage(50001, QStringLiteral("Rack held")));
    lims.gateway.Run_SQL(kStatement, true);
    lims.driver.setUnreachable(true, FakeAnswer::openFailure("Connection refused", "08001"));
    lims.gateway.Run_SQL(kStatement, true);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].first, m(QStringLiteral("Error[%1]")).arg(50001) +
                                 QStringLiteral("\r\n\r\nRack held\r\n\r\n\r\n"));
    EXPECT_EQ(said[0].second, QStringLiteral("Error[50001]\r\n\r\nRack held\r\n\r\n\r\n"));
    const QString cs = lims.app.ConnectionString;
    const std::vector<pcb::DbDiag> why{
        {QStringLiteral("08001"), 0, QStringLiteral("Connection refused")}};
    EXPECT_EQ(said[1].second, pcb::Gateway::unreachableText(cs, why));
    EXPECT_EQ(said[1].first, pcb::Gateway::unreachableText(cs, why, true));
    EXPECT_TRUE(said[1].first.startsWith(
        m(QStringLiteral("The LIMS database cannot be reached through the data source "
                         "LIMSLINK_ODBC. Nothing was read or saved. Every further action "
                         "tries again."))));
    EXPECT_TRUE(said[1].first.endsWith(QStringLiteral("\r\n\r\nConnection refused")));
    EXPECT_TRUE(lims.alerts.isEmpty());  // the plain alert is not used as well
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

// A password in braces holds ';' and '}': the driver gets the string as written, and no part
// of the password reaches the alert when the driver echoes it.
TEST(Gateway, BracedPasswordReachesTheDriverAsWrittenAndNoAlert) {
    FakeLims lims;
    const QString cs =
        QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD={s3;cr}}3t};QuotedID=No");
    lims.app.ConnectionString = cs;
    lims.driver.setUnreachable(
        true, FakeAnswer::openFailure(
                  "[Driver][SQL Server]Login failed: PWD={s3;cr}}3t} (s3;cr}3t)", "28000", 18456));
    lims.gateway.Run_SQL(kStatement, true);
    EXPECT_EQ(lims.driver.connectionStrings, QStringList{cs});
    ASSERT_EQ(lims.alerts.size(), 1);
    EXPECT_TRUE(lims.alerts.front().contains(QStringLiteral("Login failed: PWD=***** (*****)")))
        << lims.alerts.front().toStdString();
    EXPECT_FALSE(lims.alerts.front().contains(QStringLiteral("3t")));
}

TEST(Gateway, DataSourceName) {
    EXPECT_EQ(pcb::Gateway::dataSourceName(
                  QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=x;QuotedID=No")),
              QStringLiteral("LIMSLINK_ODBC"));
    EXPECT_EQ(
        pcb::Gateway::dataSourceName(QStringLiteral("DRIVER=FreeTDS;Server = 10.0.0.5;PWD=x")),
        QStringLiteral("10.0.0.5"));
}

// Every attempt runs whole on a worker thread: the connection is opened, used and closed
// there, never on the caller's thread; one thread serves the statements and their retries.
TEST(Gateway, ConnectionsLiveOnOneWorkerThread) {
    FakeLims lims;
    lims.driver.script(FakeAnswer::timeout()).script(FakeAnswer::rows({"X"}, {{1}}));
    EXPECT_FALSE(lims.gateway.Run_SQL(kStatement, true).eof());
    lims.gateway.Run_SQL(kStatement, true);
    ASSERT_EQ(lims.driver.threads.size(), 3u);
    const std::thread::id worker = lims.driver.threads.front().opened;
    EXPECT_NE(worker, std::this_thread::get_id());
    for (const auto& t : lims.driver.threads) {
        EXPECT_EQ(t.opened, worker);
        EXPECT_EQ(t.executed, worker);
        EXPECT_EQ(t.closed, worker);
    }
    EXPECT_EQ(lims.gateway.attemptsRunning(), 0);
    EXPECT_EQ(lims.driver.liveConnections, 0);
}

// A waiter that gives up as soon as the LIMS holds the attempt (the technician's "Stop
// waiting"), and remembers what it was told.
struct GiveUp : pcb::StatementWaiter {
    explicit GiveUp(std::shared_ptr<testsupport::Gate> g) : gate(std::move(g)) {}
    bool wait(pcb::DbAttempt& attempt, const pcb::WaitInfo& info) override {
        infos.push_back(info);
        if (!gate->waitHeld(++waits)) return attempt.waitFor(std::chrono::seconds(2));
        if (!attempt.abandon()) {
            attempt.wait();
            return true;
        }
        return false;
    }
    void done() override { ++dones; }
    std::shared_ptr<testsupport::Gate> gate;
    std::vector<pcb::WaitInfo> infos;
    int waits = 0;
    int dones = 0;
};

// Stopping the wait: the statement fails as an unreachable LIMS does (empty result, the one
// alert of the outage, naming the data source only); the attempt's late answer is discarded
// and its connection closed; nothing is ever executed on a connection that was still being
// opened, and a running execution is cancelled.
TEST(Gateway, StoppedWaitCountsAsFailedAndLeavesNothingBehind) {
    for (const bool duringOpen : {true, false}) {
        SCOPED_TRACE(duringOpen ? "stopped while connecting" : "stopped while executing");
        FakeLims lims;
        lims.app.ConnectionString =
            QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cr3t;QuotedID=No");
        auto gate = duringOpen ? lims.driver.holdOpens() : lims.driver.holdExecutions();
        lims.driver.setDefault(FakeAnswer::rows({"ERROR"}, {{0}}));
        GiveUp waiter(gate);
        lims.gateway.setWaiter(&waiter);

        pcb::ResultSet rs = lims.gateway.Run_SQL(kStatement, true);
        EXPECT_FALSE(rs.isOpen());
        EXPECT_EQ(waiter.dones, 1);
        ASSERT_EQ(lims.alerts.size(), 1);
        EXPECT_TRUE(lims.alerts.front().contains(QStringLiteral("LIMSLINK_ODBC")));
        EXPECT_TRUE(lims.alerts.front().contains(QStringLiteral("stopped waiting")));
        EXPECT_FALSE(lims.alerts.front().contains(QStringLiteral("s3cr3t")));
        EXPECT_EQ(waiter.infos.front().dataSource, QStringLiteral("LIMSLINK_ODBC"));
        EXPECT_FALSE(waiter.infos.front().outage);

        // Still frozen: the next statement runs on another thread, and is told that the
        // outage is known; stopping it again brings no second alert.
        pcb::ResultSet again = lims.gateway.Run_SQL(kStatement, true);
        EXPECT_FALSE(again.isOpen());
        EXPECT_EQ(lims.alerts.size(), 1);
        ASSERT_EQ(waiter.infos.size(), 2u);
        EXPECT_TRUE(waiter.infos.back().outage);
        if (duringOpen) {
            EXPECT_EQ(lims.gateway.attemptsRunning(), 2);  // both still held by the LIMS
        }

        // The LIMS lets go: the answers that come late are dropped, the connections closed.
        gate->release();
        for (int i = 0; i < 200 && lims.gateway.attemptsRunning() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(lims.gateway.attemptsRunning(), 0);
        EXPECT_EQ(lims.driver.liveConnections, 0);
        EXPECT_EQ(lims.driver.executions, 0);
        EXPECT_EQ(lims.driver.cancels, duringOpen ? 0 : 2);

        // Back to normal: rows again, and a later outage would be told again.
        lims.gateway.setWaiter(nullptr);
        EXPECT_FALSE(lims.gateway.Run_SQL(kStatement, true).eof());
    }
}

// The answer that arrives just before the technician gives up stands.
TEST(Gateway, AnAnsweredAttemptCannotBeAbandoned) {
    testsupport::FakeDriver driver;
    driver.setDefault(FakeAnswer::rows({"X"}, {{1}}));
    pcb::DbWorkers workers(driver);
    auto attempt = workers.start(QStringLiteral("DSN=X"), 300, 20, kStatement);
    attempt->wait();
    EXPECT_FALSE(attempt->abandon());
    EXPECT_FALSE(attempt->abandoned());
    pcb::AttemptOutcome o = attempt->takeOutcome();
    EXPECT_TRUE(o.opened);
    EXPECT_TRUE(o.exec.ok);
    EXPECT_EQ(workers.threads(), 1);
}

// Connection reuse: within the window the statements share one connection (kept open between
// them, closed by the workers once it expires); 0 opens one per statement. A kept connection
// that turns out dead is replaced for a read, which is asked once more; a statement that
// changes data never rides a kept connection (it opens its own, which is kept afterwards).
TEST(Gateway, ConnectionReuse) {
    const QString write = QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 7");
    const auto linkDown = [] {
        return FakeAnswer::error("08S01", 20004,
                                 "[FreeTDS][SQL Server]Read from the server failed");
    };
    struct Case {
        const char* name;
        int reuseMs;
        bool secondIsWrite;
        bool linkDropsOnSecond;
        int wantOpens;
        int wantExecutions;
        bool wantRows;  // of the second statement
    };
    const Case cases[] = {
        {"reused", 60000, false, false, 1, 2, true},
        {"one per statement", 0, false, false, 2, 2, true},
        {"dead kept connection, read asked again", 60000, false, true, 2, 3, true},
        {"write on a new connection, dropped link as before", 60000, true, true, 2, 2, false},
        {"write on a new connection", 60000, true, false, 2, 2, true},
        {"link dropped on a new connection: as before", 0, false, true, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLims lims;
        lims.gateway.setConnectionReuse(std::chrono::milliseconds(c.reuseMs));
        lims.driver.script(FakeAnswer::rows({"X"}, {{1}}));
        if (c.linkDropsOnSecond) lims.driver.script(linkDown());
        lims.driver.setDefault(FakeAnswer::rows({"X"}, {{2}}));
        EXPECT_FALSE(lims.gateway.Run_SQL(kStatement, true).eof());
        const QString second = c.secondIsWrite ? write : kStatement;
        const pcb::ResultSet rs = lims.gateway.Run_SQL(second, true);
        EXPECT_EQ(!rs.eof(), c.wantRows);
        EXPECT_EQ(lims.driver.opens, c.wantOpens);
        EXPECT_EQ(lims.driver.executions, c.wantExecutions);
        if (c.secondIsWrite) {
            EXPECT_EQ(lims.driver.sent(write).size(), 1);
        }
        EXPECT_TRUE(lims.alerts.isEmpty());
    }
}

TEST(Gateway, AKeptConnectionIsClosedWhenItsWindowEnds) {
    FakeLims lims;
    lims.gateway.setConnectionReuse(std::chrono::milliseconds(150));
    lims.driver.setDefault(FakeAnswer::rows({"X"}, {{1}}));
    lims.gateway.Run_SQL(kStatement, true);
    EXPECT_EQ(lims.driver.liveConnections, 1);
    for (int i = 0; i < 400 && lims.driver.liveConnections > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(lims.driver.liveConnections, 0);
    lims.gateway.Run_SQL(kStatement, true);  // a new one after the window
    EXPECT_EQ(lims.driver.opens, 2);
    // A kept connection serves only the connection string it was opened with.
    lims.gateway.setConnectionReuse(std::chrono::seconds(60));
    lims.app.ConnectionString = QStringLiteral("DSN=OTHER;UID=u;PWD=p");
    lims.gateway.Run_SQL(kStatement, true);
    EXPECT_EQ(lims.driver.opens, 3);
}

// A connection opened ahead serves the reads that follow within the window, never a write;
// without reuse nothing is opened ahead.
TEST(Gateway, AConnectionOpenedAheadServesOnlyReads) {
    const QString write = QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 7");
    {
        FakeLims lims;
        lims.gateway.setConnectionReuse(std::chrono::seconds(60));
        lims.driver.setDefault(FakeAnswer::rows({"X"}, {{1}}));
        const auto settle = [&lims] {
            for (int i = 0; i < 400 && lims.gateway.attemptsRunning() > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        lims.gateway.openAhead();
        settle();
        EXPECT_EQ(lims.driver.opens, 1);
        EXPECT_EQ(lims.driver.liveConnections, 1);
        EXPECT_EQ(lims.driver.lastLoginTimeout, 60);  // no longer than the window
        EXPECT_EQ(lims.driver.executions, 0);         // nothing is sent on it ahead
        lims.gateway.Run_SQL(write, true);
        EXPECT_EQ(lims.driver.opens, 2);
        lims.gateway.openAhead();  // a fresh connection is kept already: nothing more
        settle();
        lims.gateway.Run_SQL(kStatement, true);
        EXPECT_EQ(lims.driver.opens, 2);
        EXPECT_EQ(lims.driver.executions, 2);
        EXPECT_TRUE(lims.alerts.isEmpty());
    }
    {
        FakeLims lims;  // one connection per statement
        lims.gateway.openAhead();
        EXPECT_EQ(lims.gateway.attemptsRunning(), 0);
        EXPECT_EQ(lims.driver.opens, 0);
    }
}

// Only the station's reading statements, known by their heads, are asked twice.
TEST(Gateway, OnlyReads) {
    const std::pair<const char*, bool> cases[] = {
        {"select  ibl.* from    labrack.dbo.instrument_batch_log ibl (nolock) Where x = 1", true},
        {"SELECT * FROM labrack.dbo.Lab_Software_Settings", true},
        {"exec labrack.dbo.Get_RackSample  @lab_number = '12'", true},
        {"labrack.dbo.outstanding_racks 'PrtCount'", true},
        {"exec labrack.dbo.get_PC_History @lab_number = 3", true},
        {"exec labrack.dbo.get_PC_History_fix @lab_number = 3", false},
        {"exec labrack.dbo.set_batch_samples 3", false},
        {"exec lab.dbo.validate_password @UserId = 'a'", false},
        {"select * from sop.dbo.documents where x = 1; delete from t", false},
        {"select * from some.dbo.unknown_table", false},
        {"", false},
        // A name cut where the compared head ends is not taken for the name it begins with.
        {"exec                                                                            "
         "                                                      labrack.dbo.get_PC_History_fix "
         "@lab_number = 3",
         false},
        // The head decides, however long the text after it.
        {"exec labrack.dbo.get_batch_samples @batch_id = 2, @lab_code = 'KESTRA', "
         "@instrument_id = 'PC002', @test_group = 'PrtCount'                              "
         "                                                                                ",
         true},
    };
    for (const auto& [text, reads] : cases)
        EXPECT_EQ(pcb::Gateway::onlyReads(QString::fromUtf8(text)), reads) << text;
}

}  // namespace
