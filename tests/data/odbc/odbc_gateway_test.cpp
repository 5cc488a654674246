// The ODBC driver and the gateway against a real lims-sim (FreeTDS, TDS on loopback).
#include <gtest/gtest.h>

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "batches/batch.h"
#include "common/app_state.h"
#include "data/gateway.h"
#include "data/odbc/odbc_driver.h"
#include "results/prtcount.h"
#include "station/employee.h"
#include "support/delay_relay.h"
#include "support/sim_process.h"

using pcb::Value;
using testsupport::SimOptions;
using testsupport::SimProcess;

namespace {

// Sent verbatim by most tests below; the fault rules set on the simulator match on its
// instrument_batch_log table name, so injected delays, errors and messages hit this statement
// only.
const QString kOpenBatches = QStringLiteral(
    "select  ibl.* from    labrack.dbo.instrument_batch_log ibl (nolock) Where   "
    "ibl.Date_Completed is null and     ibl.[fileName] is null and     test_group = "
    "'PrtCount' and     lab_code = 'KESTRA' ");

// The real ODBC driver, counting the connections it opens to the LIMS.
struct CountingDriver : pcb::DbDriver {
    // Counts every open before handing it to the real driver, so tests can compare driver opens
    // with the TCP connections a relay sees.
    std::unique_ptr<pcb::DbConnection> open(const QString& connectionString, int login, int query,
                                            std::vector<pcb::DbDiag>* error) override {
        ++opens;
        return real.open(connectionString, login, query, error);
    }
    pcb::odbc::OdbcDriver real;
    std::atomic<int> opens{0};
};

// A station wired to a fresh simulator: the real ODBC driver behind the gateway, alerts
// collected instead of shown.
struct Station {
    // The connection string is filled in only after the gateway is built from
    // app.ConnectionString; the tests below later change that field and the gateway follows the
    // new value. The gateway is declared last, so the driver and alert list it captures already
    // exist.
    explicit Station(SimOptions options = {})
        : sim(std::move(options)),
          gateway(driver, app.ConnectionString, [this](const QString& t) { alerts.append(t); }) {
        app.ConnectionString = QString::fromStdString(sim.connectionString());
        app.setGateway(&gateway);
    }
    // Statements the simulator recorded since its last clearStatementLog, so a count after a clear
    // shows how many executions one call caused.
    std::size_t executions() const { return sim.statementLog().size(); }

    SimProcess sim;
    pcb::AppState app;
    CountingDriver driver;
    QStringList alerts;
    pcb::Gateway gateway;
};

TEST(OdbcGateway, ReadsRowsWithTheirTypes) {
    Station s;
    pcb::ResultSet rs = s.gateway.Run_SQL(kOpenBatches, true);
    ASSERT_FALSE(rs.eof());
    // Every column name comes back upper case, yet the next lookups use both BATCH_ID and
    // batch_id, so the field lookup must ignore case.
    for (const QString& c : rs.columns()) EXPECT_EQ(c, c.toUpper());
    EXPECT_EQ(rs.field(QStringLiteral("BATCH_ID")).kind(), Value::Kind::Int);
    EXPECT_EQ(rs.field(QStringLiteral("batch_id")).toText(),
              QString::fromStdString(
                  s.sim.query("select batch_id from batches where date_completed is null")[0][0]));
    EXPECT_TRUE(rs.field(QStringLiteral("BATCH")).isText());
    EXPECT_TRUE(rs.field(QStringLiteral("BATCH")).toText().startsWith(QStringLiteral("PC002_")));
    const Value created = rs.field(QStringLiteral("DATE_CREATED"));
    ASSERT_EQ(created.kind(), Value::Kind::DateTime);
    // The creation time must lie within 3 * 86400 = 259200 seconds of the current wall-clock time,
    // either way.
    EXPECT_LT(
        std::abs(created.toDateTime()->secsTo(pcb::conv::wallClock(QDateTime::currentDateTime()))),
        3 * 86400);
    EXPECT_TRUE(rs.field(QStringLiteral("DATE_COMPLETED")).isNull());
    EXPECT_TRUE(rs.field(QStringLiteral("FILENAME")).isNull());
    // There is exactly one open batch, so one row ends the result.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());

    // Floating point and NULL in one result.
    rs = s.gateway.Run_SQL(
        QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'R02', @test_group = "
                       "'PrtCount', @weight_required = 1, @showWeighed = 0 "),
        true);
    // Only some rows carry a fluid value, so the flags accumulate over the whole result: one row
    // must give a Double, another a null.
    bool sawDouble = false, sawNull = false;
    for (; !rs.eof(); rs.moveNext()) {
        const Value kv = rs.field(QStringLiteral("KV40_FLUID"));
        sawDouble = sawDouble || kv.kind() == Value::Kind::Double;
        sawNull = sawNull || kv.isNull();
    }
    EXPECT_TRUE(sawDouble);
    EXPECT_TRUE(sawNull);
    EXPECT_TRUE(s.alerts.isEmpty());
}

// The result operations on the real road: counts sent once, a retest ordered, and the
// component's history read back with its types (dates, counts per mL, nulls).
TEST(OdbcGateway, ResultOperationsAndHistoryThroughTheLims) {
    Station s;
    const QString wo = QStringLiteral("00410021");  // R01 position 1, READY
    pcb::PrtCount rec(s.app);
    int before = 0;
    // Counts the history rows before saving, so the final count can show exactly how many rows the
    // calls below added.
    for (auto h = rec.Get_PC_History(wo); !h.eof(); h.moveNext()) ++before;
    rec.Save_Results(wo, 417, Value(10), Value(4480.5), Value(1433.6), Value(172), Value(60),
                     Value(12), Value(1.8), Value::null());
    EXPECT_TRUE(rec.saveOk);
    EXPECT_EQ(rec.Status, QStringLiteral("DONE"));
    // A second save for the same work order is refused whatever its values, leaving saveOk false
    // and the status ALREADY DONE.
    rec.Save_Results(wo, 417, Value(10), Value(1), Value(1), Value(1), Value(1), Value(1), Value(1),
                     Value(1));
    EXPECT_FALSE(rec.saveOk);
    EXPECT_EQ(rec.Status, QStringLiteral("ALREADY DONE"));
    EXPECT_TRUE(rec.Redo_Sample(wo));

    pcb::ResultSet rs = rec.Get_PC_History(wo);
    // The history statement is compared verbatim, including the lab code and the quoted work
    // order.
    EXPECT_EQ(s.sim.statementLog().back(),
              "exec labrack.dbo.get_PC_History @labCode = 'KESTRA', @labNumber = '00410021'");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(QStringLiteral("WORK_ORDER_NO")).toText(), wo);
    // The first history row carries the counts just saved (4480.5, employee 417), and the loop
    // checks that DATE_RECEIVED never increases, so the newest row comes first.
    EXPECT_EQ(rs.field(QStringLiteral("PC2")), Value(4480.5));
    EXPECT_EQ(rs.field(QStringLiteral("EMP_NUM")), Value(417));
    EXPECT_TRUE(rs.field(QStringLiteral("PC200")).isNull());
    int rows = 0;
    std::optional<QDateTime> last;
    for (; !rs.eof(); rs.moveNext(), ++rows) {
        const Value received = rs.field(QStringLiteral("DATE_RECEIVED"));
        ASSERT_EQ(received.kind(), Value::Kind::DateTime);
        if (last) {
            EXPECT_LE(*received.toDateTime(), *last);
        }
        last = received.toDateTime();
        EXPECT_EQ(rs.field(QStringLiteral("PC5")).kind(), Value::Kind::Double);
    }
    // Only one row is new in total, so the refused save and the retest added no history row.
    EXPECT_EQ(rows, before + 1);  // the counted run joined the demo component's months
    EXPECT_GE(before, 6);
    EXPECT_TRUE(s.alerts.isEmpty()) << s.alerts.join(u'\n').toStdString();
}

TEST(OdbcGateway, LoginThroughTheLims) {
    Station s;
    pcb::Employee& e = s.app.currentEmployee();
    // The password is passed with its trailing spaces, and the first name comes back as "Dana "
    // with its space, so neither text is trimmed.
    ASSERT_TRUE(e.Login(Value(QStringLiteral("demo1234  "))));
    EXPECT_EQ(e.Emp_Num, 417);
    EXPECT_EQ(e.First_Name, QStringLiteral("Dana "));
    EXPECT_EQ(e.Full_name, Value(QStringLiteral("Dana Whitfield")));
    EXPECT_EQ(e.Department, QStringLiteral("PC"));
    EXPECT_FALSE(e.isAdmin);
    // An apostrophe is sent doubled and the LIMS sees the password as typed.
    EXPECT_TRUE(e.Login(Value(QStringLiteral("it's-me"))));
    EXPECT_EQ(e.Emp_Num, 421);
    EXPECT_FALSE(e.Login(Value(QStringLiteral("wrong"))));
    // A failed login resets the employee number to -1 rather than keeping the last one.
    EXPECT_EQ(e.Emp_Num, -1);
    EXPECT_TRUE(s.alerts.isEmpty());
    pcb::ResultSet rs = e.Employee_List(Value(), QString(), true);
    int n = 0;
    for (; !rs.eof(); rs.moveNext()) ++n;
    EXPECT_GE(n, 6);
}

TEST(OdbcGateway, LongAndNonAsciiTextsComeThroughWhole) {
    Station s;
    // Longer than one read buffer, with characters outside ASCII and the code page.
    QString longText;
    // 700 repeats of four characters give 2800 characters, two of them outside ASCII in every
    // repeat.
    for (int i = 0; i < 700; ++i) longText += QStringLiteral("ab\u00e9\u20ac");
    // Written straight into the simulator's own table, bypassing the gateway, so only the read
    // below goes through the driver.
    s.sim.query("update software_settings set value = '" + longText.toStdString() +
                "' where rowid = (select min(rowid) from software_settings)");
    pcb::ResultSet rs = s.gateway.Run_SQL(
        QStringLiteral("select * from labrack.dbo.Lab_Software_Settings (nolock)"), true);
    ASSERT_FALSE(rs.eof());
    // Must match whole, so the driver has to join several buffer reads and convert every
    // character.
    EXPECT_EQ(rs.field(QStringLiteral("VALUE")).toText(), longText);
}

TEST(OdbcGateway, ProviderMessagesAreShownAfterTheResult) {
    Station s;
    // Both messages have severity 10, so the statement still succeeds and returns its row.
    s.sim.setFaults(
        "match=instrument_batch_log info=\"50001:10:Batch is nearly full\" "
        "info=\"50002:10:Second note\"\n");
    pcb::ResultSet rs = s.gateway.Run_SQL(kOpenBatches, true);
    EXPECT_FALSE(rs.eof());
    // Both messages arrive in a single alert, each as Error[number] followed by the text prefixed
    // with [FreeTDS][SQL Server].
    ASSERT_EQ(s.alerts.size(), 1);
    EXPECT_EQ(s.alerts.front(),
              QStringLiteral("Error[50001]\r\n\r\n[FreeTDS][SQL Server]Batch is nearly full"
                             "\r\n\r\n\r\nError[50002]\r\n\r\n[FreeTDS][SQL Server]Second note"
                             "\r\n\r\n\r\n"));
    // With false as the second argument, the same messages add no alert.
    s.gateway.Run_SQL(kOpenBatches, false);
    EXPECT_EQ(s.alerts.size(), 1);
}

TEST(OdbcGateway, ExpiredTimeoutsAreRetriedOnFreshConnections) {
    Station s;
    // With these timeouts, a 3000 ms delay makes each delayed execution expire.
    s.gateway.setTimeouts(1, 10);
    s.sim.setFaults("match=instrument_batch_log delay=3000 times=2\n");
    s.sim.clearStatementLog();
    pcb::ResultSet rs = s.gateway.Run_SQL(kOpenBatches, true);
    EXPECT_FALSE(rs.eof());
    // The first two executions expire and the third is answered: three executions and no alert.
    EXPECT_EQ(s.executions(), 3u);
    EXPECT_TRUE(s.alerts.isEmpty());

    // Every execution is now delayed, so the gateway stops after five executions and returns a
    // closed result without an alert, all within 30 seconds.
    s.sim.setFaults("match=instrument_batch_log delay=3000\n");
    s.sim.clearStatementLog();
    const auto t0 = std::chrono::steady_clock::now();
    rs = s.gateway.Run_SQL(kOpenBatches, true);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(s.executions(), 5u);
    EXPECT_TRUE(s.alerts.isEmpty());
}

TEST(OdbcGateway, ExecutionErrorsGiveAnEmptyResultWithoutAlert) {
    // A severity-16 error and a dropped connection are the two failures checked; each is executed
    // once, with no retry.
    const char* faults[] = {
        "match=instrument_batch_log error=\"50000:16:Batch is locked by another station\"\n",
        "match=instrument_batch_log drop=1\n",
    };
    Station s;
    for (const char* f : faults) {
        SCOPED_TRACE(f);
        s.sim.setFaults(f);
        s.sim.clearStatementLog();
        pcb::ResultSet rs = s.gateway.Run_SQL(kOpenBatches, true);
        EXPECT_FALSE(rs.isOpen());
        EXPECT_EQ(rs.columnCount(), 0);
        EXPECT_EQ(s.executions(), 1u);
        EXPECT_TRUE(s.alerts.isEmpty());
    }
    s.sim.setFaults("");
    // A statement the server cannot parse also gives a closed result and no alert.
    EXPECT_FALSE(s.gateway.Run_SQL(QStringLiteral("selec nonsense"), true).isOpen());
    EXPECT_TRUE(s.alerts.isEmpty());
    // The dropped connection did not leave the gateway unable to reach the LIMS.
    EXPECT_FALSE(s.gateway.Run_SQL(kOpenBatches, true).eof());  // the LIMS is still there
}

TEST(OdbcGateway, UnreachableLimsGivesOneAlertPerOutage) {
    Station s;
    s.sim.stop();
    const auto t0 = std::chrono::steady_clock::now();
    pcb::ResultSet rs = s.gateway.Run_SQL(kOpenBatches, true);
    // Against a stopped simulator the connect attempt fails within 10 seconds, and the alert names
    // the DSN.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_FALSE(rs.isOpen());
    ASSERT_EQ(s.alerts.size(), 1);
    EXPECT_TRUE(s.alerts.front().contains(QStringLiteral("LIMSLINK_ODBC")));
    // A second failure during the same outage adds no alert.
    s.gateway.Run_SQL(kOpenBatches, true);
    EXPECT_EQ(s.alerts.size(), 1);

    s.sim.restart();
    // A success ends the outage, so stopping again yields a second alert.
    EXPECT_FALSE(s.gateway.Run_SQL(kOpenBatches, true).eof());
    s.sim.stop();
    s.gateway.Run_SQL(kOpenBatches, true);
    EXPECT_EQ(s.alerts.size(), 2);
}

TEST(OdbcGateway, RefusedLoginAlertKeepsThePasswordOut) {
    Station s;
    // A wrong password in the connection string: the alert must name the DSN and the refusal but
    // never the password text.
    s.app.ConnectionString = QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=Wr0ngPass;");
    pcb::ResultSet rs = s.gateway.Run_SQL(kOpenBatches, true);
    EXPECT_FALSE(rs.isOpen());
    ASSERT_EQ(s.alerts.size(), 1);
    EXPECT_TRUE(s.alerts.front().contains(QStringLiteral("LIMSLINK_ODBC")));
    EXPECT_TRUE(s.alerts.front().contains(QStringLiteral("Login failed")));
    EXPECT_FALSE(s.alerts.front().contains(QStringLiteral("Wr0ngPass")));
}

// Closing the open batch: a statement that changes data (no rows come back).
QString closeOpenBatch(const SimProcess& sim) {
    // Reads the open batch id from the simulator; std::stoi turns the text into the integer passed
    // to closeBatch, whose optional result is dereferenced.
    const std::string id =
        sim.query("select batch_id from batches where date_completed is null")[0][0];
    return *pcb::batchsql::closeBatch(Value(std::stoi(id)), Value(QStringLiteral("PC002_X.txt")));
}

// Statements in one window share a connection; with reuse 0 each has its own. The TCP
// connections are counted by a relay between the driver and lims-sim, so nothing below the
// gateway (a driver manager's pool) can hide one.
TEST(OdbcGateway, ConnectionsPerStatementFollowTheReuseWindow) {
    for (const int seconds : {0, 60}) {
        SCOPED_TRACE(seconds);
        Station s;
        // A zero delay makes the relay a plain forwarder that counts the TCP connections passing
        // through it.
        benchsupport::DelayRelay relay(s.sim.port(), std::chrono::microseconds(0));
        std::string cs = s.sim.driverConnectionString();
        // Replaces exactly as many characters after "PORT=" as the simulator's port number has
        // digits; for a port of 41234, those five digits become the relay's port.
        cs.replace(cs.find("PORT=") + 5, std::to_string(s.sim.port()).size(),
                   std::to_string(relay.port()));
        s.app.ConnectionString = QString::fromStdString(cs);
        s.gateway.setConnectionReuse(std::chrono::seconds(seconds));
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.gateway.Run_SQL(kOpenBatches, true).eof());
        // With reuse 0, three statements give three relay connections and three driver opens; with
        // 60 seconds, one of each, and still three executions.
        EXPECT_EQ(relay.connections(), seconds == 0 ? 3 : 1);
        EXPECT_EQ(s.driver.opens.load(), seconds == 0 ? 3 : 1);
        EXPECT_EQ(s.executions(), 3u);
        EXPECT_TRUE(s.alerts.isEmpty());
    }
}

// The LIMS restarts while a connection is kept: a read is answered on a new connection; a
// write never rides the kept connection, so it is answered and recorded once. After the
// window has passed a restart changes nothing.
TEST(OdbcGateway, ALimsRestartInsideTheReuseWindow) {
    Station s;
    s.gateway.setConnectionReuse(std::chrono::seconds(60));
    const QString close = closeOpenBatch(s.sim);
    ASSERT_FALSE(s.gateway.Run_SQL(kOpenBatches, true).eof());
    s.sim.restart();
    s.sim.clearStatementLog();
    EXPECT_FALSE(s.gateway.Run_SQL(kOpenBatches, true).eof());
    // The read on the connection broken by the restart is answered on a second connection; only
    // that successful execution reaches the restarted simulator's log.
    EXPECT_EQ(s.driver.opens.load(), 2);
    EXPECT_EQ(s.executions(), 1u);

    s.sim.restart();
    s.sim.clearStatementLog();
    // After a second restart, the write still opens a third connection and is logged exactly once,
    // and the open batch is then closed.
    EXPECT_FALSE(s.gateway.Run_SQL(close, true).eof());  // its outcome row
    EXPECT_EQ(s.sim.statementLog(), std::vector<std::string>{close.toStdString()});
    EXPECT_EQ(s.driver.opens.load(), 3);
    EXPECT_TRUE(s.alerts.isEmpty());
    EXPECT_TRUE(s.sim.query("select batch_id from batches where date_completed is null").empty());
}

TEST(OdbcGateway, ALimsRestartOutsideTheReuseWindow) {
    Station s;
    s.gateway.setConnectionReuse(std::chrono::seconds(1));
    const QString close = closeOpenBatch(s.sim);
    ASSERT_FALSE(s.gateway.Run_SQL(kOpenBatches, true).eof());
    s.sim.restart();
    // 1200 ms outlasts the one-second reuse window, so the write below gets a fresh connection and
    // runs once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    s.sim.clearStatementLog();
    EXPECT_FALSE(s.gateway.Run_SQL(close, true).eof());  // its outcome row
    EXPECT_EQ(s.sim.statementLog(), std::vector<std::string>{close.toStdString()});
    EXPECT_TRUE(s.alerts.isEmpty());
    EXPECT_TRUE(s.sim.query("select batch_id from batches where date_completed is null").empty());
}

}  // namespace
