/*
 * Wraps ODBC 3 handles for a benchmark client. OdbcEnv allocates the environment. OdbcConnection
 * allocates a connection from it, connects through the driver manager without prompting, and keeps
 * one statement handle that each run() reuses. Connection handles are allocated from the
 * environment handle, so the OdbcEnv must outlive its connections. Failures throw
 * std::runtime_error carrying every diagnostic record the handle holds.
 */
#include "support/odbc_client.h"

#include <time.h>

#include <stdexcept>

namespace benchsupport {

namespace {

// Reads records 1, 2, … until SQLGetDiagRec stops succeeding, joining them as "SQLSTATE message;
// ". The state buffer holds five characters plus the terminator, and messages longer than the
// buffer are truncated.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLCHAR message[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &len)))
            break;
        text += std::string(reinterpret_cast<char*>(state)) + " " +
                reinterpret_cast<char*>(message) + "; ";
    }
    return text;
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (!SQL_SUCCEEDED(rc))
        throw std::runtime_error(std::string(what) + " failed: " + diagnostics(type, handle));
}

}  // namespace

// An empty value counts as unset.
std::string envOrDie(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        throw std::runtime_error(std::string(name) +
                                 " is not set: run the benchmarks through scripts/bench");
    return v;
}

// Reads the process CPU clock of the pid held in the variable, for example 2 s 500,000,000 ns
// gives 2,500 ms. It returns -1 when the variable is empty or the clock cannot be read.
double simCpuMs(const char* pidVariable) {
    const char* v = std::getenv(pidVariable);
    if (!v || !*v) return -1;
    clockid_t clock;
    if (::clock_getcpuclockid(static_cast<pid_t>(std::atol(v)), &clock) != 0) return -1;
    timespec ts{};
    if (::clock_gettime(clock, &ts) != 0) return -1;
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

OdbcEnv::OdbcEnv() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
        throw std::runtime_error("SQLAllocHandle(ENV) failed");
    // Without the ODBC 3 version attribute, the environment cannot be used to allocate
    // connections.
    check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env_, "SQLSetEnvAttr");
}

OdbcEnv::~OdbcEnv() {
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

OdbcConnection::OdbcConnection(const OdbcEnv& env, const std::string& connectionString) {
    check(SQLAllocHandle(SQL_HANDLE_DBC, env.handle(), &dbc_), SQL_HANDLE_ENV, env.handle(),
          "SQLAllocHandle(DBC)");
    // Receives the completed connection string, which is not used afterwards.
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnect(
        dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
        SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics live on the connection handle, so they are collected before it is freed.
        const std::string why = diagnostics(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        throw std::runtime_error("SQLDriverConnect failed: " + why);
    }
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_HANDLE_DBC, dbc_,
          "SQLAllocHandle(STMT)");
}

OdbcConnection::~OdbcConnection() {
    if (stmt_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    // Disconnects before freeing, as ODBC requires for a connected handle.
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

long OdbcConnection::run(const std::string& statement) {
    check(SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement.c_str())),
                        SQL_NTS),
          SQL_HANDLE_STMT, stmt_, "SQLExecDirect");
    // Zero when the statement returns no result set.
    SQLSMALLINT columns = 0;
    check(SQLNumResultCols(stmt_, &columns), SQL_HANDLE_STMT, stmt_, "SQLNumResultCols");
    long rows = 0;
    char buf[512];
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_NO_DATA) break;
        check(rc, SQL_HANDLE_STMT, stmt_, "SQLFetch");
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            SQLLEN ind = 0;
            // Each value is converted to text into buf and then discarded, so the driver does the
            // conversion work a real client would. A value longer than 511 bytes is truncated.
            SQLGetData(stmt_, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        }
        ++rows;
    }
    // Closes the cursor so the same statement handle can execute the next statement.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    return rows;
}

}  // namespace benchsupport
