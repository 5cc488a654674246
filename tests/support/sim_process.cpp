#include "support/sim_process.h"

#include "support/odbc_config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogin = "labclient";
constexpr const char* kPassword = "rb2716qm";  // the simulator's default password

void writeFile(const fs::path& path, const std::string& text) {
    // Written beside the target and renamed, so a reader never sees half a file.
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

std::string uniqueName() {
    static std::atomic<int> counter{0};
    std::string name = "sim";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(info->test_suite_name()) + "." + info->name();
        for (auto& c : name)
            if (c == '/' || c == ' ') c = '_';
    }
    return name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

int readPrintedPort(int fd, int seconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        const int r = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return 0;
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return 0;
        line.append(buf, static_cast<std::size_t>(n));
    }
    const int port = std::atoi(line.c_str());
    return port > 0 ? port : 0;
}

SimProcess::SimProcess(SimOptions options) : options_(std::move(options)) {
    folder_ = fs::path(TEST_BINARY_DIR) / "sim-runs" / uniqueName();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::create_directories(folder_);
    runFolder_ = options_.runFolder.empty() ? folder_ / "run" : fs::path(options_.runFolder);
    fs::create_directories(runFolder_);
    fs::create_directories(resultsFolder());
    if (!options_.seedSql.empty()) writeFile(folder_ / "seed.sql", options_.seedSql);
    writeFile(folder_ / "faults.txt", options_.faults);
    start();
}

SimProcess::~SimProcess() {
    try {
        stop();
    } catch (...) {
    }
}

void SimProcess::start() {
    if (port_ == 0 && stickyPort() != 0) {
        // Ask for the port of the previous simulator; fall back to a free one.
        port_ = stickyPort();
        try {
            launch();
            return;
        } catch (const std::exception&) {
            port_ = 0;
        }
    }
    launch();
}

void SimProcess::launch() {
    std::vector<std::string> args = {LIMSSIM_EXE,
                                     "--db",
                                     (folder_ / "lims.db").string(),
                                     "--port",
                                     std::to_string(port_),
                                     "--print-port",
                                     "--log-statements",
                                     (folder_ / "statements.log").string(),
                                     "--faults",
                                     (folder_ / "faults.txt").string(),
                                     "--run-folder",
                                     runFolder_.string()};
    if (options_.counter) {
        args.insert(args.end(), {"--results-folder", resultsFolder().string(), "--counter-delay",
                                 std::to_string(options_.counterDelayMs)});
    }
    const fs::path tls = folder_ / "tls";
    if (options_.encrypted) {
        if (!fs::exists(tls / "lims.pem")) {
            const std::string command = "bash -c '. \"" + std::string(SOURCE_DIR) +
                                        "/scripts/lib/demo-tls.sh\" && make_tls_ca \"" +
                                        tls.string() + "\" && make_tls_server \"" + tls.string() +
                                        "\" lims DNS:localhost,IP:127.0.0.1'";
            if (std::system(command.c_str()) != 0)
                throw std::runtime_error("cannot make the test certificates");
        }
        args.insert(args.end(), {"--tls-cert", (tls / "lims.pem").string(), "--tls-key",
                                 (tls / "lims.key").string(), "--require-encryption"});
    }
    if (!options_.seedSql.empty()) {
        args.push_back("--seed");
        args.push_back((folder_ / "seed.sql").string());
    } else if (!options_.demoData) {
        args.push_back("--no-demo");
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = (folder_ / "sim.stderr").string();

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Dies with the test process, so a crashed test leaves nothing running.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::setenv("LIMSSIM_PASSWORD", kPassword, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    pid_ = pid;

    const int port = readPrintedPort(out[0], 10);
    ::close(out[0]);
    if (port <= 0) {
        stop();
        throw std::runtime_error("lims-sim did not report its port within 10 s: " +
                                 readFile(errPath));
    }
    port_ = port;
    setStickyPort(port);

    writeOdbcConfig(folder_, port_, options_.encrypted ? (tls / "ca.pem").string() : "");
}

void SimProcess::freeze() {
    if (pid_ > 0 && ::kill(pid_, SIGSTOP) == 0) frozen_ = true;
}

void SimProcess::thaw() {
    if (pid_ > 0 && frozen_) ::kill(pid_, SIGCONT);
    frozen_ = false;
}

void SimProcess::stop() {
    if (pid_ <= 0) return;
    thaw();  // a stopped process would not see the SIGTERM
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
}

void SimProcess::restart() {
    stop();
    start();
}

std::string SimProcess::connectionString() const {
    return std::string("DSN=LIMSLINK_ODBC;UID=") + kLogin + ";PWD=" + kPassword + ";";
}

std::string SimProcess::driverConnectionString() const {
    return "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=" + std::to_string(port_) +
           ";TDS_Version=7.4;ClientCharset=UTF-8;UID=" + kLogin + ";PWD=" + kPassword + ";";
}

std::vector<std::string> SimProcess::statementLog() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(folder_ / "statements.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void SimProcess::clearStatementLog() {
    // The simulator appends (O_APPEND), so truncating in place is safe.
    std::ofstream(folder_ / "statements.log", std::ios::trunc);
}

void SimProcess::setFaults(const std::string& text) {
    options_.faults = text;
    writeFile(folder_ / "faults.txt", text);
}

std::vector<std::vector<std::string>> SimProcess::query(const std::string& sql) const {
    sqlite3* db = nullptr;
    const std::string path = (folder_ / "lims.db").string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 5000);
    std::vector<std::vector<std::string>> rows;
    char* err = nullptr;
    const int rc = sqlite3_exec(
        db, sql.c_str(),
        [](void* ctx, int n, char** values, char**) {
            auto* out = static_cast<std::vector<std::vector<std::string>>*>(ctx);
            std::vector<std::string> row;
            for (int i = 0; i < n; ++i) row.emplace_back(values[i] ? values[i] : "");
            out->push_back(std::move(row));
            return 0;
        },
        &rows, &err);
    std::string why = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("query failed: " + why + " in: " + sql);
    return rows;
}

}  // namespace testsupport
