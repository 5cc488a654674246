/*
 * Provides a loopback TCP server and client that exchange fixed-size messages: the client writes
 * 64 bytes, and the server answers with 96 bytes once it has read all 64. The server binds a port
 * chosen by the kernel. Its accept thread hands each connection to a detached thread, and active_
 * counts those threads. The destructor stops the accept thread and waits a bounded time for the
 * connection threads to end.
 */
#include "support/tcp_floor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace benchsupport {

namespace {
constexpr std::size_t kRequestSize = 64;
constexpr std::size_t kReplySize = 96;

void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Loops over short reads. It returns false on end of stream or error, so a partial message counts
// as failure.
bool readExactly(int fd, char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}
}  // namespace

TcpFloorServer::TcpFloorServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 128) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

TcpFloorServer::~TcpFloorServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    // Connection threads end when their client closes; wait for them, with a deadline.
    for (int i = 0; i < 5000 && active_.load() > 0; ++i) ::usleep(1000);
}

void TcpFloorServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 100 ms timeout bounds how long the loop takes to notice stopping_.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        noDelay(fd);
        // Counted before the thread starts, so the destructor never misses a connection still
        // being served.
        ++active_;
        std::thread([this, fd] {
            char in[kRequestSize];
            char out[kReplySize];
            std::memset(out, 'r', sizeof out);
            // Serves one reply per full request until the client closes or a write comes up short.
            while (readExactly(fd, in, sizeof in))
                if (::write(fd, out, sizeof out) != static_cast<ssize_t>(sizeof out)) break;
            ::close(fd);
            --active_;
        }).detach();
    }
}

TcpFloorClient::TcpFloorClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    noDelay(fd_);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        throw std::runtime_error("connect failed");
    }
}

TcpFloorClient::~TcpFloorClient() {
    ::close(fd_);
}

// Blocks until the whole 96-byte reply has arrived. It throws on a short write or when the server
// closes first.
void TcpFloorClient::request() {
    char out[kRequestSize];
    std::memset(out, 'q', sizeof out);
    if (::write(fd_, out, sizeof out) != static_cast<ssize_t>(sizeof out))
        throw std::runtime_error("write failed");
    char in[kReplySize];
    if (!readExactly(fd_, in, sizeof in)) throw std::runtime_error("read failed");
}

}  // namespace benchsupport
