// A plain C ODBC client for the benchmarks: what any program linked to unixODBC does to run
// one statement (driver connect, execute, fetch every row, disconnect). Errors throw.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>

namespace benchsupport {

// The connection strings the runner hands over in the environment (see run_benchmarks.py).
// "PCBENCH_BENCH_CS": the demo store; "PCBENCH_BENCH_BIG_CS": 100,000 samples on 5,000 racks.
std::string envOrDie(const char* name);
inline std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// CPU time consumed so far by the simulator named in the environment variable (its process
// id, set by the runner), in milliseconds over all its threads; -1 when unknown.
double simCpuMs(const char* pidVariable);

// The one-row statement of the connection figures.
inline constexpr const char* kOneRowStatement =
    "select BATCHFILE_LOCATION = labrack.dbo.get_batchfile_directory('PC002', 'PrtCount')";

class OdbcEnv {
public:
    OdbcEnv();
    ~OdbcEnv();
    OdbcEnv(const OdbcEnv&) = delete;
    OdbcEnv& operator=(const OdbcEnv&) = delete;
    SQLHENV handle() const { return env_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
};

class OdbcConnection {
public:
    OdbcConnection(const OdbcEnv& env, const std::string& connectionString);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Executes the text, fetches every row of the first result reading each column as text,
    // closes the cursor and returns the number of rows.
    long run(const std::string& statement);

private:
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

}  // namespace benchsupport
