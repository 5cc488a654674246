#include "tds/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "logtext/ascii.h"
#include "tds/wire.h"

namespace tds {

namespace {

// Compares without an early exit on the first differing byte.
bool equalsConstantTime(std::string_view a, std::string_view b) {
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

constexpr std::int32_t kProtocolError = 4002;
constexpr std::int32_t kTooManyConnections = 17809;
constexpr int kRefusalSeconds = 10;
constexpr std::size_t kMaxKnown = 65536;  // addresses remembered as having logged in
constexpr const char* kProtocolText =
    "The incoming tabular data stream (TDS) protocol stream is incorrect.";

}  // namespace

// One client socket, served on its own thread. The receive buffer belongs to the thread and
// serves its connections one after another.
class Connection {
public:
    Connection(Server& server, Server::Accepted& accepted, std::vector<std::uint8_t>& readBuf)
        : server_(server),
          accepted_(accepted),
          fd_(accepted.fd),
          refuse_(accepted.refuse),
          readBuf_(readBuf) {}
    void run();

private:
    enum class Wait { Elapsed, Attention, Closed };
    // Why the last read gave nothing.
    enum class ReadEnd { None, PeerClosed, TimedOut, Failed };
    // Where TLS stands: none, the whole connection, or only the client's LOGIN7 packet.
    enum class Crypt { Clear, Full, LoginOnly };

    std::optional<Message> nextMessage();
    bool readSome();
    bool received(const std::uint8_t* data, std::size_t size);
    bool handshake(Crypt mode);
    Wait waitWatchingForAttention(int ms);
    bool send(const Bytes& tokens, bool complete = true);
    bool transmit(const Bytes& packets);
    bool writeSocket(const Bytes& bytes);
    bool handlePrelogin(const Message& m);
    bool handleLogin(const Message& m);
    bool handleBatch(const Message& m);
    bool handleTransaction(const Message& m);
    bool replyError(std::int32_t number, std::uint8_t severity, const std::string& text,
                    std::uint32_t tdsVersion = kTds74);
    bool replyAttention(bool interrupted);
    // A line on standard error about closing this connection (rate-limited).
    void closing(const std::string& why);

    Server& server_;
    Server::Accepted& accepted_;
    int fd_;
    bool refuse_;  // beyond the connection limit: refused at login
    Crypt crypt_ = Crypt::Clear;
    std::unique_ptr<TlsSession> tls_;
    Bytes sealed_;  // login-only encryption: received TLS bytes not yet decrypted
    Bytes plain_;
    PacketDecoder decoder_;
    std::deque<Message> pending_;
    std::vector<std::uint8_t>& readBuf_;
    Bytes tokens_;
    Bytes out_;
    std::size_t packetSize_ = 4096;
    bool loggedIn_ = false;
    // Before login: when the connection must have logged in.
    std::chrono::steady_clock::time_point loginDeadline_{};
    ReadEnd readEnd_ = ReadEnd::None;
    std::uint64_t transaction_ = 0;
    std::uint64_t nextTransaction_ = 1;
};

void Connection::closing(const std::string& why) {
    server_.notes_.note("closing the connection from " + accepted_.peer + ": " + why);
}

bool Connection::readSome() {
    for (;;) {
        if (!loggedIn_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  loginDeadline_ - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{fd_, POLLIN, 0};
            const int r = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) {
                readEnd_ = ReadEnd::TimedOut;
                if (!refuse_)
                    closing("no login within " + std::to_string(server_.config_.loginSeconds) +
                            " s");
                return false;
            }
        }
        const ssize_t n = ::recv(fd_, readBuf_.data(), readBuf_.size(), 0);
        if (n > 0) return received(readBuf_.data(), static_cast<std::size_t>(n));
        if (n < 0 && errno == EINTR) continue;
        readEnd_ = n == 0 || errno == ECONNRESET ? ReadEnd::PeerClosed : ReadEnd::Failed;
        return false;
    }
}

// Bytes from the socket to the packet decoder, through TLS where it is on.
bool Connection::received(const std::uint8_t* data, std::size_t size) {
    switch (crypt_) {
        case Crypt::Clear:
            decoder_.feed(data, size);
            return true;
        case Crypt::Full:
            tls_->feed(data, size);
            plain_.clear();
            if (!tls_->read(plain_)) {
                closing(tls_->error());
                return false;
            }
            decoder_.feed(plain_.data(), plain_.size());
            return true;
        case Crypt::LoginOnly:
            break;
    }
    // Only the client's first LOGIN7 packet is encrypted: TLS records are taken one by one
    // until a whole packet is decrypted; every byte after that travels in clear.
    sealed_.insert(sealed_.end(), data, data + size);
    std::size_t pos = 0;
    while (crypt_ == Crypt::LoginOnly && sealed_.size() - pos >= 5) {
        const std::size_t record =
            5 + static_cast<std::size_t>((sealed_[pos + 3] << 8) | sealed_[pos + 4]);
        if (sealed_.size() - pos < record) break;
        tls_->feed(sealed_.data() + pos, record);
        pos += record;
        if (!tls_->read(plain_)) {
            closing(tls_->error());
            return false;
        }
        if (plain_.size() >= kHeaderSize &&
            plain_.size() >= static_cast<std::size_t>((plain_[2] << 8) | plain_[3])) {
            decoder_.feed(plain_.data(), plain_.size());
            plain_.clear();
            tls_.reset();
            crypt_ = Crypt::Clear;
        }
    }
    if (crypt_ == Crypt::Clear) {
        decoder_.feed(sealed_.data() + pos, sealed_.size() - pos);
        sealed_.clear();
    } else {
        sealed_.erase(sealed_.begin(), sealed_.begin() + static_cast<std::ptrdiff_t>(pos));
    }
    return true;
}

std::optional<Message> Connection::nextMessage() {
    for (;;) {
        if (!pending_.empty()) {
            Message m = std::move(pending_.front());
            pending_.pop_front();
            return m;
        }
        if (auto m = decoder_.next()) return m;
        if (decoder_.failed()) {
            closing(decoder_.error());
            return std::nullopt;
        }
        if (!readSome()) return std::nullopt;
    }
}

Connection::Wait Connection::waitWatchingForAttention(int ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Wait::Elapsed;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Wait::Closed;
        if (r == 0) return Wait::Elapsed;
        if (!readSome()) return Wait::Closed;
        while (auto m = decoder_.next()) {
            if (m->type == kAttention) return Wait::Attention;
            pending_.push_back(std::move(*m));
        }
        if (decoder_.failed()) return Wait::Closed;
    }
}

bool Connection::send(const Bytes& tokens, bool complete) {
    out_.clear();
    appendPackets(out_, kReply, tokens.data(), tokens.size(), packetSize_, complete);
    return transmit(out_);
}

bool Connection::transmit(const Bytes& packets) {
    if (crypt_ != Crypt::Full) return writeSocket(packets);
    if (!tls_->write(packets.data(), packets.size())) {
        closing(tls_->error());
        return false;
    }
    return writeSocket(tls_->takeOutput());
}

bool Connection::writeSocket(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool Connection::replyError(std::int32_t number, std::uint8_t severity, const std::string& text,
                            std::uint32_t tdsVersion) {
    tokens_.clear();
    encodeError(tokens_, number, severity, text, server_.config_.serverName, tdsVersion);
    return send(tokens_);
}

// The acknowledgement is a message of its own holding DONE(ATTN). A request interrupted
// before its answer was sent first gets that answer's end: a message with a final DONE.
// A client reads the message that ends its request, then the acknowledgement; sending only
// the acknowledgement would leave it waiting for a second message.
bool Connection::replyAttention(bool interrupted) {
    tokens_.clear();
    Bytes both;
    if (interrupted) {
        TokenWriter(tokens_).done(kDoneFinal, 0, 0);
        appendPackets(both, kReply, tokens_.data(), tokens_.size(), packetSize_);
        tokens_.clear();
    }
    TokenWriter(tokens_).done(kDoneAttention, 0, 0);
    appendPackets(both, kReply, tokens_.data(), tokens_.size(), packetSize_);
    return transmit(both);
}

// The server's ENCRYPTION answer to the client's, as the protocol's table has it: without a
// certificate NOT_SUP (a client that requires encryption is then closed); with one, ON for
// ON/REQ (the whole connection encrypted), OFF for OFF (only the LOGIN7 packet encrypted),
// NOT_SUP for NOT_SUP; with --require-encryption REQ, and a client that cannot encrypt is
// closed.
bool Connection::handlePrelogin(const Message& m) {
    std::string error;
    const auto prelogin = parsePrelogin(m.payload, &error);
    if (!prelogin) {
        closing("bad PRELOGIN: " + error);
        return false;
    }
    const auto& cfg = server_.config_;
    if (!server_.tls_) {
        if (!send(buildPreloginReply(kEncryptNotSup))) return false;
        if (prelogin->wantsEncryption()) {
            // A client that requires encryption from a server that does not support it: the
            // connection ends after the answer, before any login travels in the clear.
            closing("the client requires encryption, which is not offered (no --tls-cert)");
            return false;
        }
        return true;
    }
    const std::uint8_t client = prelogin->encryption.value_or(kEncryptNotSup) & 0x7F;
    const bool canEncrypt = client == kEncryptOff || client == kEncryptOn || client == kEncryptReq;
    std::uint8_t answer = kEncryptNotSup;
    if (cfg.requireEncryption) {
        answer = kEncryptReq;
    } else if (client == kEncryptOff) {
        answer = kEncryptOff;
    } else if (canEncrypt) {
        answer = kEncryptOn;
    }
    if (!send(buildPreloginReply(answer))) return false;
    if (!canEncrypt) {
        if (!cfg.requireEncryption) return true;
        closing("the client offers no encryption, which --require-encryption refuses");
        return false;
    }
    return handshake(answer == kEncryptOff ? Crypt::LoginOnly : Crypt::Full);
}

// The TLS handshake travels inside PRELOGIN packets both ways.
bool Connection::handshake(Crypt mode) {
    tls_ = std::make_unique<TlsSession>(*server_.tls_);
    for (;;) {
        const auto m = nextMessage();
        if (!m) {
            // What a client does when it refuses the certificate (expired, another host's,
            // signed by a CA it does not trust) without saying why.
            if (readEnd_ == ReadEnd::PeerClosed)
                closing(
                    "the client closed it during the TLS handshake (it may have refused the "
                    "certificate)");
            return false;
        }
        if (m->type != kPrelogin) {
            char buf[96];
            std::snprintf(buf, sizeof buf,
                          "packet type 0x%02X where the TLS handshake was expected", m->type);
            closing(buf);
            return false;
        }
        tls_->feed(m->payload.data(), m->payload.size());
        const auto step = tls_->handshake();
        const Bytes records = tls_->takeOutput();
        if (!records.empty()) {
            out_.clear();
            appendPackets(out_, kPrelogin, records.data(), records.size(), 4096);
            if (!writeSocket(out_)) return false;
        }
        if (step == TlsSession::Step::Failed) {
            closing(tls_->error());
            return false;
        }
        if (step == TlsSession::Step::Done) break;
    }
    if (decoder_.hasPartial() || !pending_.empty()) {
        closing("clear bytes after the TLS handshake");
        return false;
    }
    crypt_ = mode;
    return true;
}

bool Connection::handleLogin(const Message& m) {
    std::string error;
    const auto login = parseLogin7(m.payload, &error);
    if (!login) {
        closing("bad LOGIN7: " + error);
        replyError(kProtocolError, 16, std::string(kProtocolText) + " " + error);
        return false;
    }
    if (!isSupportedVersion(login->tdsVersion)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "TDS version 0x%08X is not supported (7.3 and 7.4 are).",
                      login->tdsVersion);
        replyError(kProtocolError, 16, buf, login->tdsVersion);
        return false;
    }
    const auto& cfg = server_.config_;
    if (refuse_) {
        replyError(kTooManyConnections, 20,
                   "Could not connect because the maximum number of '" +
                       std::to_string(cfg.maxConnections) +
                       "' user connections has already been reached. The system administrator "
                       "can use sp_configure to increase the maximum value. The connection has "
                       "been closed.",
                   login->tdsVersion);
        return false;
    }
    // Both checks always run, so a wrong name and a wrong password take the same time.
    const bool nameOk = ascii::iequals(login->userName, cfg.login);
    const bool passwordOk = equalsConstantTime(login->password, cfg.password);
    if (!nameOk || !passwordOk) {
        replyError(18456, 14, "Login failed for user '" + login->userName + "'.");
        return false;
    }
    if (login->packetSize >= 512 && login->packetSize <= 32767) packetSize_ = login->packetSize;
    tokens_.clear();
    TokenWriter w(tokens_);
    w.envDatabase(login->database.empty() ? "master" : login->database, "master");
    w.envCollation();
    w.loginAck(login->tdsVersion, "lims-sim");
    w.envPacketSize(static_cast<std::uint32_t>(packetSize_), 4096);
    w.done(kDoneFinal, 0, 0);
    loggedIn_ = true;
    server_.loggedIn(accepted_);
    return send(tokens_);
}

bool Connection::handleBatch(const Message& m) {
    std::string error;
    const auto text = parseSqlBatch(m.payload, &error);
    if (!text) return replyError(kProtocolError, 16, std::string(kProtocolText) + " " + error);

    server_.log_.write(*text);
    FaultAction fault = server_.faults_.match(*text);
    if (fault.delayMs > 0) {
        switch (waitWatchingForAttention(fault.delayMs)) {
            case Wait::Attention:
                return replyAttention(true);
            case Wait::Closed:
                return false;
            case Wait::Elapsed:
                break;
        }
    }
    lims::Outcome outcome;
    if (fault.error) {
        outcome.error = fault.error;
    } else {
        outcome = server_.engine_.execute(*text);
    }
    if (!fault.infos.empty())
        outcome.messages.insert(outcome.messages.begin(), fault.infos.begin(), fault.infos.end());

    tokens_.clear();
    encodeOutcome(tokens_, outcome, server_.config_.serverName, fault.drop);
    if (fault.drop) {
        if (!tokens_.empty()) send(tokens_, false);
        return false;
    }
    return send(tokens_);
}

bool Connection::handleTransaction(const Message& m) {
    std::string error;
    const auto req = parseTransaction(m.payload, &error);
    if (!req) return replyError(kProtocolError, 16, std::string(kProtocolText) + " " + error);
    // Statements commit one by one in the store; the requests only keep the client's view
    // of the transaction descriptor consistent.
    tokens_.clear();
    TokenWriter w(tokens_);
    auto descriptor = [](std::uint64_t id, std::uint8_t* b) {
        for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(id >> (8 * i));
    };
    std::uint8_t cur[8];
    std::uint8_t fresh[8];
    auto begin = [&] {
        transaction_ = nextTransaction_++;
        descriptor(transaction_, fresh);
        w.envTransaction(8, fresh, 8, nullptr, 0);
    };
    switch (req->requestType) {
        case 5:  // begin
            begin();
            break;
        case 7:  // commit
        case 8:  // rollback
            if (transaction_ != 0) {
                descriptor(transaction_, cur);
                w.envTransaction(req->requestType == 7 ? 9 : 10, nullptr, 0, cur, 8);
                transaction_ = 0;
            }
            if (req->beginNew) begin();
            break;
        default:
            break;
    }
    w.done(kDoneFinal, 0, 0);
    return send(tokens_);
}

void Connection::run() {
    // A peer gets loginSeconds from connecting to a completed login (a refused one a few
    // seconds to read its refusal); afterwards an idle connection may stay open for good.
    loginDeadline_ = std::chrono::steady_clock::now() +
                     std::chrono::seconds(refuse_ ? kRefusalSeconds : server_.config_.loginSeconds);
    while (auto m = nextMessage()) {
        bool keep = true;
        if (!loggedIn_) {
            if (m->type == kPrelogin) {
                keep = handlePrelogin(*m);
            } else if (m->type == kLogin7) {
                keep = handleLogin(*m);
            } else {
                char buf[64];
                std::snprintf(buf, sizeof buf, "packet type 0x%02X before login", m->type);
                closing(buf);
                keep = false;
            }
        } else {
            switch (m->type) {
                case kSqlBatch:
                    keep = handleBatch(*m);
                    break;
                case kAttention:
                    keep = replyAttention(false);
                    break;
                case kTransaction:
                    keep = handleTransaction(*m);
                    break;
                case kRpc: {
                    std::string error;
                    const auto name = parseRpcName(m->payload, &error);
                    keep = name ? replyError(2812, 16,
                                             "Could not find stored procedure '" + *name +
                                                 "'. Only SQL batches are answered.")
                                : replyError(kProtocolError, 16,
                                             std::string(kProtocolText) + " " + error);
                    break;
                }
                default: {
                    char buf[128];
                    std::snprintf(buf, sizeof buf, "%s Packet type 0x%02X is not supported.",
                                  kProtocolText, m->type);
                    keep = replyError(kProtocolError, 16, buf);
                    break;
                }
            }
        }
        if (!keep) break;
    }
}

// ---------------------------------------------------------------------------------------

std::string settingsProblem(const ServerConfig& config) {
    if (config.tlsCert.empty() != config.tlsKey.empty())
        return "TLS needs both --tls-cert and --tls-key";
    if (config.requireEncryption && config.tlsCert.empty())
        return "--require-encryption needs --tls-cert and --tls-key";
    return "";
}

void ConnectionNotes::note(const std::string& text) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ >= std::chrono::seconds(kNoteSeconds)) {
        sayHeld();
        start_ = now;
        shown_ = 0;
    }
    if (shown_ < kNoteBurst) {
        ++shown_;
        std::fprintf(stderr, "lims-sim: %s\n", text.c_str());
    } else {
        ++held_;
        lastHeld_ = text;
    }
}

void ConnectionNotes::flush(bool now) {
    std::lock_guard lock(mutex_);
    if (now || std::chrono::steady_clock::now() - start_ >= std::chrono::seconds(kNoteSeconds))
        sayHeld();
}

bool ConnectionNotes::holding() const {
    std::lock_guard lock(mutex_);
    return held_ > 0;
}

void ConnectionNotes::sayHeld() {
    if (held_ == 0) return;
    std::fprintf(stderr,
                 "lims-sim: %ld more lines about connections within %d s not shown (at most %d "
                 "are); the last: %s\n",
                 held_, kNoteSeconds, kNoteBurst, lastHeld_.c_str());
    held_ = 0;
}

Server::Server(lims::Engine& engine, ServerConfig config)
    : engine_(engine), config_(std::move(config)), faults_(config_.faultFile) {}

Server::~Server() {
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int fd : wakePipe_)
        if (fd >= 0) ::close(fd);
}

bool Server::listen(std::string* error) {
    auto failWith = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    auto badSetting = [&](const std::string& what) {
        if (error) *error = what;
        badSettings_ = true;
        return false;
    };
    if (const std::string problem = settingsProblem(config_); !problem.empty())
        return badSetting(problem);
    if (!config_.statementLog.empty() && !log_.open(config_.statementLog, error)) return false;
    if (!config_.tlsCert.empty()) {
        bool passphrase = false;
        std::vector<std::string> warnings;
        tls_ = TlsContext::load(config_.tlsCert, config_.tlsKey, error, &passphrase, &warnings);
        badSettings_ = passphrase;
        if (!tls_) return false;
        for (const std::string& w : warnings)
            std::fprintf(stderr, "lims-sim: warning: %s\n", w.c_str());
    }
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) return failWith("pipe");

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(config_.port));
    if (::inet_pton(AF_INET, config_.listenAddress.c_str(), &addr.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + config_.listenAddress;
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return failWith("socket");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return failWith("bind " + config_.listenAddress + ":" + std::to_string(config_.port));
    if (::listen(listenFd_, 128) != 0) return failWith("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

void Server::stop() {
    stopping_.store(true);
    wake();
}

// Only a write on a non-blocking pipe: safe from a signal handler. A full pipe is already
// readable, so a write that fails changes nothing.
void Server::wake() {
    if (wakePipe_[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] const ssize_t n = ::write(wakePipe_[1], &c, 1);
    }
}

void Server::track(int fd, bool add) {
    std::lock_guard lock(mutex_);
    if (add) {
        connections_.insert(fd);
    } else {
        connections_.erase(fd);
    }
}

// Serves connections one after another; a thread is kept for the next connection for a
// while so that a connect costs no thread creation. A thread that ends tells run(), which
// joins it.
void Server::worker(Accepted next) {
    std::vector<std::uint8_t> readBuf(65536);
    for (;;) {
        Connection(*this, next, readBuf).run();
        track(next.fd, false);
        ::close(next.fd);

        std::unique_lock lock(mutex_);
        --(next.refuse ? refusing_ : serving_);
        if (next.stranger) --strangers_;
        ++idleWorkers_;
        const bool got = work_.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return stopping_.load() || !queued_.empty(); });
        --idleWorkers_;
        if (!got || queued_.empty()) {
            endedWorkers_.push_back(std::this_thread::get_id());
            lock.unlock();
            wake();
            return;
        }
        next = queued_.back();
        queued_.pop_back();
    }
}

// A connection from a new address that logs in no longer counts against the share for new
// addresses, and its address may use the kept share from now on.
void Server::loggedIn(Accepted& connection) {
    std::lock_guard lock(mutex_);
    if (connection.stranger) {
        connection.stranger = false;
        --strangers_;
    }
    if (loggedInBefore_.size() < kMaxKnown) loggedInBefore_.insert(connection.address);
}

// Joins the workers that ended after idling, so that finished threads do not pile up.
void Server::reapEndedWorkers() {
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        for (const auto id : endedWorkers_) {
            const auto it = workers_.find(id);
            if (it == workers_.end()) continue;
            ended.push_back(std::move(it->second));
            workers_.erase(it);
        }
        endedWorkers_.clear();
    }
    for (auto& thread : ended) thread.join();
}

void Server::joinWorkers() {
    std::unordered_map<std::thread::id, std::thread> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(workers_);
    }
    for (auto& [id, thread] : all) thread.join();
    std::lock_guard lock(mutex_);
    endedWorkers_.clear();
}

// Out of descriptors (or kernel memory) the pending connection stays in the backlog and the
// listening socket stays readable: wait a little instead of asking again at once.
void Server::backOff() {
    pollfd wake{wakePipe_[0], POLLIN, 0};
    ::poll(&wake, 1, 100);
}

void Server::run() {
    bool starved = false;
    while (!stopping_.load()) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // Lines held back by the rate limit are counted once their interval is over.
        const int r = ::poll(fds, 2, notes_.holding() ? 1000 : -1);
        notes_.flush(false);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) {
            // stop(), or workers that ended and wait to be joined.
            char drain[64];
            while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
            reapEndedWorkers();
            continue;
        }
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const int fd =
            ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                if (!starved)
                    std::fprintf(stderr,
                                 "lims-sim: cannot accept a connection (%s); trying again every "
                                 "100 ms\n",
                                 std::strerror(errno));
                starved = true;
                backOff();
            }
            continue;
        }
        starved = false;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char address[INET_ADDRSTRLEN] = "?";
        ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        Accepted accepted{fd, false, false, from.sin_addr.s_addr,
                          std::string(address) + ":" + std::to_string(ntohs(from.sin_port))};
        std::unique_lock lock(mutex_);
        const int kept = config_.maxConnections / kKeptShare;
        const bool stranger = !loggedInBefore_.count(accepted.address);
        accepted.refuse = serving_ >= config_.maxConnections ||
                          (stranger && strangers_ >= config_.maxConnections - kept);
        if (accepted.refuse) {
            const std::string why =
                serving_ >= config_.maxConnections
                    ? "the limit of " + std::to_string(config_.maxConnections) +
                          " connections is reached"
                    : std::to_string(strangers_) +
                          " connections from addresses that never logged in have not logged in "
                          "yet (the other " +
                          std::to_string(kept) + " slots are kept for addresses that did)";
            const bool closeNow = refusing_ >= kRefusalSlots;
            if (!closeNow) ++refusing_;
            lock.unlock();
            notes_.note((closeNow ? "closing the connection from " : "refusing the login from ") +
                        accepted.peer + ": " + why);
            if (closeNow) {
                ::close(fd);
                continue;
            }
            lock.lock();
        } else {
            ++serving_;
            accepted.stranger = stranger;
            if (stranger) ++strangers_;
        }
        connections_.insert(fd);
        if (idleWorkers_ > static_cast<int>(queued_.size())) {
            queued_.push_back(accepted);
            work_.notify_one();
            continue;
        }
        lock.unlock();
        std::thread thread;
        try {
            thread = std::thread(&Server::worker, this, accepted);
        } catch (const std::system_error&) {
            lock.lock();
            --(accepted.refuse ? refusing_ : serving_);
            if (accepted.stranger) --strangers_;
            lock.unlock();
            track(fd, false);
            ::close(fd);
            continue;
        }
        // Only this thread reaps, so the thread is listed before its end can be handled.
        lock.lock();
        workers_.emplace(thread.get_id(), std::move(thread));
    }
    // Also when the loop ended on a failure: idle workers must not wait out their time.
    stopping_.store(true);
    // Wake every connection (a blocked read or write, a fault delay, a TLS handshake all
    // end on the shut-down socket) and every idle worker, then join them all.
    {
        std::lock_guard lock(mutex_);
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
        work_.notify_all();
    }
    joinWorkers();
    notes_.flush(true);
}

}  // namespace tds
