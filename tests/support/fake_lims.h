// The scripted LIMS of the tests: a stand-in for the ODBC driver, for tests of anything that
// talks to the LIMS, from the gateway to the station's windows.
//
//   testsupport::FakeLims lims;                       // AppState + FakeDriver + Gateway, wired
//   lims.driver.onStatement(QStringLiteral("validate_password"),
//                           FakeAnswer::rows({"EMP_NUM", "FIRSTNAME"}, {{417,
//                           QStringLiteral("Ann")}}));
//   lims.driver.onStatement(QStringLiteral("set_batch_samples"), FakeAnswer::outcome(0));
//   lims.driver.script(FakeAnswer::timeout());         // the next execution times out
//   ... code under test runs lims.app.db().Run_SQL(...) ...
//   EXPECT_EQ(lims.driver.statements.back(), QStringLiteral("exec ..."));
//   EXPECT_EQ(lims.driver.sent(QStringLiteral("set_batch_samples")).size(), 1);
//   EXPECT_THAT(lims.alerts, testing::IsEmpty());
//
// How an answer is chosen for each open() and execute():
//   1. the scripted queue, first in first out (script()): an openFailure answer is taken by
//      the next open(); any other answer is taken by the next execute();
//   2. otherwise the first onStatement() rule whose text occurs in the statement (rules stay
//      until forget() or clearRules(); a rule may make its answer from the statement);
//   3. otherwise the default answer (an opened result with no columns and no rows).
//
// The gateway calls the driver on its worker threads. A LIMS that does not answer is played
// with a Gate: holdOpens() / holdExecutions() make the next opens / executions wait on the
// worker until the gate is released (an execution also ends when the gateway cancels it).
// The counters are written under the driver's lock; read them once the gateway call returned
// and no abandoned attempt is still held.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/app_state.h"
#include "common/value.h"
#include "data/gateway.h"

namespace testsupport {

struct FakeAnswer {
    enum class Kind { Rows, Error, OpenFailure };
    Kind kind = Kind::Rows;
    QStringList columns;
    std::vector<std::vector<pcb::Value>> data;  // the rows
    std::vector<pcb::DbDiag> diags;  // provider messages (Rows) or errors (Error, OpenFailure)

    // A result set. Values: pcb::Value (int, double, QString, QDateTime, pcb::Value::null()).
    static FakeAnswer rows(QStringList columns, std::vector<std::vector<pcb::Value>> rows = {}) {
        FakeAnswer a;
        a.columns = std::move(columns);
        a.data = std::move(rows);
        return a;
    }
    static FakeAnswer rows(std::initializer_list<const char*> columns,
                           std::vector<std::vector<pcb::Value>> rows = {}) {
        QStringList names;
        for (const char* c : columns) names.append(QString::fromUtf8(c));
        return FakeAnswer::rows(std::move(names), std::move(rows));
    }
    // The one outcome row of a procedure: ERROR and MESSAGE.
    static FakeAnswer outcome(int error, const QString& message = {}) {
        return rows({"ERROR", "MESSAGE"}, {{pcb::Value(error), pcb::Value(message)}});
    }
    // A statement without a result (an opened, empty result with no columns).
    static FakeAnswer none() { return FakeAnswer{}; }
    // The query timeout expired (as the ODBC driver reports it: HYT00, then HY008).
    static FakeAnswer timeout() {
        FakeAnswer a;
        a.kind = Kind::Error;
        a.diags = {
            {QStringLiteral("HYT00"), 0, QStringLiteral("[FreeTDS][SQL Server]Timeout expired")},
            {QStringLiteral("HY008"), 0,
             QStringLiteral("[FreeTDS][SQL Server]Operation canceled")}};
        return a;
    }
    // Any other execution error (syntax error 102, missing object 208, dropped link 08S01...).
    static FakeAnswer error(const char* sqlState = "42000", long native = 102,
                            const char* text = "[FreeTDS][SQL Server]Incorrect syntax near 'x'.") {
        FakeAnswer a;
        a.kind = Kind::Error;
        a.diags = {{QString::fromUtf8(sqlState), native, QString::fromUtf8(text)}};
        return a;
    }
    // The connection cannot be opened (nothing listening, login refused...).
    static FakeAnswer openFailure(
        const char* text = "[FreeTDS][SQL Server]Unable to connect to data source",
        const char* sqlState = "08001", long native = 0) {
        FakeAnswer a;
        a.kind = Kind::OpenFailure;
        a.diags = {{QString::fromUtf8(sqlState), native, QString::fromUtf8(text)}};
        return a;
    }
    // Adds a provider message to a successful answer (number 0 messages are not reported).
    FakeAnswer withMessage(long native, const QString& text) && {
        diags.push_back({QStringLiteral("01000"), native, text});
        return std::move(*this);
    }
};

// Holds the worker threads that reach it until released.
class Gate {
public:
    void release() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // Waits on the test's thread until `n` workers are held (false after two seconds).
    bool waitHeld(int n = 1) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(2), [&] { return held_ >= n; });
    }
    int held() {
        std::lock_guard lock(m_);
        return held_;
    }
    // On a worker: waits until released or until `stop` says so; true when released (and
    // not stopped).
    template <typename Stop>
    bool pass(Stop stop) {
        std::unique_lock lock(m_);
        ++held_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return open_ || stop(); });
        return !stop();
    }
    // Wakes the held workers to look at their stop condition again.
    void poke() {
        { std::lock_guard lock(m_); }
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    int held_ = 0;
};

class FakeDriver : public pcb::DbDriver {
public:
    // Queue answers for the next opens/executions, in order.
    FakeDriver& script(FakeAnswer answer) {
        queue_.push_back(std::move(answer));
        return *this;
    }
    using Rule = std::function<FakeAnswer(const QString& statement)>;
    // A standing answer for every statement that contains `fragment` (case-sensitive).
    FakeDriver& onStatement(const QString& fragment, FakeAnswer answer) {
        return onStatement(fragment,
                           [answer = std::move(answer)](const QString&) { return answer; });
    }
    FakeDriver& onStatement(const char* fragment, FakeAnswer answer) {
        return onStatement(QString::fromUtf8(fragment), std::move(answer));
    }
    // An answer made when the statement comes (from the statement, or from what the test holds
    // by then).
    FakeDriver& onStatement(const QString& fragment, Rule rule) {
        std::lock_guard lock(mutex_);
        rules_.emplace_back(fragment, std::move(rule));
        return *this;
    }
    // Drops the rules for exactly this fragment / all rules.
    void forget(const QString& fragment) {
        std::lock_guard lock(mutex_);
        std::erase_if(rules_, [&](const auto& r) { return r.first == fragment; });
    }
    void clearRules() {
        std::lock_guard lock(mutex_);
        rules_.clear();
    }
    // The executed statements that contain `fragment`, in order.
    QStringList sent(const QString& fragment) {
        std::lock_guard lock(mutex_);
        QStringList out;
        for (const QString& s : statements)
            if (s.contains(fragment)) out.append(s);
        return out;
    }
    void setDefault(FakeAnswer answer) { default_ = std::move(answer); }
    // Every further open fails (true) or succeeds again (false), whatever is scripted.
    void setUnreachable(bool down, FakeAnswer failure = FakeAnswer::openFailure()) {
        unreachable_ = down;
        unreachableAnswer_ = std::move(failure);
    }
    bool scriptEmpty() const { return queue_.empty(); }
    // Every further open / execution waits on the returned gate until it is released.
    std::shared_ptr<Gate> holdOpens() { return openGate_ = std::make_shared<Gate>(); }
    std::shared_ptr<Gate> holdExecutions() { return execGate_ = std::make_shared<Gate>(); }

    // What happened.
    int opens = 0;  // open() calls, failed ones included
    int failedOpens = 0;
    int executions = 0;             // execute() calls
    int liveConnections = 0;        // connections not yet destroyed
    QStringList statements;         // every executed text, in order
    QStringList connectionStrings;  // the string of every open()
    int lastLoginTimeout = -1;
    int lastQueryTimeout = -1;
    int cancels = 0;  // executions ended by a cancel
    // The threads of each connection: opened, executed on, closed; and the caller's thread.
    struct Threads {
        std::thread::id opened, executed, closed;
    };
    std::vector<Threads> threads;

    std::unique_ptr<pcb::DbConnection> open(const QString& connectionString,
                                            int loginTimeoutSeconds, int queryTimeoutSeconds,
                                            std::vector<pcb::DbDiag>* error) override {
        if (std::shared_ptr<Gate> gate = openGate_) gate->pass([] { return false; });
        std::lock_guard lock(mutex_);
        ++opens;
        connectionStrings.append(connectionString);
        lastLoginTimeout = loginTimeoutSeconds;
        lastQueryTimeout = queryTimeoutSeconds;
        const FakeAnswer* failure = nullptr;
        FakeAnswer scripted;
        if (!queue_.empty() && queue_.front().kind == FakeAnswer::Kind::OpenFailure) {
            scripted = std::move(queue_.front());
            queue_.pop_front();
            failure = &scripted;
        } else if (unreachable_) {
            failure = &unreachableAnswer_;
        }
        if (failure) {
            ++failedOpens;
            if (error) *error = failure->diags;
            return nullptr;
        }
        threads.push_back({std::this_thread::get_id(), {}, {}});
        return std::make_unique<Connection>(*this, threads.size() - 1);
    }

private:
    class Connection : public pcb::DbConnection {
    public:
        Connection(FakeDriver& d, std::size_t index) : d_(d), index_(index) {
            ++d_.liveConnections;
        }
        ~Connection() override {
            std::lock_guard lock(d_.mutex_);
            --d_.liveConnections;
            d_.threads[index_].closed = std::this_thread::get_id();
        }
        pcb::ExecResult execute(const QString& statement) override {
            {
                std::lock_guard lock(d_.mutex_);
                d_.threads[index_].executed = std::this_thread::get_id();
            }
            if (std::shared_ptr<Gate> gate = d_.execGate_) {
                if (!gate->pass([this] { return cancelled_.load(); })) {
                    std::lock_guard lock(d_.mutex_);
                    ++d_.cancels;
                    pcb::ExecResult r;
                    r.errors = {{QStringLiteral("HY008"), 0,
                                 QStringLiteral("[FreeTDS][SQL Server]Operation was cancelled")}};
                    return r;
                }
            }
            return d_.answer(statement);
        }
        void cancel() override {
            cancelled_ = true;
            if (std::shared_ptr<Gate> gate = d_.execGate_) gate->poke();
        }

    private:
        FakeDriver& d_;
        std::size_t index_;
        std::atomic<bool> cancelled_{false};
    };

    pcb::ExecResult answer(const QString& statement) {
        std::lock_guard lock(mutex_);
        ++executions;
        statements.append(statement);
        FakeAnswer a = default_;
        if (!queue_.empty()) {
            a = std::move(queue_.front());
            queue_.pop_front();
        } else {
            for (const auto& [fragment, rule] : rules_)
                if (statement.contains(fragment)) {
                    a = rule(statement);
                    break;
                }
        }
        pcb::ExecResult r;
        if (a.kind != FakeAnswer::Kind::Rows) {
            r.errors = a.diags;
            return r;
        }
        r.ok = true;
        r.messages = a.diags;
        r.result = pcb::ResultSet(a.columns, a.data);
        return r;
    }

    std::mutex mutex_;
    std::shared_ptr<Gate> openGate_, execGate_;
    std::deque<FakeAnswer> queue_;
    std::vector<std::pair<QString, Rule>> rules_;
    FakeAnswer default_;
    bool unreachable_ = false;
    FakeAnswer unreachableAnswer_;
};

// An AppState with a FakeDriver behind its gateway; alerts are collected instead of shown.
// The connection string starts as the installed settings give it (as after the login window's
// load).
struct FakeLims {
    FakeLims()
        : gateway(driver, app.ConnectionString,
                  [this](const QString& t) { pcb::Show_Alert(app, t); }) {
        app.ConnectionString =
            QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm;QuotedID=No");
        app.setGateway(&gateway);
        app.ui.showAlert = [this](const QString& t) { alerts.append(t); };
    }
    FakeLims(const FakeLims&) = delete;
    FakeLims& operator=(const FakeLims&) = delete;

    pcb::AppState app;
    FakeDriver driver;
    pcb::Gateway gateway;
    QStringList alerts;
};

// The LIMS's rows of a batch (get_batch_samples): its columns, and one row.
inline QStringList batchColumns() {
    return {QStringLiteral("ERROR"),       QStringLiteral("BATCH_ID"),
            QStringLiteral("POSITION"),    QStringLiteral("SAMPLE_ID"),
            QStringLiteral("SAMPLE_TYPE"), QStringLiteral("WEIGHT"),
            QStringLiteral("KV40_ACTUAL"), QStringLiteral("KV40_FLUID"),
            QStringLiteral("EXTRA"),       QStringLiteral("EXTRA_1")};
}
inline std::vector<pcb::Value> batchRow(int batchId, int position, const pcb::Value& sampleId,
                                        const pcb::Value& type,
                                        const pcb::Value& extra1 = pcb::Value(QString()),
                                        int error = 0) {
    using pcb::Value;
    return {Value(error),
            Value(batchId),
            Value(position),
            sampleId,
            type,
            Value::null(),
            Value(QStringLiteral("150")),
            Value(QStringLiteral("46")),
            Value(QStringLiteral("RD=R1RID=88")),
            extra1};
}

}  // namespace testsupport
