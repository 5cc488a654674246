// Where the calls to the database driver run. Each attempt of a statement (open a connection or
// take the kept one, execute the text on it, close it or keep it) runs whole on one worker
// thread, while the caller's thread (the user interface) stays free to paint and to show that
// it waits.
//
// Connection reuse: after a statement that ran, its connection is kept for the next one, for
// reuseWindow at most (0: never kept, one connection per statement). The next attempt takes it
// when it was last used less than that long ago and was opened with the same connection string
// and query timeout; an older one is closed, by an idle worker as soon as it expires. A kept
// connection serves one attempt at a time, possibly on another worker thread than the one that
// opened it (ODBC handles may move between threads; they are never used by two at once). A
// connection whose statement failed, timed out or was given up is never kept. An attempt
// without a statement opens a connection ahead of the statements to come and keeps it (when
// none is kept that may serve them already).
//
// The caller waits for its attempt and may give it up (abandon). The worker then does not
// execute a statement whose connection was still being opened, or cancels an execution that
// is running (DbConnection::cancel, the one call made from another thread); it discards the
// late answer and closes the connection. An abandoned attempt keeps its thread until the LIMS
// lets go of it; later attempts run on other threads meanwhile.
#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "data/gateway.h"

namespace pcb {

// What one attempt gave: the connection could not be opened (with the driver's reasons), or
// the execution's result.
struct AttemptOutcome {
    bool opened = false;
    bool reused = false;    // it ran on the kept connection of an earlier statement
    bool linkLost = false;  // the driver holds the connection for dead after the execution
    std::vector<DbDiag> openErrors;
    ExecResult exec;
};

// What an attempt may do with connections: take the kept one (a read), always open its own
// (a write, or a retry), or only open one and keep it (no statement).
enum class AttemptKind { MayReuse, NewConnection, OpenAhead };

class DbAttempt {
public:
    DbAttempt(QString connectionString, int loginTimeoutSeconds, int queryTimeoutSeconds,
              QString statement, AttemptKind kind = AttemptKind::MayReuse);
    DbAttempt(const DbAttempt&) = delete;
    DbAttempt& operator=(const DbAttempt&) = delete;

    // Waits on the calling thread, at most `timeout`; true once the attempt has finished (its
    // connection closed).
    bool waitFor(std::chrono::milliseconds timeout);
    void wait();
    // Gives the attempt up. False when its answer had already come: the answer then stands
    // and the caller waits for the attempt to finish as usual.
    bool abandon();
    bool abandoned() const;
    // The outcome of a finished attempt that was not abandoned.
    AttemptOutcome takeOutcome();

private:
    friend class DbWorkers;
    void run(DbWorkers& workers);  // on a worker thread
    void finish();

    enum class State { Queued, Opening, Executing, Answered, Abandoned };
    const QString connectionString_;
    const QString statement_;
    const int loginTimeout_;
    const int queryTimeout_;
    const AttemptKind kind_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Queued;
    bool finished_ = false;              // the worker is done with it, connection closed
    DbConnection* executing_ = nullptr;  // while the statement runs, for a cancel
    AttemptOutcome outcome_;
};

class DbWorkers {
public:
    using Kind = AttemptKind;
    explicit DbWorkers(DbDriver& driver);
    // Waits for every worker: an abandoned attempt must first be let go by the LIMS.
    ~DbWorkers();
    DbWorkers(const DbWorkers&) = delete;
    DbWorkers& operator=(const DbWorkers&) = delete;

    // Starts an attempt on an idle worker thread (a new one when all are busy).
    std::shared_ptr<DbAttempt> start(const QString& connectionString, int loginTimeoutSeconds,
                                     int queryTimeoutSeconds, const QString& statement,
                                     Kind kind = Kind::MayReuse);
    // How long after its last statement a connection may serve the next one (0: never).
    void setReuseWindow(std::chrono::milliseconds window);
    std::chrono::milliseconds reuseWindow() const;
    // Attempts that have not finished yet, abandoned ones included.
    int running() const;
    int threads() const;

private:
    friend class DbAttempt;
    // The kept connection when it may serve this attempt (it is then no longer kept); an
    // unfit one is handed back through `stale` for the caller to close outside the lock.
    std::unique_ptr<DbConnection> takeKept(const DbAttempt& attempt,
                                           std::unique_ptr<DbConnection>& stale);
    // A kept connection that may serve this attempt's statements is there.
    bool keptFits(const DbAttempt& attempt) const;
    // Keeps a connection whose statement ran; returns the one it replaces (or this one when
    // nothing is kept) for the caller to close.
    std::unique_ptr<DbConnection> keep(std::unique_ptr<DbConnection> connection,
                                       const DbAttempt& attempt);
    struct Kept {
        std::unique_ptr<DbConnection> connection;
        QString connectionString;
        int queryTimeout = 0;
        std::chrono::steady_clock::time_point lastUsed;
    };
    struct Worker {
        std::shared_ptr<DbAttempt> attempt;  // the attempt it works on; empty when idle
        std::thread thread;
    };
    void loop(Worker& worker);

    DbDriver& driver_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::vector<std::unique_ptr<Worker>> workers_;
    bool stopping_ = false;
    std::chrono::milliseconds reuseWindow_{0};
    Kept kept_;  // connection empty when none is kept
};

}  // namespace pcb
