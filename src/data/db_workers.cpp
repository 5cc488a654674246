#include "data/db_workers.h"

#include <algorithm>

namespace pcb {

DbAttempt::DbAttempt(QString connectionString, int loginTimeoutSeconds, int queryTimeoutSeconds,
                     QString statement)
    : connectionString_(std::move(connectionString)),
      statement_(std::move(statement)),
      loginTimeout_(loginTimeoutSeconds),
      queryTimeout_(queryTimeoutSeconds) {}

bool DbAttempt::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return finished_; });
}

void DbAttempt::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_; });
}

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

AttemptOutcome DbAttempt::takeOutcome() {
    std::lock_guard lock(mutex_);
    return std::move(outcome_);
}

void DbAttempt::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void DbAttempt::run(DbDriver& driver) {
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Abandoned) return;
        state_ = State::Opening;
    }
    std::vector<DbDiag> openErrors;
    std::unique_ptr<DbConnection> connection =
        driver.open(connectionString_, loginTimeout_, queryTimeout_, &openErrors);
    bool execute = false;
    {
        std::lock_guard lock(mutex_);
        // Given up while the connection was being opened: nothing is sent on it.
        if (state_ != State::Abandoned) {
            if (connection) {
                state_ = State::Executing;
                executing_ = connection.get();
                outcome_.opened = true;
                execute = true;
            } else {
                outcome_.openErrors = std::move(openErrors);
                state_ = State::Answered;
            }
        }
    }
    if (execute) {
        ExecResult result = connection->execute(statement_);
        std::lock_guard lock(mutex_);
        executing_ = nullptr;
        // An answer that comes after the caller gave up is discarded.
        if (state_ != State::Abandoned) {
            outcome_.exec = std::move(result);
            state_ = State::Answered;
        }
    }
    connection.reset();  // closed on the thread that opened it
}

DbWorkers::DbWorkers(DbDriver& driver) : driver_(driver) {}

DbWorkers::~DbWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& w : workers_)
        if (w->thread.joinable()) w->thread.join();
}

std::shared_ptr<DbAttempt> DbWorkers::start(const QString& connectionString,
                                            int loginTimeoutSeconds, int queryTimeoutSeconds,
                                            const QString& statement) {
    auto attempt = std::make_shared<DbAttempt>(connectionString, loginTimeoutSeconds,
                                               queryTimeoutSeconds, statement);
    {
        std::lock_guard lock(mutex_);
        auto idle = std::find_if(workers_.begin(), workers_.end(),
                                 [](const auto& w) { return !w->attempt; });
        if (idle != workers_.end()) {
            (*idle)->attempt = attempt;
        } else {
            auto worker = std::make_unique<Worker>();
            worker->attempt = attempt;
            Worker& w = *worker;
            workers_.push_back(std::move(worker));
            w.thread = std::thread([this, &w] { loop(w); });
        }
    }
    work_.notify_all();
    return attempt;
}

void DbWorkers::loop(Worker& worker) {
    for (;;) {
        std::shared_ptr<DbAttempt> attempt;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || worker.attempt; });
            if (!worker.attempt) return;  // stopping and idle
            attempt = worker.attempt;
        }
        attempt->run(driver_);
        {
            // The thread is free again before the caller hears of it, so the caller's next
            // attempt (a retry, the next statement) runs on this same thread.
            std::lock_guard lock(mutex_);
            worker.attempt.reset();
        }
        attempt->finish();
    }
}

int DbWorkers::running() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(workers_.begin(), workers_.end(), [](const auto& w) { return w->attempt; }));
}

int DbWorkers::threads() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(workers_.size());
}

}  // namespace pcb
