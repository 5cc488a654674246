/*
 * Runs every database attempt on a pool of worker threads that grows when all are busy, and keeps
 * at most one connection that the workers share. start hands an attempt to an idle Worker or to a
 * new thread. loop picks it up, and DbAttempt::run opens or takes a connection, executes the
 * statement and passes a connection that succeeded to keep. finish then wakes the caller blocked
 * in waitFor or wait. The pool's mutex_ guards the workers, kept_, the window and stopping_; each
 * attempt's own mutex_ guards its state, executing_ and outcome, so abandon can cancel from the
 * caller's thread. Connections are closed only while neither lock is held.
 */
#include "data/db_workers.h"

#include <algorithm>

namespace pcb {

DbAttempt::DbAttempt(QString connectionString, int loginTimeoutSeconds, int queryTimeoutSeconds,
                     QString statement, AttemptKind kind)
    : connectionString_(std::move(connectionString)),
      statement_(std::move(statement)),
      loginTimeout_(loginTimeoutSeconds),
      queryTimeout_(queryTimeoutSeconds),
      kind_(kind) {}

// True once finish has run; false when the timeout passes first, with the attempt still running on
// its worker.
bool DbAttempt::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return finished_; });
}

void DbAttempt::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_; });
}

// Any state before Answered becomes Abandoned, Abandoned included, so a second call also returns
// true.
bool DbAttempt::abandon() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Answered) return false;
    state_ = State::Abandoned;
    // The connection stays alive while executing_ is set: the worker clears it under this
    // lock before it closes the connection.
    if (executing_) executing_->cancel();
    return true;
}

bool DbAttempt::abandoned() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Abandoned;
}

// Moves the outcome out, so a second call gets an empty outcome with opened false.
AttemptOutcome DbAttempt::takeOutcome() {
    std::lock_guard lock(mutex_);
    return std::move(outcome_);
}

// The flag is set under the lock before the notify, so a waiter testing its predicate cannot miss
// the wake-up.
void DbAttempt::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

// An attempt abandoned before its worker reached it opens nothing; loop still calls finish
// afterwards.
void DbAttempt::run(DbWorkers& workers) {
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Abandoned) return;
        state_ = State::Opening;
    }
    std::unique_ptr<DbConnection> connection;
    if (kind_ == AttemptKind::OpenAhead) {
        // Nothing is sent on it; its outcome is nobody's.
        if (workers.keptFits(*this)) return;
        std::vector<DbDiag> ignored;
        connection =
            workers.driver_.open(connectionString_, loginTimeout_, queryTimeout_, &ignored);
        // keep hands back either the connection it replaced or, with a zero window or while
        // stopping, this one; either is closed at the return.
        if (connection) connection = workers.keep(std::move(connection), *this);
        return;  // the one it replaced (if any) is closed here
    }
    // NewConnection never looks at the kept connection. An unfit kept one comes back as stale and
    // is closed at the end of this block, outside the pool lock, before a new open.
    if (kind_ == AttemptKind::MayReuse) {
        std::unique_ptr<DbConnection> stale;
        connection = workers.takeKept(*this, stale);
    }
    const bool reused = connection != nullptr;
    std::vector<DbDiag> openErrors;
    if (!connection)
        connection =
            workers.driver_.open(connectionString_, loginTimeout_, queryTimeout_, &openErrors);
    bool execute = false;
    {
        std::lock_guard lock(mutex_);
        // Given up while the connection was being opened: nothing is sent on it.
        if (state_ != State::Abandoned) {
            if (connection) {
                state_ = State::Executing;
                // Set in the same locked step as Executing, so from now on abandon finds the
                // pointer and cancels.
                executing_ = connection.get();
                outcome_.opened = true;
                outcome_.reused = reused;
                execute = true;
            } else {
                outcome_.openErrors = std::move(openErrors);
                state_ = State::Answered;
            }
        }
    }
    if (execute) {
        ExecResult result = connection->execute(statement_);
        const bool linkLost = !result.ok && connection->linkLost();
        bool keep = false;
        {
            std::lock_guard lock(mutex_);
            // Cleared before the connection can be kept or closed, so a later abandon never
            // cancels one that is gone or serving another attempt.
            executing_ = nullptr;
            // An answer that comes after the caller gave up is discarded, and so is the
            // connection it came on (it may have been cancelled).
            if (state_ != State::Abandoned) {
                // Only a statement that succeeded passes its connection on; a failed, timed-out or
                // abandoned one is closed at the end.
                keep = result.ok;
                outcome_.linkLost = linkLost;
                outcome_.exec = std::move(result);
                state_ = State::Answered;
            }
        }
        if (keep) connection = workers.keep(std::move(connection), *this);
    }
    connection.reset();  // closed here, on the worker thread
}

DbWorkers::DbWorkers(DbDriver& driver) : driver_(driver) {}

// Idle workers wake, close the kept connection and return; busy ones finish their attempt first,
// so join can wait on a driver call.
DbWorkers::~DbWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& w : workers_)
        if (w->thread.joinable()) w->thread.join();
    kept_.connection.reset();  // only when no worker ever ran
}

void DbWorkers::setReuseWindow(std::chrono::milliseconds window) {
    {
        std::lock_guard lock(mutex_);
        // A negative window counts as 0. The notify lets a worker sleeping until the old expiry
        // recompute its deadline.
        reuseWindow_ = std::max(window, std::chrono::milliseconds(0));
    }
    work_.notify_all();
}

std::chrono::milliseconds DbWorkers::reuseWindow() const {
    std::lock_guard lock(mutex_);
    return reuseWindow_;
}

// Same test as takeKept, without taking. With a window of 30000 ms and a last use 10 s ago it
// fits; with a zero window it never does.
bool DbWorkers::keptFits(const DbAttempt& attempt) const {
    std::lock_guard lock(mutex_);
    return kept_.connection && kept_.connectionString == attempt.connectionString_ &&
           kept_.queryTimeout == attempt.queryTimeout_ &&
           std::chrono::steady_clock::now() - kept_.lastUsed < reuseWindow_;
}

std::unique_ptr<DbConnection> DbWorkers::takeKept(const DbAttempt& attempt,
                                                  std::unique_ptr<DbConnection>& stale) {
    std::lock_guard lock(mutex_);
    if (!kept_.connection) return nullptr;
    const bool fits = kept_.connectionString == attempt.connectionString_ &&
                      kept_.queryTimeout == attempt.queryTimeout_ &&
                      std::chrono::steady_clock::now() - kept_.lastUsed < reuseWindow_;
    if (fits) return std::move(kept_.connection);
    stale = std::move(kept_.connection);
    return nullptr;
}

std::unique_ptr<DbConnection> DbWorkers::keep(std::unique_ptr<DbConnection> connection,
                                              const DbAttempt& attempt) {
    {
        std::lock_guard lock(mutex_);
        // The given connection comes straight back, for the caller to close.
        if (reuseWindow_ <= std::chrono::milliseconds(0) || stopping_) return connection;
        // After the swap, connection holds the one replaced, or null.
        std::swap(kept_.connection, connection);
        kept_.connectionString = attempt.connectionString_;
        kept_.queryTimeout = attempt.queryTimeout_;
        kept_.lastUsed = std::chrono::steady_clock::now();
    }
    work_.notify_all();  // an idle worker closes it when it expires
    return connection;
}

std::shared_ptr<DbAttempt> DbWorkers::start(const QString& connectionString,
                                            int loginTimeoutSeconds, int queryTimeoutSeconds,
                                            const QString& statement, Kind kind) {
    auto attempt = std::make_shared<DbAttempt>(connectionString, loginTimeoutSeconds,
                                               queryTimeoutSeconds, statement, kind);
    {
        std::lock_guard lock(mutex_);
        // Workers are held through unique_ptr, so the reference the thread captures stays valid
        // when the vector grows.
        auto idle = std::find_if(workers_.begin(), workers_.end(),
                                 [](const auto& w) { return !w->attempt; });
        if (idle != workers_.end()) {
            (*idle)->attempt = attempt;
        } else {
            auto worker = std::make_unique<Worker>();
            worker->attempt = attempt;
            Worker& w = *worker;
            workers_.push_back(std::move(worker));
            // The new thread blocks on mutex_ until this block releases it, then finds its attempt
            // already set.
            w.thread = std::thread([this, &w] { loop(w); });
        }
    }
    work_.notify_all();
    return attempt;
}

void DbWorkers::loop(Worker& worker) {
    for (;;) {
        std::shared_ptr<DbAttempt> attempt;
        std::unique_ptr<DbConnection> expired;
        bool stop = false;
        {
            std::unique_lock lock(mutex_);
            // An assigned attempt comes first, then closing an expired connection, then stopping.
            // So a worker still runs its attempt while the pool stops.
            for (;;) {
                if (worker.attempt) {
                    attempt = worker.attempt;
                    break;
                }
                // An idle worker closes the kept connection once it has expired (or at the end).
                if (kept_.connection &&
                    (stopping_ ||
                     std::chrono::steady_clock::now() - kept_.lastUsed >= reuseWindow_)) {
                    expired = std::move(kept_.connection);
                    break;
                }
                if (stopping_) {
                    stop = true;
                    break;
                }
                // Sleeps until the kept connection expires; any wake-up repeats the tests above.
                if (kept_.connection)
                    work_.wait_until(lock, kept_.lastUsed + reuseWindow_);
                else
                    work_.wait(lock);
            }
        }
        expired.reset();  // outside the lock: a disconnect may wait on the network
        if (stop) return;
        // Only an expired connection was closed: go back to waiting.
        if (!attempt) continue;
        attempt->run(*this);
        {
            // The thread is free again before the caller hears of it, so the caller's next
            // attempt (a retry, the next statement) runs on this same thread.
            std::lock_guard lock(mutex_);
            worker.attempt.reset();
        }
        attempt->finish();
    }
}

// A worker counts from start until just before its attempt's finish.
int DbWorkers::running() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(workers_.begin(), workers_.end(), [](const auto& w) { return w->attempt; }));
}

// Threads are only joined in the destructor, so this count never shrinks.
int DbWorkers::threads() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(workers_.size());
}

}  // namespace pcb
