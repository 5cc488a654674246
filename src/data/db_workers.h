// Where the calls to the database driver run. Each attempt of a statement (open a connection,
// execute the text on it, close it) runs whole on one worker thread, so a connection's handles
// are made, used and freed on the thread that made them, while the caller's thread (the user
// interface) stays free to paint and to show that it waits.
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
    std::vector<DbDiag> openErrors;
    ExecResult exec;
};

class DbAttempt {
public:
    DbAttempt(QString connectionString, int loginTimeoutSeconds, int queryTimeoutSeconds,
              QString statement);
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
    void run(DbDriver& driver);  // on a worker thread
    void finish();

    enum class State { Queued, Opening, Executing, Answered, Abandoned };
    const QString connectionString_;
    const QString statement_;
    const int loginTimeout_;
    const int queryTimeout_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Queued;
    bool finished_ = false;              // the worker is done with it, connection closed
    DbConnection* executing_ = nullptr;  // while the statement runs, for a cancel
    AttemptOutcome outcome_;
};

class DbWorkers {
public:
    explicit DbWorkers(DbDriver& driver);
    // Waits for every worker: an abandoned attempt must first be let go by the LIMS.
    ~DbWorkers();
    DbWorkers(const DbWorkers&) = delete;
    DbWorkers& operator=(const DbWorkers&) = delete;

    // Starts an attempt on an idle worker thread (a new one when all are busy).
    std::shared_ptr<DbAttempt> start(const QString& connectionString, int loginTimeoutSeconds,
                                     int queryTimeoutSeconds, const QString& statement);
    // Attempts that have not finished yet, abandoned ones included.
    int running() const;
    int threads() const;

private:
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
};

}  // namespace pcb
