/*
 * Relays loopback TCP connections through one poll thread: each chunk read from one side goes into
 * that direction's queue, stamped with a due time, and is written to the other side once that time
 * passes. The constructor binds the listener, opens the wake pipe and starts loop(). The
 * destructor sets stopping_ and writes to the pipe so that poll returns, then joins the thread.
 * Each pass of loop builds the poll set, accepts and connects new links, reads what arrived, spins
 * to a due time under a millisecond away, flushes due chunks and drops finished links. Callers
 * read the counters (atomics) and the transcripts (under transcriptLock_) from other threads.
 */
#include "support/delay_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchsupport {

namespace {

using Clock = std::chrono::steady_clock;

// One recv's bytes and the earliest time they may be sent on.
struct Chunk {
    Clock::time_point due;
    std::string bytes;  // empty: the end of this direction (shutdown the write side)
};

// One direction of a relayed connection.
struct Direction {
    // For a link, up.from and down.to are the same client socket, and up.to and down.from are the
    // same server socket.
    int from = -1;
    int to = -1;
    bool readOpen = true;   // `from` may still deliver bytes
    bool writeOpen = true;  // `to` has not been shut down
    std::deque<Chunk> queue;
    // A partial send keeps the head chunk queued and resumes from here.
    std::size_t offset = 0;  // of the head chunk already written
};

struct Link {
    Direction up;    // client to server
    Direction down;  // server to client
    // Makes the client's first chunk wait two extra delays.
    bool firstChunk = true;
    // Set when the server sends, cleared by the next client chunk, which then counts as a new
    // round trip.
    bool serverSpokeLast = false;
    std::size_t transcript = 0;  // index into the relay's transcripts
    // 'C', 'S', or 0 after a close, so that the next chunk in the transcript opens a new turn.
    char lastSpeaker = 0;
    // True once both write sides are shut down, whether by end markers or by a failed send.
    bool done() const { return !up.writeOpen && !down.writeOpen; }
};

// Nagle is turned off so that small chunks leave at their due time instead of being held back.
// Non-blocking mode keeps send and recv from stalling the single thread.
void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// Writes what is due at the head of the queue; false when the peer is gone.
bool flush(Direction& d, Clock::time_point now) {
    // Stops at the first chunk that is not yet due, so bytes never overtake one another.
    while (!d.queue.empty() && d.queue.front().due <= now && d.writeOpen) {
        Chunk& c = d.queue.front();
        // The end marker shuts down the write side. Nothing can follow it, because reading stopped
        // when it was queued.
        if (c.bytes.empty()) {
            ::shutdown(d.to, SHUT_WR);
            d.writeOpen = false;
            d.queue.clear();
            return true;
        }
        // MSG_NOSIGNAL makes a write to a reset peer fail with an errno instead of raising
        // SIGPIPE.
        const ssize_t n =
            ::send(d.to, c.bytes.data() + d.offset, c.bytes.size() - d.offset, MSG_NOSIGNAL);
        if (n < 0) {
            // The socket buffer is full: the chunk stays, and loop sees it as due and polls again
            // after 1 ms.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            return false;
        }
        d.offset += static_cast<std::size_t>(n);
        // A 100-byte chunk sent as 60 bytes leaves offset 60; the next send writes the other 40,
        // and then the chunk is popped.
        if (d.offset == c.bytes.size()) {
            d.queue.pop_front();
            d.offset = 0;
        }
    }
    return true;
}

}  // namespace

// With listenPort 0 the kernel picks a port, which getsockname reads back into port_.
DelayRelay::DelayRelay(int targetPort, std::chrono::microseconds oneWay, int listenPort)
    : targetPort_(targetPort), delay_(oneWay) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(listenPort);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 64) != 0)
        throw std::runtime_error("relay: cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (::pipe(wake_) != 0) throw std::runtime_error("relay: pipe failed");
    // The thread starts only after the listener and the pipe exist, since loop polls both.
    thread_ = std::thread([this] { loop(); });
}

std::vector<std::string> DelayRelay::transcripts() const {
    std::lock_guard<std::mutex> hold(transcriptLock_);
    return transcripts_;
}

// stopping_ is set before the wake byte is written, so the loop sees it when poll returns. The
// join comes before the close calls because the thread still uses those descriptors.
DelayRelay::~DelayRelay() {
    stopping_ = true;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void DelayRelay::loop() {
    std::vector<std::unique_ptr<Link>> links;
    std::vector<pollfd> fds;
    // readers[i] belongs to fds[i + 2]; the first two entries are the listener and the wake pipe.
    std::vector<Direction*> readers;  // the direction each pollfd past the first two reads for
    char buf[65536];
    while (!stopping_) {
        // Wake at the next due chunk, or on a socket.
        const Clock::time_point now = Clock::now();
        // -1 makes poll wait until some socket is ready.
        int timeoutMs = -1;
        fds.assign({{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}});
        readers.clear();
        for (auto& l : links)
            for (Direction* d : {&l->up, &l->down}) {
                short ev = d->readOpen ? POLLIN : 0;
                if (!d->queue.empty()) {
                    if (d->queue.front().due <= now) {
                        timeoutMs = 1;  // due, but the socket was full: try again shortly
                    } else {
                        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
                            d->queue.front().due - now);
                        // Rounds up: 2,500 µs left gives 3 ms.
                        const int ms = static_cast<int>((wait.count() + 999) / 1000);
                        if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
                    }
                }
                // A side that has nothing more to say is left out of the poll (a closed
                // socket would report a hang-up at once, again and again).
                fds.push_back({ev ? d->from : -1, ev, 0});
                // Pushed for every direction, even with fd -1, so that the indexes stay aligned.
                readers.push_back(d);
            }
        // Millisecond poll, then a short spin to the exact due time.
        ::poll(fds.data(), fds.size(), timeoutMs > 1 ? timeoutMs - 1 : timeoutMs);
        if (fds[0].revents & POLLIN) {
            const int c = ::accept(listener_, nullptr, nullptr);
            if (c >= 0) {
                const int s = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in t = loopback(targetPort_);
                // The connect to the target runs while the socket is still blocking. On failure
                // both sockets are closed and no link is made.
                if (::connect(s, reinterpret_cast<sockaddr*>(&t), sizeof t) != 0) {
                    ::close(s);
                    ::close(c);
                } else {
                    noDelay(c);
                    noDelay(s);
                    auto l = std::make_unique<Link>();
                    l->up.from = l->down.to = c;
                    l->up.to = l->down.from = s;
                    {
                        std::lock_guard<std::mutex> hold(transcriptLock_);
                        l->transcript = transcripts_.size();
                        transcripts_.emplace_back();
                    }
                    links.push_back(std::move(l));
                    ++connections_;
                    // The connect handshake counts as one round trip as soon as the link exists.
                    ++roundTrips_;  // the connect handshake
                }
            }
        }
        // Due times count from the moment of reading, not from when poll was entered.
        const Clock::time_point readAt = Clock::now();
        for (std::size_t i = 0; i < readers.size(); ++i) {
            Direction& d = *readers[i];
            // Hang-up and error also go to recv, so that a closed peer shows up as 0 or -1.
            if (!(fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) || !d.readOpen) continue;
            Link* link = nullptr;
            // unique_ptr keeps each Direction at the same address while links grows, so the
            // address identifies its link.
            for (auto& l : links)
                if (&l->up == &d || &l->down == &d) link = l.get();
            const ssize_t n = ::recv(d.from, buf, sizeof buf, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            auto due = readAt + delay_;
            // End of stream or an error queues the end marker with the same delay, so the close
            // arrives after the bytes already queued.
            if (n <= 0) {
                std::lock_guard<std::mutex> hold(transcriptLock_);
                transcripts_[link->transcript] += &d == &link->up ? " / C closes" : " / S closes";
                link->lastSpeaker = 0;
                d.readOpen = false;
                d.queue.push_back({due, std::string()});
                continue;
            }
            const char speaker = &d == &link->up ? 'C' : 'S';
            {
                // First byte 0x12 and 63 bytes give "12:63".
                char chunk[24];
                std::snprintf(chunk, sizeof chunk, "%02x:%zd", static_cast<unsigned char>(buf[0]),
                              n);
                std::lock_guard<std::mutex> hold(transcriptLock_);
                std::string& t = transcripts_[link->transcript];
                // The same speaker adds ", chunk". A change adds " / C chunk", with no separator
                // at the start of the transcript.
                if (link->lastSpeaker == speaker)
                    t += ", ";
                else
                    t += std::string(t.empty() ? "" : " / ") + speaker + ' ';
                t += chunk;
            }
            link->lastSpeaker = speaker;
            (speaker == 'C' ? bytesUp_ : bytesDown_) += n;
            if (&d == &link->up) {
                // With a 10 ms delay, the first client chunk is due 30 ms after it was read: one
                // way plus the handshake's round trip.
                if (link->firstChunk) due += 2 * delay_;  // the handshake's round trip
                if (link->firstChunk || link->serverSpokeLast) ++roundTrips_;
                link->firstChunk = false;
                link->serverSpokeLast = false;
            } else {
                link->serverSpokeLast = true;
            }
            d.queue.push_back({due, std::string(buf, static_cast<std::size_t>(n))});
        }
        // Spin to the nearest due time when it is under a millisecond away.
        for (;;) {
            Clock::time_point next = Clock::time_point::max();
            for (auto& l : links)
                for (Direction* d : {&l->up, &l->down})
                    if (!d->queue.empty() && d->queue.front().due < next)
                        next = d->queue.front().due;
            const auto t = Clock::now();
            // Stops when the nearest chunk is already due or more than 1 ms away; until then it
            // busy-waits.
            if (next <= t || next - t > std::chrono::milliseconds(1)) break;
        }
        const Clock::time_point writeAt = Clock::now();
        for (auto& l : links) {
            // If a send fails either way, the whole link is marked closed in all four directions.
            if (!flush(l->up, writeAt) || !flush(l->down, writeAt)) {
                l->up.writeOpen = l->down.writeOpen = false;
                l->up.readOpen = l->down.readOpen = false;
            }
        }
        for (auto it = links.begin(); it != links.end();) {
            Link& l = **it;
            // gone means both peers have finished and all delayed bytes are written; broken means
            // no more writes are possible.
            const bool gone = l.done() && !l.up.readOpen && !l.down.readOpen;
            const bool broken = !l.up.writeOpen && !l.down.writeOpen;
            if (gone || broken) {
                ::close(l.up.from);
                ::close(l.up.to);
                // erase returns the next link, so the iterator stays valid.
                it = links.erase(it);
            } else {
                ++it;
            }
        }
    }
    // At shutdown, links still open are closed and their queued chunks are dropped.
    for (auto& l : links) {
        ::close(l->up.from);
        ::close(l->up.to);
    }
}

}  // namespace benchsupport
