// The TDS listener: one thread per connection, each answering PRELOGIN, LOGIN7, SQL batches
// (through lims::Engine), transaction requests and attentions. A faulty connection is
// closed without disturbing the others. At most maxConnections are served at once; a few
// more are answered with SQL Server's refusal (17809) at login, and beyond those a
// connection is closed at once, so threads never exceed maxConnections + kRefusalSlots.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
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
    // PEM files; both set = TLS offered to clients.
    std::string tlsCert;
    std::string tlsKey;
    bool requireEncryption = false;  // refuse clients that do not encrypt (needs TLS)
};

// Connections beyond the limit that still get a refusal they can read.
constexpr int kRefusalSlots = 8;

class Server {
public:
    Server(lims::Engine& engine, ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Loads the certificate, binds and listens; false with a reason in *error.
    bool listen(std::string* error);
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
    };
    void worker(Accepted first);
    void track(int fd, bool add);
    void backOff();
    void wake();
    void reapEndedWorkers();
    void joinWorkers();

    lims::Engine& engine_;
    ServerConfig config_;
    FaultSet faults_;
    StatementLog log_;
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
};

}  // namespace tds
