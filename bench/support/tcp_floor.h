// The network floor of the connection figures: a loopback TCP server in this process that
// answers each request (one read) with a small reply, one thread per connection, as the
// simulator serves its clients. A cycle is connect, one request and its reply, close.
#pragma once

#include <atomic>
#include <thread>

namespace benchsupport {

class TcpFloorServer {
public:
    TcpFloorServer();
    ~TcpFloorServer();
    TcpFloorServer(const TcpFloorServer&) = delete;
    TcpFloorServer& operator=(const TcpFloorServer&) = delete;
    int port() const { return port_; }

private:
    void acceptLoop();
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::atomic<int> active_{0};  // detached connection threads still running
};

// A client connection kept open: request() sends a small request and reads the reply.
class TcpFloorClient {
public:
    explicit TcpFloorClient(int port);
    ~TcpFloorClient();
    TcpFloorClient(const TcpFloorClient&) = delete;
    TcpFloorClient& operator=(const TcpFloorClient&) = delete;
    void request();

private:
    int fd_ = -1;
};

}  // namespace benchsupport
