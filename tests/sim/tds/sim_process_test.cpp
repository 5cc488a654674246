// The lims-sim program with its real store, started through SimProcess.
#include "support/sim_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "harness.h"

using simtest::commandOutput;
using simtest::OdbcConnection;
using testsupport::SimProcess;

namespace {
// Both tests send this exact text, and the statement log must hold it word for word.
constexpr const char* kSettings = "select * from labrack.dbo.Lab_Software_Settings (nolock)";
}

// Every statement sent through either connection is logged in the order it arrived.
TEST(SimProcess, AnswersThroughDsnAndDsnLessAndLogsWithThePasswordMasked) {
    SimProcess sim;
    ASSERT_TRUE(sim.running());
    ASSERT_GT(sim.port(), 0);
    // The count is read from the store itself, so the row count that comes back over ODBC is
    // checked against the data and not against a fixed number.
    const auto stored = sim.query("select count(*) from software_settings");
    // Covers both ways a client names the server: through a DSN and with the driver named in the
    // string itself.
    for (const auto& cs : {sim.connectionString(), sim.driverConnectionString()}) {
        OdbcConnection c;
        ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs))) << c.diagText();
        ASSERT_EQ(c.exec(kSettings), SQL_SUCCESS) << c.diagText();
        ASSERT_EQ(c.results().size(), 1u);
        EXPECT_EQ(std::to_string(c.results()[0].size()), stored[0][0]);
        EXPECT_EQ(c.columnNames()[0][0], "SOFTWARE_ID");
    }
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(sim.connectionString())));
    // The doubled quote is SQL's escape inside a literal; the masked log entry shows that the
    // whole literal, escape included, becomes five stars.
    c.exec(
        "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'it''s me', "
        "@labcode = 'KESTRA'");
    const auto log = sim.statementLog();
    // The loop above ran kSettings once on each of its two connections, so entries 0 and 1 are
    // kSettings and entry 2 is the procedure call.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], kSettings);
    EXPECT_EQ(log[2],
              "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '*****', "
              "@labcode = 'KESTRA'");
    sim.clearStatementLog();
    EXPECT_TRUE(sim.statementLog().empty());
}

TEST(SimProcess, TimesOutOnceThenSucceedsAndRestartsOnTheSamePort) {
    SimProcess sim;
    // times=1 lets only the first matching statement wait 3000 ms.
    sim.setFaults("match=Lab_Software_Settings delay=3000 times=1\n");
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(sim.connectionString()))) << c.diagText();
    // With a 1-second query timeout the delayed statement fails with HYT00; the second run is no
    // longer delayed and succeeds.
    EXPECT_EQ(c.exec(kSettings, 1), SQL_ERROR);
    EXPECT_TRUE(c.hasState("HYT00")) << c.diagText();
    EXPECT_EQ(c.exec(kSettings, 1), SQL_SUCCESS) << c.diagText();

    const int port = sim.port();
    sim.stop();
    EXPECT_FALSE(sim.running());
    OdbcConnection down;
    const auto t0 = std::chrono::steady_clock::now();
    // A stopped sim must refuse the connection at once; the 5-second bound catches a client left
    // hanging.
    EXPECT_EQ(down.connect(sim.connectionString()), SQL_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));

    sim.restart();
    // The restarted sim binds the port it had before, so the old connection strings stay valid.
    EXPECT_EQ(sim.port(), port);
    OdbcConnection again;
    ASSERT_TRUE(SQL_SUCCEEDED(again.connect(sim.connectionString()))) << again.diagText();
    EXPECT_EQ(again.exec(kSettings), SQL_SUCCESS) << again.diagText();
}

// A password file whose first line is empty gives no password: lims-sim does not start rather
// than let every client in with an empty one (LIMSSIM_PASSWORD, set for the tests, is not
// used when a file is named).
TEST(SimProcess, APasswordFileWithAnEmptyFirstLineStopsTheStart) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("limssim-pwfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The third file has a password only on its second line, and its first line ends in CRLF; it
    // still counts as empty.
    for (const char* content : {"", "\n", "\r\nrb2716qm\n"}) {
        const auto file = dir / "password";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        // The timeout keeps a sim that wrongly starts from blocking the test; 2>&1 gathers its
        // messages, and the echo appends the exit status so it can be searched for in the same
        // output.
        const std::string command = "timeout 10 " + std::string(LIMSSIM_EXE) + " --db " +
                                    (dir / "store.db").string() + " --port 0 --password-file " +
                                    file.string() + " 2>&1; echo \"exit=$?\"";
        const std::string out = commandOutput(command);
        EXPECT_NE(out.find("empty first line"), std::string::npos) << out;
        EXPECT_NE(out.find("exit=2"), std::string::npos) << out;
        EXPECT_EQ(out.find("listening"), std::string::npos) << out;
    }
    std::filesystem::remove_all(dir);
}
