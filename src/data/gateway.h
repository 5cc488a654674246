// The one road of every statement to the LIMS. Run_SQL runs each statement on a connection
// made from the app's connection string (20 s statement timeout, 300 s login timeout): a new
// one, or the connection of the previous statement when that ran less than the reuse window
// ago (setConnectionReuse; 0, the default, opens one connection per statement). It executes the
// literal text, re-runs a statement whose query timeout expired on a fresh connection (five
// executions at most per top-level call), reports provider messages after a successful
// execution, and turns any failure into an empty, never-opened result. A connection that
// cannot be opened gives the same empty result and one alert per outage (naming the data
// source, never the password); the alert comes again only after a successful open.
//
// The gateway runs over an abstract Driver: the ODBC driver in production, a scripted fake in
// unit tests. Every attempt (open, execute, close) runs on a worker thread (see db_workers.h);
// Run_SQL stays synchronous for its callers: it waits for the answer through a
// StatementWaiter, which in the station keeps the screen alive and lets the technician stop
// waiting. A statement given up that way ends like a connection that cannot be opened: the
// empty result and the one alert of the outage.
//
// Only statements that only read (onlyReads) run on a kept connection; any other statement
// goes out on a new one, so a LIMS that froze or restarted since the last statement never
// gets it on a connection it no longer serves. A kept connection may have died meanwhile (the
// LIMS restarted, the network dropped it); the driver cannot say so before it is used. When
// a read fails on a reused connection and the driver then holds the link for lost, it is sent
// once more on a new connection.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/settings.h"
#include "common/value.h"

namespace pcb {

// A diagnostic record of the driver: SQLSTATE, native number and text.
struct DbDiag {
    QString sqlState;
    long native = 0;
    QString text;
};

// A forward-read result set. A failed statement gives one that was never opened: it reads as
// at end of data with no columns.
class ResultSet {
public:
    ResultSet() = default;  // never opened
    ResultSet(QStringList columns, std::vector<std::vector<Value>> rows);

    bool isOpen() const { return open_; }
    bool eof() const { return !open_ || row_ >= rows_.size(); }
    int columnCount() const { return open_ ? static_cast<int>(columns_.size()) : 0; }
    const QStringList& columns() const { return columns_; }
    bool hasColumn(const QString& name) const { return indexOf(name) >= 0; }
    // Value of a column of the current row by name, case-insensitive. An unknown column or a
    // read past the end gives an empty value.
    Value field(const QString& name) const;
    void moveNext() {
        if (row_ < rows_.size()) ++row_;
    }
    void moveFirst() { row_ = 0; }
    void close() { open_ = false; }
    std::size_t rowCount() const { return rows_.size(); }

    // The result of a statement the LIMS (or the driver) answered with an error: never opened,
    // carrying that answer's diagnostics so that a caller can say what went wrong.
    static ResultSet failed(std::vector<DbDiag> why);
    // Those diagnostics; empty for any other result.
    const std::vector<DbDiag>& failure() const { return failure_; }

private:
    int indexOf(const QString& name) const;
    bool open_ = false;
    QStringList columns_;  // upper case
    std::vector<std::vector<Value>> rows_;
    std::size_t row_ = 0;
    std::vector<DbDiag> failure_;
};

// What one execution on a connection gave.
struct ExecResult {
    bool ok = false;
    ResultSet result;              // valid when ok
    std::vector<DbDiag> messages;  // provider messages of a successful execution
    std::vector<DbDiag> errors;    // diagnostics of a failed execution
};

class DbConnection {
public:
    virtual ~DbConnection() = default;
    virtual ExecResult execute(const QString& statement) = 0;
    // Asks an execute() running on another thread to stop, or the next one not to start (it
    // then fails). The one call that may come from another thread than the connection's own.
    virtual void cancel() {}
    // After a failed execute(): does the driver hold the link to the server for lost?
    virtual bool linkLost() { return false; }
};

class DbDriver {
public:
    virtual ~DbDriver() = default;
    // Opens a connection; on failure returns nullptr and fills *error.
    virtual std::unique_ptr<DbConnection> open(const QString& connectionString,
                                               int loginTimeoutSeconds, int queryTimeoutSeconds,
                                               std::vector<DbDiag>* error) = 0;
};

// SQLSTATE of an expired query timeout on this platform (the provider's 0x80040E31).
inline constexpr const char* kTimeoutSqlState = "HYT00";
inline constexpr long kProviderTimeoutNumber = -2147217871;  // 0x80040E31

class DbAttempt;
class DbWorkers;

// What the waiting caller is told about the statement it waits for.
struct WaitInfo {
    QString dataSource;                           // named in messages; never the password
    std::chrono::steady_clock::time_point since;  // when the Run_SQL call began
    bool outage = false;                          // the LIMS is already known to be unreachable
};

// How the caller's thread waits for an attempt. The default (no waiter set) simply blocks.
class StatementWaiter {
public:
    virtual ~StatementWaiter() = default;
    // Returns true once the attempt has finished, false when the technician stopped waiting
    // and the attempt was abandoned.
    virtual bool wait(DbAttempt& attempt, const WaitInfo& info) = 0;
    // The Run_SQL call has ended (after its retries): whatever showed the wait goes away.
    virtual void done() {}
};

class Gateway {
public:
    using AlertFn = std::function<void(const QString&)>;

    // connectionString is the app's global, read at every call. Empty means the LIMS login is
    // not configured: statements fail (the empty result) without an outage alert.
    Gateway(DbDriver& driver, QString& connectionString, AlertFn showAlert);
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // The station's waiter (not owned); nullptr blocks plainly.
    void setWaiter(StatementWaiter* waiter) { waiter_ = waiter; }
    // Attempts still running on worker threads (abandoned ones that the LIMS holds included).
    int attemptsRunning() const;

    ResultSet Run_SQL(const QString& statement, bool showErrors);

    // How long after its last statement a connection may serve the next one; 0 opens one
    // connection per statement.
    void setConnectionReuse(std::chrono::milliseconds window);
    std::chrono::milliseconds connectionReuse() const;

    // Opens a connection on a worker thread for the reads that are about to come, without
    // waiting for it; it is kept as if a statement had just run on it, so the age rule of the
    // reuse window applies from its opening. Only a read ever runs on it: a statement that
    // changes data opens its own, as always (a LIMS that froze after this connection was
    // opened would run a statement sent on it when it resumes, after the technician was told
    // it was not saved). Nothing when connections are not reused (window 0), without a
    // connection string, or while stopping. Its connect timeout is the reuse window: a
    // connection that takes longer to open could not be reused anyway. A failure says
    // nothing: the first statement opens its own connection and reports as usual.
    void openAhead();

    // Is the text one of the station's statements that only read (its selects and its
    // get/outstanding procedures, known by their heads)? Anything else counts as changing
    // data, the unknown included: it never runs on a kept connection.
    static bool onlyReads(const QString& statement);

    // The gateway's alerts in the station's language: `shown` is the translated text, `logged`
    // its English source for the station log. Not set: showAlert gets the translated text.
    using TranslatedAlertFn = std::function<void(const QString& shown, const QString& logged)>;
    void setTranslatedAlert(TranslatedAlertFn fn) { translatedAlert_ = std::move(fn); }

    // Collects messages with a non-zero number into one text, shows it when asked, returns
    // how many it collected.
    static int Report_DB_Errors(const std::vector<DbDiag>& messages, bool show,
                                const AlertFn& showAlert);
    // The messages in one text; `translated` says our words around the LIMS's own in the
    // station's language, else in English.
    static QString messagesText(const std::vector<DbDiag>& messages, int* count = nullptr,
                                bool translated = false);

    static constexpr int kQueryTimeoutSeconds = 20;
    static constexpr int kLoginTimeoutSeconds = 300;
    static constexpr int kRetryLimit = 5;

    // The two timeouts of every connection (20 s per statement, 300 s to connect). Tests
    // shorten them to make a real timeout quick; the station's windows never change them, the
    // --tray-map command waits less to connect.
    void setTimeouts(int queryTimeoutSeconds, int loginTimeoutSeconds) {
        queryTimeout_ = queryTimeoutSeconds;
        loginTimeout_ = loginTimeoutSeconds;
    }
    int queryTimeoutSeconds() const { return queryTimeout_; }

    // The station is stopping: every statement from now on is over by `deadline` (its
    // connection and execution limits are cut to the time left, and a wait for it is given up
    // there); once it has passed, no statement reaches the LIMS any more.
    void stopBy(std::chrono::steady_clock::time_point deadline) { stopBy_ = deadline; }
    int loginTimeoutSeconds() const { return loginTimeout_; }

    // The text of the one alert of an outage: names the data source, never the password. Our
    // words in English, or in the station's language when `translated`; the driver's are its own.
    static QString unreachableText(const QString& connectionString,
                                   const std::vector<DbDiag>& openErrors, bool translated = false);

    // The data source named by a connection string (DSN= or SERVER=), for messages.
    static QString dataSourceName(const QString& connectionString) {
        return pcb::dataSourceName(connectionString);
    }

private:
    enum class Outcome { Ran, Failed, TimedOut, Unreachable, Abandoned };
    // `whyShown`: the station's own reason in the station's language, in place of `why` in
    // the alert (the station log keeps `why`).
    void reportUnreachable(bool showErrors, const std::vector<DbDiag>& why,
                           const QString& whyShown);
    void alert(const QString& shown, const QString& logged) const;
    static bool waitUntil(DbAttempt& attempt, std::chrono::steady_clock::time_point deadline);

    QString& connectionString_;
    AlertFn showAlert_;
    TranslatedAlertFn translatedAlert_;
    int queryTimeout_ = kQueryTimeoutSeconds;
    int loginTimeout_ = kLoginTimeoutSeconds;
    std::optional<std::chrono::steady_clock::time_point> stopBy_;
    bool unreachableReported_ = false;  // one alert per outage, not one per statement
    StatementWaiter* waiter_ = nullptr;
    std::unique_ptr<DbWorkers> workers_;
};

}  // namespace pcb
