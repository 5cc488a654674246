/*
 * Builds the wire test harness. FakeEngine answers statements chosen by text prefix and records
 * each one under a mutex, and LocalServer runs a tds::Server over that engine on a thread in this
 * process, with a per-test folder holding the fault file, statement log and ODBC configuration.
 * OdbcConnection drives the server through the ODBC API and gathers diagnostic records after each
 * call. Lower-level helpers build a LOGIN7 message, open a raw socket and read replies from it,
 * and SimChild runs lims-sim as its own process and learns its port from the child's standard
 * output.
 */
#include "harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/odbc_config.h"
#include "support/sim_process.h"

namespace simtest {

namespace fs = std::filesystem;

namespace {
// rfind anchored at position 0 compares only there, so this is a prefix test that does not scan
// the rest of s.
bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

lims::Column col(const char* name, lims::ColumnType type, int maxChars = 0) {
    return lims::Column{name, type, maxChars};
}
}  // namespace

// The text is recorded before any answer is chosen, so executed() also lists statements that end
// in an error; the lock covers only the vector. Prefix matching means "update x" and "updates"
// both take the rowsAffected branch, and any unmatched text gets one RESULT row holding 1.
lims::Outcome FakeEngine::execute(const std::string& sql) {
    {
        std::lock_guard lock(mutex_);
        executed_.push_back(sql);
    }
    lims::Outcome out;
    using T = lims::ColumnType;
    if (startsWith(sql, "select values")) {
        lims::ResultSet rs;
        // NAME declares 3 characters but carries longer values: the wire widens it.
        rs.columns = {col("ID", T::Int), col("NAME", T::Text, 3), col("VISC", T::Float),
                      col("WHEN_TAKEN", T::DateTime), col("NOTE", T::Text, 10)};
        // Non-ASCII text, a fractional float and a DateTime with a nonzero second field, with NOTE
        // null.
        rs.rows.push_back({std::int64_t{7}, std::string("Öl-Probe ✓"), 46.25,
                           lims::DateTime{1700000000, 500}, std::monostate{}});
        // An empty string beside nulls in every other column, so empty text and NULL can be told
        // apart after the round trip.
        rs.rows.push_back({std::monostate{}, std::string(""), std::monostate{}, std::monostate{},
                           std::string("x")});
        // The integer lies outside the 32-bit signed range.
        rs.rows.push_back({std::int64_t{-9000000000}, std::string("B"), -0.5, lims::DateTime{0, 0},
                           std::string("y")});
        out.resultSets.push_back(std::move(rs));
    } else if (startsWith(sql, "select two")) {
        // Two result sets of one N column, holding 1 and then 2.
        for (int k = 1; k <= 2; ++k) {
            lims::ResultSet rs;
            rs.columns = {col("N", T::Int)};
            rs.rows.push_back({std::int64_t{k}});
            out.resultSets.push_back(std::move(rs));
        }
    } else if (startsWith(sql, "select long")) {
        // 4,001 characters (the last one outside the BMP): above NVARCHAR(4000).
        lims::ResultSet rs;
        rs.columns = {col("SHORT", T::Text, 10), col("LONG", T::Text, 10)};
        // The second row's LONG is null, so a very long value and a NULL both pass through the
        // same column.
        rs.rows.push_back({std::string("ab"), std::string(3999, 'x') + "Ö😀"});
        rs.rows.push_back({std::string("cd"), std::monostate{}});
        out.resultSets.push_back(std::move(rs));
    } else if (startsWith(sql, "select empty")) {
        lims::ResultSet rs;
        rs.columns = {col("N", T::Int)};
        out.resultSets.push_back(std::move(rs));
    } else if (startsWith(sql, "update")) {
        out.rowsAffected = 3;
    } else if (startsWith(sql, "fail")) {
        out.error = lims::Message{208, 1, 16, "Invalid object name 'nowhere'.", "", 1};
    } else if (startsWith(sql, "chatty")) {
        // The message travels together with an ordinary one-row result set.
        out.messages.push_back(lims::Message{50001, 1, 10, "engine says hello", "", 1});
        lims::ResultSet rs;
        rs.columns = {col("N", T::Int)};
        rs.rows.push_back({std::int64_t{1}});
        out.resultSets.push_back(std::move(rs));
    } else {
        lims::ResultSet rs;
        rs.columns = {col("RESULT", T::Int)};
        rs.rows.push_back({std::int64_t{1}});
        out.resultSets.push_back(std::move(rs));
    }
    return out;
}

// Returns a copy made under the lock, so the caller can read it while server threads keep
// appending.
std::vector<std::string> FakeEngine::executed() const {
    std::lock_guard lock(mutex_);
    return executed_;
}

LocalServer::LocalServer(const std::string& faults, int maxConnections,
                         const std::function<void(tds::ServerConfig&)>& configure) {
    // The counter keeps folders distinct when one test builds several servers; the process id
    // keeps them distinct between test processes.
    static std::atomic<int> counter{0};
    std::string name = "local";
    // Outside a running test the name stays "local"; '/' from parameterised test names is replaced
    // so the name stays one path component.
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    for (auto& c : name)
        if (c == '/') c = '_';
    folder_ = fs::path(TEST_BINARY_DIR) / "sim-runs" /
              (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::create_directories(folder_);
    // The fault file is written before the server is built, because cfg.faultFile names it.
    setFaults(faults);
    tds::ServerConfig cfg;
    cfg.port = 0;
    cfg.password = "rb2716qm";
    cfg.faultFile = (folder_ / "faults.txt").string();
    cfg.statementLog = (folder_ / "statements.log").string();
    if (maxConnections > 0) cfg.maxConnections = maxConnections;
    // configure runs after the defaults and can change any of them except the port, which is set
    // again just below.
    if (configure) configure(cfg);
    std::string error;
    // The port remembered from an earlier server is tried first; if listening there fails, port 0
    // lets the system choose, and only a second failure throws.
    cfg.port = testsupport::stickyPort();
    server_ = std::make_unique<tds::Server>(engine_, cfg);
    if (!server_->listen(&error)) {
        cfg.port = 0;
        server_ = std::make_unique<tds::Server>(engine_, cfg);
        if (!server_->listen(&error)) throw std::runtime_error(error);
    }
    // The port actually bound is remembered for the next server and written into the ODBC
    // configuration in the folder.
    testsupport::setStickyPort(server_->port());
    testsupport::writeOdbcConfig(folder_, server_->port());
    // The destructor calls stop() before join(), since run() keeps this thread busy until then.
    thread_ = std::thread([this] { server_->run(); });
}

LocalServer::~LocalServer() {
    server_->stop();
    thread_.join();
}

// Writing to a .tmp file and renaming it over faults.txt means a reader sees either the old or the
// new text, never a partial one; the inner scope closes and flushes the stream before the rename.
void LocalServer::setFaults(const std::string& text) {
    const fs::path path = folder_ / "faults.txt";
    {
        std::ofstream out(path.string() + ".tmp", std::ios::trunc);
        out << text;
    }
    fs::rename(path.string() + ".tmp", path);
}

// The log is read afresh on every call; a missing file gives an empty vector.
std::vector<std::string> LocalServer::statementLog() const {
    std::ifstream in(folder_ / "statements.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string LocalServer::dsnConnection(const std::string& password) const {
    return "DSN=LIMSLINK_ODBC;UID=labclient;PWD=" + password + ";";
}

// Bypasses the DSN and names the FreeTDS driver, address and port directly, with TDS 7.4 and UTF-8
// client text.
std::string LocalServer::driverConnection() const {
    return "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=" + std::to_string(port()) +
           ";TDS_Version=7.4;ClientCharset=UTF-8;UID=labclient;PWD=rb2716qm;";
}

// ---------------------------------------------------------------------------------------

OdbcConnection::OdbcConnection() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    // A five-second login timeout makes a server that never answers fail connect() instead of
    // stalling the test.
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
}

OdbcConnection::~OdbcConnection() {
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// Appends records from number 1 until SQLGetDiagRec stops succeeding, and never clears diags_, so
// callers clear it first. The 6-byte state buffer holds a five-character SQLSTATE plus terminator,
// and message text longer than 1023 bytes is cut.
void OdbcConnection::collect(SQLSMALLINT type, SQLHANDLE h) {
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[1024] = {};
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, i, state, &native, text, sizeof text, &len)))
            break;
        diags_.push_back(
            Diag{reinterpret_cast<char*>(state), native, reinterpret_cast<char*>(text)});
    }
}

// Diagnostics are gathered whether or not the connect succeeded; connected_ tells the destructor
// whether to disconnect.
SQLRETURN OdbcConnection::connect(const std::string& cs) {
    diags_.clear();
    const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0,
                                          nullptr, SQL_DRIVER_NOPROMPT);
    collect(SQL_HANDLE_DBC, dbc_);
    connected_ = SQL_SUCCEEDED(rc);
    return rc;
}

// Everything from the previous call is reset, and rowCount_ stays -1 unless execution succeeds.
SQLRETURN OdbcConnection::exec(const std::string& sql, int queryTimeout) {
    diags_.clear();
    results_.clear();
    names_.clear();
    rowCount_ = -1;
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) {
        collect(SQL_HANDLE_DBC, dbc_);
        return SQL_ERROR;
    }
    if (queryTimeout > 0)
        SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout)), 0);
    SQLRETURN rc = SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS);
    collect(SQL_HANDLE_STMT, st);
    SQLRETURN result = rc;
    if (SQL_SUCCEEDED(rc)) {
        SQLRowCount(st, &rowCount_);
        // Result sets with no columns are skipped by continue, which in a do-while still evaluates
        // SQLMoreResults. For "select two" this leaves two entries in names_ and in results_,
        // holding 1 and 2.
        do {
            SQLSMALLINT cols = 0;
            SQLNumResultCols(st, &cols);
            if (cols == 0) continue;
            std::vector<std::string> names;
            for (SQLSMALLINT c = 1; c <= cols; ++c) {
                SQLCHAR name[256] = {};
                SQLSMALLINT nameLen = 0;
                SQLDescribeCol(st, c, name, sizeof name, &nameLen, nullptr, nullptr, nullptr,
                               nullptr);
                names.emplace_back(reinterpret_cast<char*>(name));
            }
            names_.push_back(names);
            Rows rows;
            for (;;) {
                const SQLRETURN f = SQLFetch(st);
                if (f == SQL_NO_DATA) break;
                // A failing fetch becomes the return value, its diagnostics are added, the rows
                // read so far are kept, and later result sets are not read.
                if (!SQL_SUCCEEDED(f)) {
                    collect(SQL_HANDLE_STMT, st);
                    result = f;
                    break;
                }
                std::vector<std::string> row;
                for (SQLSMALLINT c = 1; c <= cols; ++c) {
                    // Each value is read as text with a single SQLGetData call into 4096 bytes, so
                    // a longer value comes back cut to 4095 bytes.
                    char buf[4096] = {};
                    SQLLEN ind = 0;
                    SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                    row.emplace_back(ind == SQL_NULL_DATA ? "<NULL>" : buf);
                }
                rows.push_back(std::move(row));
            }
            results_.push_back(std::move(rows));
            if (!SQL_SUCCEEDED(result)) break;
        } while (SQL_SUCCEEDED(SQLMoreResults(st)));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return result;
}

// No rows are read. If SQLPrepare fails, its code is returned and SQLExecute is never called;
// diagnostics are gathered once, after both steps.
SQLRETURN OdbcConnection::prepareAndExecute(const std::string& sql) {
    diags_.clear();
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    SQLRETURN rc = SQLPrepare(st, (SQLCHAR*)sql.c_str(), SQL_NTS);
    if (SQL_SUCCEEDED(rc)) rc = SQLExecute(st);
    collect(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rc;
}

// completion is SQL_COMMIT or SQL_ROLLBACK for the transaction on this connection.
SQLRETURN OdbcConnection::endTran(SQLSMALLINT completion) {
    diags_.clear();
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, completion);
    collect(SQL_HANDLE_DBC, dbc_);
    return rc;
}

bool OdbcConnection::hasNative(long native) const {
    for (const auto& d : diags_)
        if (d.native == native) return true;
    return false;
}

bool OdbcConnection::hasState(const std::string& state) const {
    for (const auto& d : diags_)
        if (d.state == state) return true;
    return false;
}

// One line per record: SQLSTATE, native number, then message text.
std::string OdbcConnection::diagText() const {
    std::string s;
    for (const auto& d : diags_)
        s += d.state + " " + std::to_string(d.native) + " " + d.text + "\n";
    return s;
}

namespace {
// Little-endian writes at a fixed offset; the buffer must already reach at + 2 (or at + 4 for
// put32).
void put16(tds::Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(tds::Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

// A LOGIN7 as a 7.4 client builds it.
tds::Bytes buildLogin7(const std::string& user, const std::string& password,
                       const std::string& database, std::uint32_t version) {
    // The fixed part is 94 zero bytes: the TDS version goes at offset 4 and a packet size of 4096
    // at offset 8, and each pair from offset 36 onward is an offset and a length for one string.
    tds::Bytes b(94, 0);
    put32(b, 4, version);
    put32(b, 8, 4096);
    struct Field {
        std::size_t at;
        std::string text;
        bool password;
    };
    const Field fields[] = {{36, "host", false}, {40, user, false},     {44, password, true},
                            {48, "app", false},  {52, "server", false}, {60, "lib", false},
                            {64, "", false},     {68, database, false}};
    // Strings follow the fixed part in this order. Each offset is the buffer size before it is
    // appended, and each length counts UTF-16 units, half the bytes: "host" is at 94 with length
    // 4, so the user starts at 102.
    for (const auto& f : fields) {
        tds::Bytes data;
        tds::appendUtf16le(data, f.text);
        if (f.password)
            for (auto& x : data) x = tds::obfuscatePasswordByte(x);
        put16(b, f.at, static_cast<std::uint16_t>(b.size()));
        put16(b, f.at + 2, static_cast<std::uint16_t>(data.size() / 2));
        b.insert(b.end(), data.begin(), data.end());
    }
    // The total length goes into offset 0 last, once every string has been appended.
    put32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

// A message already complete in the decoder is returned before any wait. A poll timeout or poll
// error goes back round the loop to recompute the time left, and recv returning 0 or an error
// means the peer closed.
std::optional<tds::Bytes> readReply(int fd, tds::PacketDecoder& decoder, int timeoutMs) {
    std::uint8_t buf[8192];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (auto m = decoder.next()) return std::move(m->payload);
        if (decoder.failed()) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        decoder.feed(buf, static_cast<std::size_t>(n));
    }
}

// Binding from with port 0 fixes only the source address and lets the system pick the source port.
int rawConnect(int port, const char* from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    // The output is read in chunks of up to 4095 characters and joined, so long lines arrive
    // whole.
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    ::pclose(p);
    return out;
}

// The folder sits in the system temporary directory, named by process id and counter; unlike in
// the destructor, remove_all here throws on failure.
SimChild::SimChild(std::vector<std::string> args) : args_(std::move(args)) {
    static std::atomic<int> counter{0};
    folder_ = fs::temp_directory_path() /
              ("limssim-child-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
}

SimChild::~SimChild() {
    stop();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// --print-port makes the child print its chosen port on standard output; the caller's args_ come
// after the fixed arguments.
int SimChild::start() {
    std::vector<std::string> all = {LIMSSIM_EXE, "--db", (folder_ / "store.db").string(),
                                    "--port",    "0",    "--print-port"};
    all.insert(all.end(), args_.begin(), args_.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = (folder_ / "stderr").string();
    // With O_CLOEXEC neither pipe end passes into the new program, except the write end that dup2
    // copies onto standard output, because dup2 clears close-on-exec on the copy.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid < 0) return 0;
    // In the child, standard error is appended to the folder's file and standard input reads
    // /dev/null; _exit(127) ends the child if execv fails, without running the parent's exit
    // handlers.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        const int none = ::open("/dev/null", O_RDONLY);
        if (none >= 0) ::dup2(none, STDIN_FILENO);
        ::setsid();  // no controlling terminal: nothing could prompt on one
        ::setenv("LIMSSIM_PASSWORD", "rb2716qm", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    pid_ = pid;
    port_ = testsupport::readPrintedPort(out[0], 10);
    ::close(out[0]);
    // Without a port, stop() reaps the child and records its exit status for exitStatus().
    if (port_ <= 0) {
        port_ = 0;
        stop();
    }
    return port_;
}

// Once pid_ is reset, later calls return the recorded status without signalling again, so the
// destructor's call after an explicit stop() changes nothing.
int SimChild::stop() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // A normal exit gives its code; death by a signal gives -1.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        // If waitpid fails or ten seconds pass, SIGKILL and a blocking wait follow, and the status
        // becomes -1.
        if (r < 0 || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            status_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return status_;
}

// Reads the whole file as it stands; an empty string if the child has not created it.
std::string SimChild::errors() const {
    std::ifstream in(folder_ / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace simtest
