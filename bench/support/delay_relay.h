// A TCP relay on loopback that plays a site network between the station's ODBC road and
// lims-sim: every chunk read on one side is written to the other once a fixed one-way delay
// has passed (10 ms each way: a round trip costs 20 ms). Bytes keep their order. A TCP connect
// to the relay completes at once on loopback, so the first chunk a client sends on a
// connection waits one extra round trip: that is what the connect handshake costs it on a
// real link. One thread serves every connection (poll with timed queues); it listens on
// 127.0.0.1 only and connects to 127.0.0.1 only.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace benchsupport {

class DelayRelay {
public:
    // Relays to 127.0.0.1:targetPort; listens on 127.0.0.1:listenPort, or on a free loopback
    // port when it is 0 (port()).
    DelayRelay(int targetPort, std::chrono::microseconds oneWay, int listenPort = 0);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;
    int port() const { return port_; }

    // Counted since start: connections accepted, and round trips the clients waited for
    // (the connect handshake of each connection, then the client's first request and each
    // one it sends after the server has answered).
    long connections() const { return connections_.load(); }
    long roundTrips() const { return roundTrips_.load(); }
    // Bytes relayed since start, client to server and server to client.
    long bytesUp() const { return bytesUp_.load(); }
    long bytesDown() const { return bytesDown_.load(); }

    // What each connection said, in turns: one entry per connection (in the order they were
    // accepted), e.g. "C 12:63 / S 04:49 / C 10:298 / S 04:371 / C 01:226 / S 04:60": who
    // spoke ("C" client, "S" server), then each chunk as its first byte in hex and its
    // length. A TDS packet starts with its type byte (0x12 PRELOGIN, 0x10 LOGIN7, 0x01 SQL
    // batch, 0x04 answer); inside TLS a record starts with its content type (0x16 handshake,
    // 0x14 the switch to the agreed keys, 0x17 application data). A new turn begins when the other
    // side speaks.
    std::vector<std::string> transcripts() const;

private:
    void loop();
    int targetPort_;
    std::chrono::microseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<long> connections_{0};
    std::atomic<long> roundTrips_{0};
    std::atomic<long> bytesUp_{0};
    std::atomic<long> bytesDown_{0};
    mutable std::mutex transcriptLock_;
    std::vector<std::string> transcripts_;
    std::thread thread_;
};

}  // namespace benchsupport
