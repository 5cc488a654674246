// Stopping the server ends and joins every connection thread, however busy, before run()
// returns, so the Server can be destroyed and the process end with nothing left running.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "harness.h"
#include "tds/server.h"
#include "tds/wire.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::atomic<int> threadsMarked{0};
std::atomic<int> threadsExited{0};

// Per-thread state released slowly when its thread ends, as a TLS library's is: the exit is
// only counted once the thread has really finished, not when its work returned.
struct ThreadExitMark {
    ThreadExitMark() { ++threadsMarked; }
    ~ThreadExitMark() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ++threadsExited;
    }
};

class MarkingEngine : public lims::Engine {
public:
    lims::Outcome execute(const std::string&) override {
        thread_local ThreadExitMark mark;
        lims::Outcome out;
        out.rowsAffected = 1;
        return out;
    }
};

tds::Bytes packet(std::uint8_t type, const tds::Bytes& payload) {
    tds::Bytes out;
    tds::appendPackets(out, type, payload.data(), payload.size(), 4096);
    return out;
}

tds::Bytes batch(const std::string& text) {
    tds::Bytes b = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    tds::appendUtf16le(b, text);
    return packet(tds::kSqlBatch, b);
}

bool sendAll(int fd, const tds::Bytes& b) {
    return ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
}

// A logged-in connection that has run one statement (so its thread carries a mark).
int loggedInConnection(int port) {
    const int fd = simtest::rawConnect(port);
    if (fd < 0) return -1;
    tds::PacketDecoder replies;
    if (!sendAll(fd, packet(tds::kLogin7, simtest::buildLogin7("labclient", "pw", "lab"))) ||
        !simtest::readReply(fd, replies) || !sendAll(fd, batch("select 1")) ||
        !simtest::readReply(fd, replies)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool fileHolds(const fs::path& path, const std::string& part) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find(part) != std::string::npos;
}

}  // namespace

TEST(ServerStop, JoinsEveryConnectionThreadEvenDuringAMinuteLongFaultDelay) {
    const fs::path folder =
        fs::path(TEST_BINARY_DIR) / "sim-runs" / ("ServerStop-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "faults.txt") << "match=\"select slow\" delay=60000\n";

    MarkingEngine engine;
    tds::ServerConfig config;
    config.password = "pw";
    config.faultFile = (folder / "faults.txt").string();
    config.statementLog = (folder / "statements.log").string();
    auto server = std::make_unique<tds::Server>(engine, config);
    std::string error;
    ASSERT_TRUE(server->listen(&error)) << error;
    threadsMarked = 0;
    threadsExited = 0;
    std::thread runner([&] { server->run(); });
    // A failed assertion below still stops the server before the thread is destroyed.
    struct StopOnExit {
        tds::Server& server;
        std::thread& runner;
        ~StopOnExit() {
            if (!runner.joinable()) return;
            server.stop();
            runner.join();
        }
    } stopOnExit{*server, runner};

    // Many connections held open, each on a thread of its own that ran a statement; one of
    // them is then held in the fault delay; one more is connected but silent (a blocking
    // read waiting for its login).
    constexpr int kConnections = 12;
    std::vector<int> fds;
    for (int i = 0; i < kConnections; ++i) {
        const int fd = loggedInConnection(server->port());
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
    }
    ASSERT_TRUE(sendAll(fds.front(), batch("select slow")));
    const int silent = simtest::rawConnect(server->port());
    ASSERT_GE(silent, 0);
    fds.push_back(silent);
    const auto waitUntil = Clock::now() + std::chrono::seconds(5);
    while (!fileHolds(config.statementLog, "select slow") && Clock::now() < waitUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fileHolds(config.statementLog, "select slow"));
    ASSERT_EQ(threadsMarked.load(), kConnections);

    const auto stopped = Clock::now();
    server->stop();
    runner.join();
    // The bound only keeps a broken stop from passing after the delay ran out.
    EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(5));
    // run() returned only after every thread had finished, its thread-local state included.
    EXPECT_EQ(threadsExited.load(), kConnections);
    server.reset();
    for (const int fd : fds) ::close(fd);
    fs::remove_all(folder);
}
