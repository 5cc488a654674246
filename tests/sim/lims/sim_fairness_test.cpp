// A real lims-sim with two ODBC connections: a password check runs beside the other
// connections' statements, a long password is refused at once, and what the simulator writes
// holds no password and is private.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/sim_process.h"

namespace {

using testsupport::SimOptions;
using testsupport::SimProcess;

struct Answer {
    bool ok = false;
    std::vector<std::string> firstColumn;  // of the first result set
    std::vector<long> natives;
    std::string messages;
};

// One ODBC connection that runs statements and reads the first column as text.
class Client {
public:
    explicit Client(const std::string& connection) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        connected_ =
            SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connection.c_str(), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~Client() {
        if (connected_) SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    bool connected() const { return connected_; }

    Answer run(const std::string& sql) {
        Answer a;
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
        a.ok = SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS));
        for (SQLSMALLINT i = 1;; ++i) {
            SQLCHAR state[6] = {}, text[1024] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT len = 0;
            if (!SQL_SUCCEEDED(
                    SQLGetDiagRec(SQL_HANDLE_STMT, st, i, state, &native, text, sizeof text, &len)))
                break;
            a.natives.push_back(native);
            a.messages += reinterpret_cast<char*>(text);
        }
        while (a.ok && SQL_SUCCEEDED(SQLFetch(st))) {
            char buf[256] = {};
            SQLLEN ind = 0;
            SQLGetData(st, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
            a.firstColumn.emplace_back(ind == SQL_NULL_DATA ? "<NULL>" : buf);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return a;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

bool logHolds(const SimProcess& sim, const std::string& part) {
    for (const std::string& line : sim.statementLog())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

bool isPrivate(const std::filesystem::path& path) {
    using std::filesystem::perms;
    const auto p = std::filesystem::status(path).permissions();
    return (p & (perms::group_all | perms::others_all)) == perms::none;
}

TEST(SimFairness, OtherConnectionsAreAnsweredWhileAPasswordIsChecked) {
    SimOptions options;
    // Employee 1's hash takes about a second to compute (and matches nothing), so every check
    // of the lab's passwords lasts that long.
    options.seedSql =
        "INSERT INTO employees(emp_num, first_name, last_name, lab_code, pw_salt, pw_iterations, "
        "pw_hash) VALUES (1, 'Slow', 'Hash', 'KESTRA', 's1', 1500000, '00'), "
        "(2, 'Fair', 'Share', 'KESTRA', 's2', 4096, pw_hash('s2', 'fair-pw'));\n";
    SimProcess sim(options);
    Client checker(sim.connectionString()), other(sim.connectionString());
    ASSERT_TRUE(checker.connected() && other.connected());

    std::atomic<bool> checked{false};
    Answer check;
    std::thread checking([&] {
        check = checker.run("exec lab.dbo.validate_password 'Vaq', 'fair-pw', 'KESTRA'");
        checked = true;
    });
    // The simulator logs a statement before it runs it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!logHolds(sim, "validate_password") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i) {
        const Answer racks = other.run("exec labrack.dbo.outstanding_racks @lab_code = 'KESTRA'");
        EXPECT_TRUE(racks.ok) << racks.messages;
    }
    EXPECT_FALSE(checked) << "the other connection waited for the password check";
    checking.join();
    ASSERT_TRUE(check.ok) << check.messages;
    EXPECT_EQ(check.firstColumn, std::vector<std::string>{"2"});

    // A 4,000-character password is checked as the parameter holds it, cut to 128 characters:
    // no employee, no error.
    const Answer tooLong = checker.run("exec lab.dbo.validate_password 'Vaq', '" +
                                       std::string(4000, 'p') + "', 'KESTRA'");
    EXPECT_TRUE(tooLong.ok) << tooLong.messages;
    EXPECT_TRUE(tooLong.firstColumn.empty());

    EXPECT_TRUE(logHolds(sim, "validate_password 'Vaq', '*****', 'KESTRA'"));
    EXPECT_FALSE(logHolds(sim, "fair-pw"));
    EXPECT_FALSE(logHolds(sim, "pppp"));
    EXPECT_TRUE(isPrivate(sim.folder() / "statements.log"));
    EXPECT_TRUE(isPrivate(sim.folder() / "lims.db"));
}

}  // namespace
