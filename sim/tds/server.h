// The TDS listener: one thread per connection, each answering PRELOGIN, LOGIN7, SQL batches
// (through lims::Engine), transaction requests and attentions. A faulty connection is
// closed without disturbing the others. At most maxConnections are served at once; a few
// more are answered with SQL Server's refusal (17809) at login, and beyond those a
// connection is closed at once, so threads never exceed maxConnections + kRefusalSlots.
// A connection must log in within loginSeconds, and connections from addresses that never
// logged in may hold at most the slots not kept for addresses that did (a quarter), so
// silent sockets cannot lock the stations out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lims/engine.h"
#include "tds/faults.h"
#include "tds/statement_log.h"
#include "tds/tls.h"

namespace tds {

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    int port = 0;  // 0 = any free port
    std::string login = "labclient";
    std::string password;
    std::string faultFile;     // "" = no faults
    std::string statementLog;  // "" = no log
    std::string serverName = "LIMSSIM";
    int maxConnections = 256;
    int loginSeconds = 10;  // time from connect to a completed login
    // PEM files; both set = TLS offered to clients.
    std::string tlsCert;
    std::string tlsKey;
    bool requireEncryption = false;  // refuse clients that do not encrypt (needs TLS)
};

// What in the configuration cannot work whatever the machine ("" when nothing): half a TLS
// pair, --require-encryption without one.
std::string settingsProblem(const ServerConfig& config);

// Connections beyond the limit that still get a refusal they can read.
constexpr int kRefusalSlots = 8;
// One slot in kKeptShare is kept for addresses that have logged in before.
constexpr int kKeptShare = 4;
// Messages about bad connections: at most kNoteBurst in kNoteSeconds, the rest counted.
constexpr int kNoteBurst = 10;
constexpr int kNoteSeconds = 10;

// Standard error's lines about connections, rate-limited: a flood of bad connections writes
// a count per interval, not a line each.
class ConnectionNotes {
public:
    void note(const std::string& text);
    // Says how many lines were held back once their interval is over (`now`: at once).
    void flush(bool now);
    bool holding() const;

private:
    void sayHeld();
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point start_{};
    int shown_ = 0;
    long held_ = 0;
    std::string lastHeld_;
};

class Server {
public:
    Server(lims::Engine& engine, ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Loads the certificate, binds and listens; false with a reason in *error. After a
    // failure, badSettings() tells a setting that cannot work (a TLS pair that is half given,
    // a key behind a passphrase) from a failure of the machine (a port in use).
    bool listen(std::string* error);
    bool badSettings() const { return badSettings_; }
    int port() const { return port_; }
    // Accepts connections until stop(); returns after every connection thread has been
    // joined (ended, its thread-local state released), so the Server may then be destroyed.
    void run();
    // Safe from a signal handler.
    void stop();

private:
    friend class Connection;
    struct Accepted {
        int fd;
        bool refuse;
        bool stranger;          // from an address that never logged in, not logged in yet
        std::uint32_t address;  // IPv4, network order
        std::string peer;       // "address:port", for messages
    };
    void worker(Accepted first);
    void loggedIn(Accepted& connection);
    void track(int fd, bool add);
    void backOff();
    void wake();
    void reapEndedWorkers();
    void joinWorkers();

    lims::Engine& engine_;
    ServerConfig config_;
    FaultSet faults_;
    StatementLog log_;
    ConnectionNotes notes_;
    bool badSettings_ = false;
    std::unique_ptr<TlsContext> tls_;  // null: encryption not supported
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable work_;  // a connection waits for an idle worker
    std::set<int> connections_;
    std::vector<Accepted> queued_;  // accepted, not yet taken by a worker
    // Every worker thread started and not yet joined; run() joins those that ended (listed
    // in endedWorkers_) as it goes, and all of them before it returns.
    std::unordered_map<std::thread::id, std::thread> workers_;
    std::vector<std::thread::id> endedWorkers_;
    int idleWorkers_ = 0;  // workers waiting for a connection
    int serving_ = 0;      // connections accepted within the limit
    int refusing_ = 0;     // connections beyond it, being refused
    int strangers_ = 0;    // served connections from new addresses that have not logged in
    std::unordered_set<std::uint32_t> loggedInBefore_;  // addresses, at most kMaxKnown
};

}  // namespace tds
