// Faulty peers on raw sockets must not disturb the other connections; clients other than
// the C ODBC one (tsql, isql, pyodbc) get the same answers.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "harness.h"
#include "tds/wire.h"

using simtest::commandOutput;
using simtest::LocalServer;
using simtest::OdbcConnection;

namespace {

// Reads until the peer closes or `ms` pass; true when it closed.
bool closedWithin(int fd, int ms) {
    std::array<char, 4096> buf{};
    for (int waited = 0; waited < ms; waited += 50) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0) return true;
        }
    }
    return false;
}

void sendAll(int fd, const tds::Bytes& b) {
    ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
}

tds::Bytes packet(std::uint8_t type, const tds::Bytes& payload) {
    tds::Bytes out;
    tds::appendPackets(out, type, payload.data(), payload.size(), 4096);
    return out;
}

}  // namespace

TEST(Robustness, BadPeersAreClosedWhileAnotherConnectionKeepsWorking) {
    LocalServer server;
    OdbcConnection good;
    ASSERT_TRUE(SQL_SUCCEEDED(good.connect(server.dsnConnection()))) << good.diagText();

    const tds::Bytes garbage = {'G', 'E', 'T', ' ', '/', ' ',  'H',  'T',  'T',
                                'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'};
    tds::Bytes badLogin = packet(tds::kLogin7, tds::Bytes(40, 0xEE));
    tds::Bytes shortLength = {0x12, 0x01, 0x00, 0x03, 0, 0, 0, 0};
    tds::Bytes batchBeforeLogin = packet(tds::kSqlBatch, {4, 0, 0, 0, 'x', 0});
    for (const auto& bytes : {garbage, badLogin, shortLength, batchBeforeLogin}) {
        const int fd = simtest::rawConnect(server.port());
        ASSERT_GE(fd, 0);
        sendAll(fd, bytes);
        EXPECT_TRUE(closedWithin(fd, 3000));
        ::close(fd);
        ASSERT_EQ(good.exec("select values"), SQL_SUCCESS) << good.diagText();
    }

    // A truncated packet followed by silence: that connection waits, the others do not.
    const int stuck = simtest::rawConnect(server.port());
    const tds::Bytes half = {0x12, 0x01, 0x00, 0x40, 0, 0, 1, 0, 1, 2, 3};
    sendAll(stuck, half);
    ASSERT_EQ(good.exec("select values"), SQL_SUCCESS) << good.diagText();
    OdbcConnection another;
    ASSERT_TRUE(SQL_SUCCEEDED(another.connect(server.driverConnection()))) << another.diagText();
    EXPECT_EQ(another.exec("select two"), SQL_SUCCESS);
    ::close(stuck);  // and it does not keep the server from stopping
}

TEST(Robustness, ManyConnectionsAtOnce) {
    LocalServer server;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            OdbcConnection c;
            if (!SQL_SUCCEEDED(c.connect(server.driverConnection()))) return;
            for (int i = 0; i < 50; ++i)
                if (c.exec("select values") != SQL_SUCCESS) return;
            ++ok;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 16);
    EXPECT_EQ(server.engine().executed().size(), 16u * 50u);
}

TEST(OtherClients, TsqlIsqlAndPyodbcReadTheSameRows) {
    LocalServer server;
    const std::string port = std::to_string(server.port());
    const std::string env = "ODBCSYSINI=" + server.folder().string() +
                            " ODBCINI=" + (server.folder() / "odbc.ini").string() + " ";

    const std::string tsql =
        commandOutput("printf 'select values\\ngo\\nexit\\n' | timeout 20 tsql -H 127.0.0.1 -p " +
                      port + " -U labclient -P rb2716qm 2>&1");
    EXPECT_NE(tsql.find("Öl-Probe ✓"), std::string::npos) << tsql;
    EXPECT_NE(tsql.find("WHEN_TAKEN"), std::string::npos) << tsql;

    const std::string isql =
        commandOutput("echo 'select values' | " + env +
                      "timeout 20 isql -b -e LIMSLINK_ODBC labclient rb2716qm 2>&1");
    EXPECT_NE(isql.find("46.25"), std::string::npos) << isql;
    EXPECT_NE(isql.find("3 rows fetched"), std::string::npos) << isql;

    const std::string script =
        "import pyodbc\n"
        "for cs in ['DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm',\n"
        "           'DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=" +
        port +
        ";TDS_Version=7.4;UID=labclient;PWD=rb2716qm']:\n"
        "    c = pyodbc.connect(cs, autocommit=True, timeout=5)\n"
        "    cur = c.cursor()\n"
        "    cur.execute('select values')\n"
        "    print([d[0] for d in cur.description])\n"
        "    for r in cur.fetchall(): print(list(r))\n"
        "    c.close()\n";
    const std::string py =
        commandOutput(env + "timeout 30 /usr/bin/python3 -c \"" + script + "\" 2>&1");
    EXPECT_NE(py.find("['ID', 'NAME', 'VISC', 'WHEN_TAKEN', 'NOTE']"), std::string::npos) << py;
    EXPECT_NE(
        py.find(
            "[7, 'Öl-Probe ✓', 46.25, datetime.datetime(2023, 11, 14, 22, 13, 20, 500000), None]"),
        std::string::npos)
        << py;
}

namespace {

tds::Bytes batch(const std::string& text) {
    tds::Bytes b = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    tds::appendUtf16le(b, text);
    return packet(tds::kSqlBatch, b);
}

// The status of the last DONE token of a reply (DONE is 13 bytes at the end).
int lastDoneStatus(const tds::Bytes& reply) {
    if (reply.size() < 13 || reply[reply.size() - 13] != 0xFD) return -1;
    return reply[reply.size() - 12] | (reply[reply.size() - 11] << 8);
}

}  // namespace

TEST(Robustness, AttentionIsAcknowledgedAfterACompleteAnswerAndWhileIdle) {
    LocalServer server("match=\"select slow\" delay=10000\n");
    const int fd = simtest::rawConnect(server.port());
    ASSERT_GE(fd, 0);
    tds::PacketDecoder replies;
    sendAll(fd, packet(tds::kPrelogin, {0xFF}));
    ASSERT_TRUE(simtest::readReply(fd, replies));
    sendAll(fd, packet(tds::kLogin7, simtest::buildLogin7("LabClient", "rb2716qm", "lab")));
    const auto login = simtest::readReply(fd, replies);
    ASSERT_TRUE(login);
    ASSERT_EQ(lastDoneStatus(*login), 0);
    EXPECT_NE(std::find(login->begin(), login->end(), 0xAD), login->end());  // LOGINACK

    // Batch and attention back to back: the full answer, then the acknowledgement.
    tds::Bytes both = batch("select values");
    const tds::Bytes attention = packet(tds::kAttention, {});
    both.insert(both.end(), attention.begin(), attention.end());
    sendAll(fd, both);
    const auto answer = simtest::readReply(fd, replies);
    ASSERT_TRUE(answer);
    EXPECT_EQ(lastDoneStatus(*answer), tds::kDoneCount);
    const auto ack = simtest::readReply(fd, replies);
    ASSERT_TRUE(ack);
    EXPECT_EQ(lastDoneStatus(*ack), tds::kDoneAttention);

    // During a delay the attention cuts the wait short and the statement is not run: the
    // interrupted answer ends with a final DONE, then the acknowledgement comes in a message
    // of its own.
    const auto t0 = std::chrono::steady_clock::now();
    sendAll(fd, batch("select slow"));
    sendAll(fd, attention);
    const auto interrupted = simtest::readReply(fd, replies);
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(*interrupted, (tds::Bytes{0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const auto cut = simtest::readReply(fd, replies);
    ASSERT_TRUE(cut);
    EXPECT_EQ(lastDoneStatus(*cut), tds::kDoneAttention);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));

    // Idle attention, then business as usual on the same socket.
    sendAll(fd, attention);
    const auto idle = simtest::readReply(fd, replies);
    ASSERT_TRUE(idle);
    EXPECT_EQ(lastDoneStatus(*idle), tds::kDoneAttention);
    sendAll(fd, batch("select two"));
    const auto two = simtest::readReply(fd, replies);
    ASSERT_TRUE(two);
    EXPECT_EQ(lastDoneStatus(*two), tds::kDoneCount);
    EXPECT_EQ(server.engine().executed(),
              (std::vector<std::string>{"select values", "select two"}));

    // Malformed batch text: an error answer, and the connection stays usable.
    tds::Bytes odd = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0,    0,
                      0,  0, 0, 0, 0,  0, 1, 0, 0, 0, 0x00, 0xDC};  // lone low surrogate
    sendAll(fd, packet(tds::kSqlBatch, odd));
    const auto refused = simtest::readReply(fd, replies);
    ASSERT_TRUE(refused);
    EXPECT_EQ(lastDoneStatus(*refused), tds::kDoneError);
    sendAll(fd, batch("select two"));
    ASSERT_TRUE(simtest::readReply(fd, replies));
    ::close(fd);
}

TEST(Robustness, LoginsTheServerCannotServeAreRefusedInTheClientsOwnTerms) {
    LocalServer server;
    // A PRELOGIN that asks for encryption gets its answer (NOT_SUP), then the connection ends
    // before a login can travel in the clear.
    for (const std::uint8_t encryption : {tds::kEncryptOn, tds::kEncryptReq}) {
        const int fd = simtest::rawConnect(server.port());
        ASSERT_GE(fd, 0);
        tds::PacketDecoder replies;
        sendAll(fd, packet(tds::kPrelogin, {0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, encryption}));
        const auto reply = simtest::readReply(fd, replies);
        ASSERT_TRUE(reply);
        EXPECT_EQ(tds::parsePrelogin(*reply, nullptr)->encryption, tds::kEncryptNotSup);
        sendAll(fd, packet(tds::kLogin7, simtest::buildLogin7("labclient", "rb2716qm", "lab")));
        EXPECT_TRUE(closedWithin(fd, 3000));
        ::close(fd);
    }

    // A TDS 7.1 login: ERROR 4002 and a DONE with a 4-byte row count, as 7.1 reads it.
    const int fd = simtest::rawConnect(server.port());
    ASSERT_GE(fd, 0);
    tds::PacketDecoder replies;
    sendAll(fd,
            packet(tds::kLogin7, simtest::buildLogin7("labclient", "rb2716qm", "lab", 0x71000001)));
    const auto refusal = simtest::readReply(fd, replies);
    ASSERT_TRUE(refusal);
    ASSERT_GE(refusal->size(), 9u);
    EXPECT_EQ(refusal->front(), 0xAA);
    EXPECT_EQ(tds::Bytes(refusal->end() - 9, refusal->end()),
              (tds::Bytes{0xFD, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(closedWithin(fd, 3000));
    ::close(fd);
}

TEST(Robustness, ConnectionsBeyondTheLimitAreRefusedWith17809) {
    LocalServer server("", 2);
    OdbcConnection a;
    auto b = std::make_unique<OdbcConnection>();
    ASSERT_TRUE(SQL_SUCCEEDED(a.connect(server.driverConnection()))) << a.diagText();
    ASSERT_TRUE(SQL_SUCCEEDED(b->connect(server.driverConnection()))) << b->diagText();
    OdbcConnection third;
    EXPECT_EQ(third.connect(server.driverConnection()), SQL_ERROR);
    EXPECT_TRUE(third.hasNative(17809)) << third.diagText();
    // Far beyond the limit a connection is closed at once, without a thread of its own.
    std::vector<int> extra;
    for (int i = 0; i < tds::kRefusalSlots + 4; ++i)
        extra.push_back(simtest::rawConnect(server.port()));
    int closedAtOnce = 0;
    for (int fd : extra) closedAtOnce += closedWithin(fd, 200) ? 1 : 0;
    EXPECT_GE(closedAtOnce, 4);
    for (int fd : extra) ::close(fd);
    ASSERT_EQ(a.exec("select values"), SQL_SUCCESS) << a.diagText();
    b.reset();
    OdbcConnection fourth;
    for (int tries = 0; tries < 50 && !SQL_SUCCEEDED(fourth.connect(server.driverConnection()));
         ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(fourth.exec("select two"), SQL_SUCCESS) << fourth.diagText();
}

namespace {
// CPU time (user + system, in clock ticks) the process has used.
long cpuTicks(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char buf[1024] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char* p = std::strrchr(buf, ')');
    if (!p || n == 0) return -1;
    long utime = 0, stime = 0;
    // After the command name: state, then fields 4..13, then utime (14) and stime (15).
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) !=
        2)
        return -1;
    return utime + stime;
}
}  // namespace

// Out of file descriptors, lims-sim waits instead of spinning on the listening socket, and
// serves again once descriptors are free.
TEST(Robustness, OutOfDescriptorsTheListenerBacksOffAndRecovers) {
    const std::string exe = LIMSSIM_EXE;
    ASSERT_FALSE(exe.empty());
    const auto folder =
        std::filesystem::temp_directory_path() / ("limssim-fd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string db = (folder / "store.db").string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const rlimit lim{40, 40};
        ::setrlimit(RLIMIT_NOFILE, &lim);
        ::dup2(out[1], 1);
        ::execl(exe.c_str(), exe.c_str(), "--db", db.c_str(), "--port", "0", "--print-port",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char line[32] = {};
    FILE* f = ::fdopen(out[0], "r");
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    const int port = std::atoi(line);
    ASSERT_GT(port, 0);

    std::vector<int> idle;
    for (int i = 0; i < 60; ++i) idle.push_back(simtest::rawConnect(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = cpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long used = cpuTicks(pid) - before;
    EXPECT_LT(used, ::sysconf(_SC_CLK_TCK) / 4) << "lims-sim spun while out of descriptors";

    for (int fd : idle) ::close(fd);
    OdbcConnection c;
    const std::string cs = "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=" + std::to_string(port) +
                           ";TDS_Version=7.4;UID=labclient;PWD=rb2716qm;";
    const auto t0 = std::chrono::steady_clock::now();
    bool connected = false;
    while (!connected && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10))
        connected = SQL_SUCCEEDED(c.connect(cs));
    EXPECT_TRUE(connected) << c.diagText();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(f);
    std::filesystem::remove_all(folder);
}

namespace {
// A PRELOGIN and a LOGIN7 sent on a raw socket; the answer to the login (nullopt when the
// connection closed first).
std::optional<tds::Bytes> rawLogin(int fd) {
    tds::PacketDecoder replies;
    sendAll(fd, packet(tds::kPrelogin, {0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, tds::kEncryptNotSup}));
    if (!simtest::readReply(fd, replies)) return std::nullopt;
    sendAll(fd, packet(tds::kLogin7, simtest::buildLogin7("labclient", "rb2716qm", "lab")));
    return simtest::readReply(fd, replies);
}
}  // namespace

// A connection that does not log in within --login-timeout is closed, and standard error
// says so with its address; a client that logs in is not hurried.
TEST(Robustness, AConnectionThatDoesNotLogInIsClosedAfterTheLoginTimeout) {
    simtest::SimChild sim({"--login-timeout", "1"});
    ASSERT_GT(sim.start(), 0) << sim.errors();
    const int silent = simtest::rawConnect(sim.port());
    ASSERT_GE(silent, 0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(closedWithin(silent, 5000));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GT(took, std::chrono::milliseconds(700));
    EXPECT_LT(took, std::chrono::seconds(4));
    ::close(silent);
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(
        c.connect("DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=" + std::to_string(sim.port()) +
                  ";TDS_Version=7.4;UID=labclient;PWD=rb2716qm;")))
        << c.diagText();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(c.exec("select * from labrack.dbo.Lab_Software_Settings (nolock) order by "
                     "software_id, Setting"),
              SQL_SUCCESS)
        << c.diagText();
    EXPECT_NE(sim.errors().find("closing the connection from 127.0.0.1:"), std::string::npos);
    EXPECT_NE(sim.errors().find(": no login within 1 s"), std::string::npos) << sim.errors();
    EXPECT_EQ(sim.stop(), 0);
}

// Silent sockets from an address that never logged in cannot take the slots kept for
// addresses that did: a station that logged in before still gets in.
TEST(Robustness, SlotsAreKeptForAddressesThatLoggedInBefore) {
    LocalServer server("", 4, [](tds::ServerConfig& c) { c.loginSeconds = 30; });
    {
        OdbcConnection station;  // 127.0.0.1 logs in once
        ASSERT_TRUE(SQL_SUCCEEDED(station.connect(server.driverConnection())))
            << station.diagText();
    }
    // Three of the four slots may be held by 127.0.0.2, which never logged in.
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(simtest::rawConnect(server.port(), "127.0.0.2"));
        ASSERT_GE(silent.back(), 0);
    }
    const int fourth = simtest::rawConnect(server.port(), "127.0.0.2");
    ASSERT_GE(fourth, 0);
    const auto refusal = rawLogin(fourth);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->front(), 0xAA);  // ERROR 17809
    EXPECT_TRUE(closedWithin(fourth, 3000));
    ::close(fourth);
    // (The first station's slot is given back when the server has seen it close.)
    OdbcConnection station;
    bool connected = false;
    for (int tries = 0; tries < 50 && !connected; ++tries) {
        connected = SQL_SUCCEEDED(station.connect(server.driverConnection()));
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(connected) << station.diagText();
    EXPECT_EQ(station.exec("select values"), SQL_SUCCESS) << station.diagText();
    // Once one of them logs in, its address is known too.
    const auto ack = rawLogin(silent[0]);
    ASSERT_TRUE(ack);
    EXPECT_NE(ack->front(), 0xAA);
    for (int fd : silent) ::close(fd);
}

// A flood of bad connections writes a few lines and then a count, not a line each.
TEST(Robustness, LinesAboutBadConnectionsAreRateLimited) {
    simtest::SimChild sim({});
    ASSERT_GT(sim.start(), 0) << sim.errors();
    const tds::Bytes garbage = {'G', 'E', 'T', ' ', '/', ' ',  'H',  'T',  'T',
                                'P', '/', '1', '.', '1', '\r', '\n', '\r', '\n'};
    constexpr int kBad = 40;
    for (int i = 0; i < kBad; ++i) {
        const int fd = simtest::rawConnect(sim.port());
        ASSERT_GE(fd, 0);
        sendAll(fd, garbage);
        EXPECT_TRUE(closedWithin(fd, 3000));
        ::close(fd);
    }
    EXPECT_EQ(sim.stop(), 0);
    const std::string errors = sim.errors();
    int lines = 0;
    for (std::size_t at = 0;
         (at = errors.find("closing the connection from", at)) != std::string::npos; ++at)
        ++lines;
    // Ten lines, then the rest as a count with the last of them.
    EXPECT_EQ(lines, tds::kNoteBurst + 1) << errors;
    EXPECT_NE(errors.find("lims-sim: " + std::to_string(kBad - tds::kNoteBurst) +
                          " more lines about connections within 10 s not shown"),
              std::string::npos)
        << errors;
}
