// Test harness for the wire: a scripted engine, a tds::Server running in this process on
// port 0, and a thin ODBC client that reports SQLSTATEs and native numbers.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lims/engine.h"
#include "tds/server.h"
#include "tds/wire.h"

namespace simtest {

// Answers a few fixed statement texts (by prefix) and records what it ran.
class FakeEngine : public lims::Engine {
public:
    lims::Outcome execute(const std::string& sql) override;
    std::vector<std::string> executed() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> executed_;
};

class LocalServer {
public:
    // faults: fault-file text written into the folder ("" = none); maxConnections 0 keeps
    // the server's default; configure may change the rest of the configuration.
    explicit LocalServer(const std::string& faults = "", int maxConnections = 0,
                         const std::function<void(tds::ServerConfig&)>& configure = {});
    ~LocalServer();
    int port() const { return server_->port(); }
    const std::filesystem::path& folder() const { return folder_; }
    FakeEngine& engine() { return engine_; }
    void setFaults(const std::string& text);
    std::vector<std::string> statementLog() const;
    std::string dsnConnection(const std::string& password = "rb2716qm") const;
    std::string driverConnection() const;

private:
    std::filesystem::path folder_;
    FakeEngine engine_;
    std::unique_ptr<tds::Server> server_;
    std::thread thread_;
};

struct Diag {
    std::string state;
    long native = 0;
    std::string text;
};

// Rows as text; NULL reads as "<NULL>".
using Rows = std::vector<std::vector<std::string>>;

class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection();
    SQLRETURN connect(const std::string& connectionString);
    // Runs one statement and reads every result set. queryTimeout in seconds (0 = none).
    SQLRETURN exec(const std::string& sql, int queryTimeout = 0);
    const std::vector<Rows>& results() const { return results_; }
    const std::vector<std::vector<std::string>>& columnNames() const { return names_; }
    const std::vector<Diag>& diags() const { return diags_; }
    SQLLEN rowCount() const { return rowCount_; }
    SQLHDBC handle() const { return dbc_; }
    // SQLPrepare + SQLExecute (an RPC on the wire).
    SQLRETURN prepareAndExecute(const std::string& sql);
    // SQLEndTran on the connection.
    SQLRETURN endTran(SQLSMALLINT completion);
    bool hasNative(long native) const;
    bool hasState(const std::string& state) const;
    std::string diagText() const;

private:
    void collect(SQLSMALLINT type, SQLHANDLE h);
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::vector<Rows> results_;
    std::vector<std::vector<std::string>> names_;
    std::vector<Diag> diags_;
    SQLLEN rowCount_ = -1;
};

// A LOGIN7 message as a 7.4 client builds it.
tds::Bytes buildLogin7(const std::string& user, const std::string& password,
                       const std::string& database, std::uint32_t version = tds::kTds74);
// Reads one whole reply message (until EOM) with a deadline; nullopt on close or timeout.
// The decoder keeps what arrived beyond that message for the next call.
std::optional<tds::Bytes> readReply(int fd, tds::PacketDecoder& decoder, int timeoutMs = 5000);

// Opens a raw TCP connection to 127.0.0.1:port from the loopback address `from` (any
// 127.x.y.z works on Linux); -1 on failure.
int rawConnect(int port, const char* from = nullptr);

// lims-sim run as a program on port 0 with a fresh store and the test password, its standard
// error kept in a file. start() waits (at most 10 s) for the port; the destructor stops it.
class SimChild {
public:
    explicit SimChild(std::vector<std::string> args);
    ~SimChild();
    SimChild(const SimChild&) = delete;
    SimChild& operator=(const SimChild&) = delete;
    // The port; 0 when the program ended before listening (exitStatus() then says how).
    int start();
    // SIGTERM and wait (at most 10 s); the exit status, -1 when it had to be killed.
    int stop();
    int exitStatus() const { return status_; }
    std::string errors() const;  // what it wrote on standard error so far
    int port() const { return port_; }

private:
    std::vector<std::string> args_;
    std::filesystem::path folder_;
    int pid_ = -1;
    int port_ = 0;
    int status_ = -1;
};

// Runs a shell command and returns what it wrote on its standard output ("" if it could not
// be started).
std::string commandOutput(const std::string& command);

}  // namespace simtest
