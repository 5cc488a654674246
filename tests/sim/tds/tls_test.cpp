// The encrypted LIMS link: lims-sim with a certificate, reached through the station's road
// (unixODBC + FreeTDS) and tsql, with a recording relay on loopback in between.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "harness.h"
#include "tds/wire.h"

using simtest::commandOutput;
using simtest::LocalServer;
using simtest::OdbcConnection;
namespace fs = std::filesystem;

namespace {

// Throwaway certificates, made once per test program with scripts/lib/demo-tls.sh: a CA and,
// signed by it, a server certificate for localhost / 127.0.0.1, an expired one and one for
// another host name; a second CA that signed none of them.
class Certificates {
public:
    static const Certificates& get() {
        static Certificates certs;
        return certs;
    }
    fs::path dir;
    std::string file(const std::string& name) const { return (dir / name).string(); }

private:
    Certificates() {
        dir = fs::temp_directory_path() / ("limssim-tls-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string d = dir.string();
        const std::string script = std::string(SOURCE_DIR) + "/scripts/lib/demo-tls.sh";
        const std::string command =
            "bash -c '. \"" + script + "\" && make_tls_ca \"" + d + "\" && make_tls_server \"" + d +
            "\" server DNS:localhost,IP:127.0.0.1 && make_tls_server \"" + d +
            "\" expired DNS:localhost,IP:127.0.0.1 20200101000000Z 20200201000000Z && " +
            "make_tls_server \"" + d + "\" elsewhere DNS:elsewhere.example && make_tls_ca \"" + d +
            "/other\" && make_tls_server \"" + d +
            "\" future DNS:localhost,IP:127.0.0.1 20990101000000Z 20991231000000Z'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make certificates");
        // A key behind a passphrase, with its certificate; the server's key readable by its
        // group and by everybody.
        const std::string more =
            "cd \"" + d + "\" && openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 " +
            "-aes-256-cbc -pass pass:hidden -out locked.key 2>/dev/null && openssl req -new " +
            "-x509 -key locked.key -passin pass:hidden -subj /CN=localhost -days 2 " +
            "-out locked.pem 2>/dev/null && cp server.key group.key && chmod 640 group.key && " +
            "cp server.key own.key && chmod 640 own.key && cp server.key world.key && " +
            "chmod 644 world.key && (chgrp 65534 group.key 2>/dev/null || true)";
        if (std::system(more.c_str()) != 0) throw std::runtime_error("cannot make keys");
    }
    ~Certificates() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A TCP relay on loopback that records every byte both ways.
class RecordingRelay {
public:
    explicit RecordingRelay(int upstreamPort) : upstream_(upstreamPort) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~RecordingRelay() {
        stop_ = true;
        thread_.join();
        ::close(listenFd_);
    }
    int port() const { return port_; }
    tds::Bytes recorded() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    bool holds(const tds::Bytes& needle) const {
        const auto all = recorded();
        return !needle.empty() &&
               std::search(all.begin(), all.end(), needle.begin(), needle.end()) != all.end();
    }

private:
    void run() {
        while (!stop_) {
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int client = ::accept(listenFd_, nullptr, nullptr);
            if (client < 0) continue;
            const int server = simtest::rawConnect(upstream_);
            pump(client, server);
            ::close(client);
            ::close(server);
        }
    }
    void pump(int a, int b) {
        std::array<std::uint8_t, 16384> buf{};
        while (!stop_) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[i].fd, buf.data(), buf.size(), 0);
                if (n <= 0) return;
                {
                    std::lock_guard lock(mutex_);
                    bytes_.insert(bytes_.end(), buf.begin(), buf.begin() + n);
                }
                if (::send(p[1 - i].fd, buf.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL) != n)
                    return;
            }
        }
    }
    int upstream_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    tds::Bytes bytes_;
};

tds::Bytes utf16(const std::string& s) {
    tds::Bytes b;
    tds::appendUtf16le(b, s);
    return b;
}

// A freetds.conf section named `name` for localhost:port with the given extra lines, added
// to the private freetds.conf the harness wrote.
void addServerSection(const LocalServer& server, const std::string& name, int port,
                      const std::string& lines) {
    std::ofstream out(server.folder() / "freetds.conf", std::ios::app);
    out << "[" << name << "]\n\thost = localhost\n\tport = " << port
        << "\n\ttds version = 7.4\n\tclient charset = UTF-8\n"
        << lines;
}

std::string viaSection(const std::string& name) {
    return "DRIVER=FreeTDS;Servername=" + name + ";UID=labclient;PWD=rb2716qm;";
}

auto withCertificate(const std::string& name, bool require = false) {
    return [name, require](tds::ServerConfig& c) {
        c.tlsCert = Certificates::get().file(name + ".pem");
        c.tlsKey = Certificates::get().file(name + ".key");
        c.requireEncryption = require;
    };
}

}  // namespace

// With encryption required, neither the LIMS password, nor a technician's password, nor any
// statement text is on the wire; with only the login encrypted (FreeTDS's "request") the
// LIMS password is hidden but the statements are not; with encryption off all of them can
// be read (the LIMS password in its LOGIN7 obfuscation), so the check can fail.
TEST(Tls, TheRecordedWireHoldsNoSecretWhenEncrypted) {
    LocalServer server("", 0, withCertificate("server"));
    const std::string statement = "exec lab.dbo.validate_password 'Vaq', 'tech-secret-1', 'KESTRA'";
    tds::Bytes limsPassword = utf16("rb2716qm");
    for (auto& b : limsPassword) b = tds::obfuscatePasswordByte(b);
    struct Case {
        const char* encryption;
        bool limsPasswordSeen;
        bool statementSeen;
    };
    for (const Case& k :
         {Case{"require", false, false}, Case{"request", false, true}, Case{"off", true, true}}) {
        RecordingRelay relay(server.port());
        const std::string section = std::string("relay_") + k.encryption;
        addServerSection(server, section, relay.port(),
                         std::string("\tencryption = ") + k.encryption +
                             "\n\tca file = " + Certificates::get().file("ca.pem") + "\n");
        OdbcConnection c;
        ASSERT_TRUE(SQL_SUCCEEDED(c.connect(viaSection(section)))) << k.encryption << c.diagText();
        ASSERT_EQ(c.exec(statement), SQL_SUCCESS) << k.encryption << c.diagText();
        ASSERT_EQ(c.exec("select values"), SQL_SUCCESS) << k.encryption << c.diagText();
        EXPECT_EQ(c.results()[0][0][1], "Öl-Probe ✓");
        EXPECT_EQ(relay.holds(limsPassword), k.limsPasswordSeen) << k.encryption;
        EXPECT_EQ(relay.holds(utf16("tech-secret-1")), k.statementSeen) << k.encryption;
        EXPECT_EQ(relay.holds(utf16("validate_password")), k.statementSeen) << k.encryption;
        EXPECT_EQ(relay.holds(utf16("select values")), k.statementSeen) << k.encryption;
        EXPECT_EQ(relay.holds(utf16("Öl-Probe ✓")), k.statementSeen) << k.encryption;
    }
}

// A client that checks the certificate refuses a server whose certificate was not signed by
// its CA, has expired or names another host; --require-encryption refuses a client that
// offers no encryption and serves one that only asks for it.
TEST(Tls, BadCertificatesAndClearClientsAreRefused) {
    const auto& certs = Certificates::get();
    const std::string checked = "\tencryption = require\n\tca file = ";
    struct Case {
        const char* certificate;
        bool require;
        std::string lines;
        bool connects;
    };
    const Case cases[] = {
        {"server", false, checked + certs.file("ca.pem") + "\n", true},
        {"server", false, checked + certs.file("other/ca.pem") + "\n", false},
        {"expired", false, checked + certs.file("ca.pem") + "\n", false},
        {"elsewhere", false, checked + certs.file("ca.pem") + "\n", false},
        {"server", true, "\tencryption = off\n", false},
        {"server", true, "\tencryption = request\n", true},
    };
    int n = 0;
    for (const Case& k : cases) {
        LocalServer server("", 0, withCertificate(k.certificate, k.require));
        const std::string section = "case" + std::to_string(n++);
        addServerSection(server, section, server.port(), k.lines);
        OdbcConnection c;
        const bool connected = SQL_SUCCEEDED(c.connect(viaSection(section)));
        EXPECT_EQ(connected, k.connects) << section << " " << k.certificate << c.diagText();
        if (connected) {
            EXPECT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();
        } else {
            EXPECT_TRUE(c.hasState("08001")) << section << c.diagText();
        }
    }
}

TEST(Tls, TsqlWithEncryptionRequiredRunsStatements) {
    LocalServer server("", 0, withCertificate("server", true));
    addServerSection(
        server, "tsql_enc", server.port(),
        "\tencryption = require\n\tca file = " + Certificates::get().file("ca.pem") + "\n");
    const std::string out =
        commandOutput("printf 'select values\\ngo\\nexit\\n' | FREETDSCONF=" +
                      (server.folder() / "freetds.conf").string() +
                      " timeout 20 tsql -S tsql_enc -U labclient -P rb2716qm 2>&1");
    EXPECT_NE(out.find("Öl-Probe ✓"), std::string::npos) << out;
}

// A setting that cannot work is a bad command line (status 2), a file that cannot be used a
// failed start (status 1); a key behind a passphrase never makes lims-sim ask for it.
TEST(Tls, UnusableCertificateSettingsStopTheStartWithTheReason) {
    const auto& certs = Certificates::get();
    const struct {
        std::vector<std::string> args;
        const char* reason;
        int status;
    } cases[] = {
        {{"--tls-cert", certs.file("server.pem")}, "needs both --tls-cert and --tls-key", 2},
        {{"--tls-key", certs.file("server.key")}, "needs both --tls-cert and --tls-key", 2},
        {{"--require-encryption"}, "--require-encryption needs --tls-cert and --tls-key", 2},
        {{"--tls-cert", certs.file("locked.pem"), "--tls-key", certs.file("locked.key")},
         "is protected by a passphrase, which lims-sim never asks for",
         2},
        {{"--tls-cert", certs.file("server.pem"), "--tls-key", certs.file("elsewhere.key")},
         "cannot use the private key",
         1},
        {{"--tls-cert", certs.file("missing.pem"), "--tls-key", certs.file("server.key")},
         "cannot use the certificate",
         1},
    };
    for (const auto& k : cases) {
        simtest::SimChild sim(k.args);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(sim.start(), 0) << k.reason;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << k.reason;
        EXPECT_EQ(sim.exitStatus(), k.status) << k.reason << sim.errors();
        EXPECT_NE(sim.errors().find(k.reason), std::string::npos) << sim.errors();
        EXPECT_EQ(sim.errors().find("listening"), std::string::npos) << sim.errors();
        EXPECT_EQ(sim.errors().find("pass phrase"), std::string::npos) << sim.errors();
    }
}

// A certificate outside its validity and a key others may read start the LIMS with a warning.
TEST(Tls, ACertificateOutOfDateOrAKeyOthersMayReadStartsWithAWarning) {
    const auto& certs = Certificates::get();
    const struct {
        const char* certificate;
        const char* key;
        const char* warning;
    } cases[] = {
        {"expired", "expired", "expired.pem expired on Feb  1 00:00:00 2020 GMT"},
        {"future", "future", "future.pem is not valid before Jan  1 00:00:00 2099 GMT"},
        {"server", "group", "group.key (mode 0640) is readable by the group "},
        {"server", "world", "world.key (mode 0644) is readable by every user"},
        {"server", "own", nullptr},  // readable by lims-sim's own group, as the service's key
        {"server", "server", nullptr},
    };
    for (const auto& k : cases) {
        struct stat st {};
        if (std::string(k.key) == "group" &&
            (::stat(certs.file("group.key").c_str(), &st) != 0 || st.st_gid == ::getegid()))
            continue;  // the key's group could not be changed (not root)
        simtest::SimChild sim({"--tls-cert", certs.file(std::string(k.certificate) + ".pem"),
                               "--tls-key", certs.file(std::string(k.key) + ".key")});
        ASSERT_GT(sim.start(), 0) << sim.errors();
        const std::string errors = sim.errors();
        if (k.warning) {
            EXPECT_NE(errors.find(std::string("lims-sim: warning: ")), std::string::npos) << errors;
            EXPECT_NE(errors.find(k.warning), std::string::npos) << errors;
        } else {
            EXPECT_EQ(errors.find("warning"), std::string::npos) << errors;
        }
        EXPECT_EQ(sim.stop(), 0);
    }
}

// When FreeTDS refuses the certificate it ends the handshake; standard error says so with
// the client's address.
TEST(Tls, AHandshakeTheClientEndsIsReportedWithItsAddress) {
    const auto& certs = Certificates::get();
    for (const char* certificate : {"expired", "elsewhere", "server"}) {
        simtest::SimChild sim({"--tls-cert", certs.file(std::string(certificate) + ".pem"),
                               "--tls-key", certs.file(std::string(certificate) + ".key")});
        ASSERT_GT(sim.start(), 0) << sim.errors();
        const bool otherCa = std::string(certificate) == "server";
        const fs::path conf = certs.dir / (std::string("refuse-") + certificate + ".conf");
        {
            std::ofstream out(conf);
            out << "[refusing]\n\thost = localhost\n\tport = " << sim.port()
                << "\n\ttds version = 7.4\n\tencryption = require\n\tca file = "
                << certs.file(otherCa ? "other/ca.pem" : "ca.pem") << "\n";
        }
        const std::string out =
            commandOutput("printf 'select 1\\ngo\\nexit\\n' | FREETDSCONF=" + conf.string() +
                          " timeout 20 tsql -S refusing -U labclient -P rb2716qm 2>&1");
        EXPECT_EQ(out.find("1>"), std::string::npos) << out;  // never got a prompt
        std::string errors;
        for (int waited = 0; waited < 3000; waited += 50) {
            errors = sim.errors();
            if (errors.find("TLS handshake") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_NE(errors.find("lims-sim: closing the connection from 127.0.0.1:"),
                  std::string::npos)
            << certificate << errors;
        EXPECT_NE(errors.find("TLS handshake"), std::string::npos) << certificate << errors;
    }
}

// A client that asks for encryption and then sends its login in clear (or anything but the
// handshake) is closed; the server keeps serving others.
TEST(Tls, AClearLoginWhereTheHandshakeBelongsIsClosed) {
#if defined(__SANITIZE_ADDRESS__)
    // The test passes under the sanitizers, but LeakSanitizer's exit check then crashes on a
    // dynamic thread-local block of this process ("Tracer caught signal 11", DTLS with an
    // impossible range), every time; the plain build runs it.
    GTEST_SKIP() << "LeakSanitizer's exit check crashes after this test (sanitizer fault)";
#endif
    LocalServer server("", 0, withCertificate("server"));
    const int fd = simtest::rawConnect(server.port());
    ASSERT_GE(fd, 0);
    tds::PacketDecoder replies;
    auto sendPacket = [&](std::uint8_t type, const tds::Bytes& payload) {
        tds::Bytes out;
        tds::appendPackets(out, type, payload.data(), payload.size(), 4096);
        ASSERT_EQ(::send(fd, out.data(), out.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(out.size()));
    };
    sendPacket(tds::kPrelogin, {0x01, 0x00, 0x06, 0x00, 0x01, 0xFF, tds::kEncryptOn});
    const auto reply = simtest::readReply(fd, replies);
    ASSERT_TRUE(reply);
    EXPECT_EQ(tds::parsePrelogin(*reply, nullptr)->encryption, tds::kEncryptOn);
    sendPacket(tds::kLogin7, simtest::buildLogin7("labclient", "rb2716qm", "lab"));
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 3000), 1);
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);  // closed, nothing answered
    ::close(fd);
    OdbcConnection c;
    addServerSection(
        server, "after", server.port(),
        "\tencryption = require\n\tca file = " + Certificates::get().file("ca.pem") + "\n");
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(viaSection("after")))) << c.diagText();
    EXPECT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();
}
