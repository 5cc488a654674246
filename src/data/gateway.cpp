#include "data/gateway.h"

#include <QCoreApplication>
#include <algorithm>

#include "data/db_workers.h"
#include "data/statement_trace.h"

namespace pcb {

ResultSet::ResultSet(QStringList columns, std::vector<std::vector<Value>> rows)
    : open_(true), rows_(std::move(rows)) {
    for (const QString& c : columns) columns_.append(c.toUpper());
}

ResultSet ResultSet::failed(std::vector<DbDiag> why) {
    ResultSet r;
    r.failure_ = std::move(why);
    return r;
}

int ResultSet::indexOf(const QString& name) const {
    // The column names are held in upper case; callers may spell them either way.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Value ResultSet::field(const QString& name) const {
    if (eof()) return {};
    const int i = indexOf(name);
    if (i < 0) return {};
    const auto& row = rows_[row_];
    return static_cast<std::size_t>(i) < row.size() ? row[static_cast<std::size_t>(i)] : Value{};
}

namespace {

// One of the gateway's own texts: in the station's language for the alert, in English for the
// station log.
QString say(const char* source, bool translated) {
    return translated ? QCoreApplication::translate("pcb::Gateway", source)
                      : QString::fromUtf8(source);
}

}  // namespace

Gateway::Gateway(DbDriver& driver, QString& connectionString, AlertFn showAlert)
    : connectionString_(connectionString),
      showAlert_(std::move(showAlert)),
      workers_(std::make_unique<DbWorkers>(driver)) {}

Gateway::~Gateway() = default;

QString Gateway::messagesText(const std::vector<DbDiag>& messages, int* count, bool translated) {
    QString text;
    int n = 0;
    for (const DbDiag& m : messages) {
        if (m.native == 0) continue;
        ++n;
        //: Heads a message of the LIMS; %1 is its number.
        text += say(QT_TRANSLATE_NOOP("pcb::Gateway", "Error[%1]"), translated).arg(m.native) +
                QStringLiteral("\r\n\r\n") + m.text + QStringLiteral("\r\n\r\n\r\n");
    }
    if (count) *count = n;
    return text;
}

int Gateway::Report_DB_Errors(const std::vector<DbDiag>& messages, bool show,
                              const AlertFn& showAlert) {
    if (messages.empty()) return 0;
    int count = 0;
    const QString text = messagesText(messages, &count);
    if (!text.isEmpty() && show && showAlert) showAlert(text);
    return count;
}

QString Gateway::unreachableText(const QString& connectionString,
                                 const std::vector<DbDiag>& openErrors, bool translated) {
    // The driver's own words say why (refused, no such data source, login failed); a driver
    // that echoes the connection string must not carry the password into the alert.
    QString why;
    for (const DbDiag& d : openErrors) {
        const QString line = redactPassword(d.text, connectionString);
        if (line.trimmed().isEmpty()) continue;
        if (!why.isEmpty()) why += QStringLiteral("\r\n");
        why += line;
    }
    // What it means for the technician comes before the driver's words, which may be long.
    QString text = say(QT_TRANSLATE_NOOP("pcb::Gateway",
                                         "The LIMS database cannot be reached through the data "
                                         "source %1. Nothing was read or saved. Every further "
                                         "action tries again."),
                       translated)
                       .arg(dataSourceName(connectionString));
    if (!why.isEmpty()) text += QStringLiteral("\r\n\r\n") + why;
    return text;
}

void Gateway::alert(const QString& shown, const QString& logged) const {
    if (translatedAlert_)
        translatedAlert_(shown, logged);
    else if (showAlert_)
        showAlert_(shown);
}

void Gateway::reportUnreachable(bool showErrors, const std::vector<DbDiag>& why,
                                const QString& whyShown) {
    // The technician is told once per outage (a silent caller does not use up that one alert).
    // Without a connection string the LIMS login is not configured: the start-up has said so,
    // and there is no built-in login to fall back on.
    if (showErrors && !unreachableReported_ && (showAlert_ || translatedAlert_) &&
        !connectionString_.isEmpty()) {
        unreachableReported_ = true;
        const std::vector<DbDiag> shownWhy =
            whyShown.isEmpty() ? why : std::vector<DbDiag>{{QString(), 0, whyShown}};
        alert(unreachableText(connectionString_, shownWhy, true),
              unreachableText(connectionString_, why));
    }
}

bool Gateway::waitUntil(DbAttempt& attempt, std::chrono::steady_clock::time_point deadline) {
    // Plainly, without the waiting picture: the station is on its way out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (attempt.waitFor(std::max(left, std::chrono::milliseconds(0)))) return true;
    if (attempt.abandon()) return false;
    attempt.wait();  // its answer came just now
    return true;
}

void Gateway::setConnectionReuse(std::chrono::milliseconds window) {
    workers_->setReuseWindow(window);
}

std::chrono::milliseconds Gateway::connectionReuse() const {
    return workers_->reuseWindow();
}

void Gateway::openAhead() {
    const auto window = workers_->reuseWindow();
    if (window <= std::chrono::milliseconds(0) || connectionString_.isEmpty() || stopBy_) return;
    const int loginTimeout =
        std::clamp(static_cast<int>(std::chrono::ceil<std::chrono::seconds>(window).count()), 1,
                   loginTimeout_);
    workers_->start(connectionString_, loginTimeout, queryTimeout_, QString(),
                    DbWorkers::Kind::OpenAhead);
}

bool Gateway::onlyReads(const QString& statement) {
    // The heads of the station's reading statements, lower case, blanks collapsed. A select
    // head names its table or function; a procedure may come with or without "exec".
    static const char* const kSelects[] = {
        "select * from staffdb.dbo.view_employees",
        "select * from labrack.dbo.tbl_testgroup_count",
        "select * from labrack.dbo.lab_software_settings",
        "select ibl.* from labrack.dbo.instrument_batch_log ",
        "select batchfile_location = labrack.dbo.get_batchfile_directory(",
        "select * from sop.dbo.documents",
    };
    static const char* const kProcedures[] = {
        "labrack.dbo.outstanding_racktests", "labrack.dbo.get_racksample",
        "labrack.dbo.outstanding_racks",     "labrack.dbo.get_rack_priority",
        "labrack.dbo.get_batch_samples",     "labrack.dbo.get_batchracks_available",
        "labrack.dbo.get_pc_history",
    };
    // Several statements in one text are never a plain read.
    if (statement.contains(QLatin1Char(';'))) return false;
    // The head alone is compared: its first characters, blanks collapsed, cover the longest
    // head above. A text whose head is padded further by blanks is taken for a write, which
    // only costs it a connection of its own; so is a name cut where the head ends (no blank
    // is added after it).
    constexpr qsizetype kHeadChars = 160;
    QString head = QStringView(statement).left(kHeadChars).toString().simplified().toLower();
    if (statement.size() <= kHeadChars) head += QLatin1Char(' ');
    for (const char* s : kSelects)
        if (head.startsWith(QLatin1String(s))) return true;
    const QString procedure = head.startsWith(QLatin1String("exec ")) ? head.mid(5) : head;
    for (const char* p : kProcedures)
        if (procedure.startsWith(QLatin1String(p) + QLatin1Char(' '))) return true;
    return false;
}

int Gateway::attemptsRunning() const {
    return workers_->running();
}

namespace {

// The driver holds the connection for dead, or says the link failed (SQLSTATE class 08).
bool linkLost(const AttemptOutcome& outcome) {
    if (outcome.linkLost) return true;
    for (const DbDiag& d : outcome.exec.errors)
        if (d.sqlState.startsWith(QLatin1String("08"))) return true;
    return false;
}

}  // namespace

ResultSet Gateway::Run_SQL(const QString& statement, bool showErrors) {
    const auto since = std::chrono::steady_clock::now();
    // Executions of this top-level call: 1 for the first, one more per expired query timeout;
    // retries stop once it passes the limit, so a statement that keeps timing out runs five
    // times. The count is local to the call: a call made from inside the alert's event loop
    // cannot disturb it.
    short retryCount = 1;
    // Only a read may ride a kept connection. A statement that changes data always goes out
    // on a new one: a LIMS that froze after the last statement still holds a kept connection
    // open, so a statement sent on it would run when the LIMS resumes, after the technician
    // was told it was not; on a new connection a frozen LIMS never gets it. Its connection
    // is kept afterwards for the reads that follow.
    bool mayReuse = onlyReads(statement);
    ResultSet result;
    stationlog::StatementTrace trace(statement,
                                     connectionString_);  // one line of the station log per call
    std::vector<DbDiag> messages;
    Outcome outcome = Outcome::Failed;
    std::vector<DbDiag> unreachableWhy;
    QString unreachableWhyShown;  // the station's own reason, in the station's language
    for (;;) {
        const QString text = statement;  // the caller's text is never changed
        int loginTimeout = loginTimeout_, queryTimeout = queryTimeout_;
        if (stopBy_) {
            // Stopping: what is left of the stop's few seconds is all a statement gets.
            const auto left =
                std::chrono::ceil<std::chrono::seconds>(*stopBy_ - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) {
                outcome = Outcome::Abandoned;
                const char* stopping =
                    QT_TRANSLATE_NOOP("pcb::Gateway", "The station is stopping; not sent.");
                unreachableWhy.push_back({QString(), 0, say(stopping, false)});
                unreachableWhyShown = say(stopping, true);
                ExecResult given;
                given.errors = unreachableWhy;
                trace.executed(given);
                break;
            }
            loginTimeout = std::min(loginTimeout, static_cast<int>(left));
            queryTimeout = std::min(queryTimeout, static_cast<int>(left));
        }
        std::shared_ptr<DbAttempt> attempt =
            workers_->start(connectionString_, loginTimeout, queryTimeout, text,
                            mayReuse ? DbWorkers::Kind::MayReuse : DbWorkers::Kind::NewConnection);
        bool answered = true;
        if (stopBy_)
            answered = waitUntil(*attempt, *stopBy_);
        else if (waiter_)
            answered = waiter_->wait(
                *attempt, WaitInfo{dataSourceName(connectionString_), since, unreachableReported_});
        else
            attempt->wait();
        if (!answered) {
            // The technician stopped waiting (or the station is stopping): the statement
            // counts as failed, as when the LIMS cannot be reached.
            outcome = Outcome::Abandoned;
            const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::steady_clock::now() - since);
            const char* stopped = QT_TRANSLATE_NOOP(
                "pcb::Gateway", "The LIMS did not answer; the station stopped waiting after %1 s.");
            unreachableWhy.push_back(
                {QString(), 0, say(stopped, false).arg(static_cast<qlonglong>(waited.count()))});
            unreachableWhyShown = say(stopped, true).arg(static_cast<qlonglong>(waited.count()));
            ExecResult given;
            given.errors = unreachableWhy;
            trace.executed(given);
            break;
        }
        AttemptOutcome attemptOutcome = attempt->takeOutcome();
        if (!attemptOutcome.opened) {
            outcome = Outcome::Unreachable;
            unreachableWhy = std::move(attemptOutcome.openErrors);
            trace.connectFailed(unreachableWhy);
            break;
        }
        unreachableReported_ = false;

        ExecResult& r = attemptOutcome.exec;
        trace.executed(r);
        if (r.ok) {
            outcome = Outcome::Ran;
            result = std::move(r.result);
            messages = std::move(r.messages);
            break;
        }
        // The driver reports one expired timeout in several records (HYT00, then HY008
        // "Operation canceled"): an execution counts once.
        bool timedOut = false;
        for (const DbDiag& d : r.errors)
            if (d.sqlState == QLatin1String(kTimeoutSqlState) || d.native == kProviderTimeoutNumber)
                timedOut = true;
        if (timedOut) ++retryCount;
        outcome = timedOut ? Outcome::TimedOut : Outcome::Failed;
        // The kept connection had died (the LIMS restarted since its last statement): the
        // read is asked again, once.
        const bool deadKept = !timedOut && attemptOutcome.reused && linkLost(attemptOutcome);
        result = ResultSet::failed(std::move(r.errors));
        mayReuse = false;  // a retry always runs on a fresh connection
        if (deadKept) continue;
        if (!(timedOut && retryCount <= kRetryLimit)) break;
    }
    if (waiter_) waiter_->done();

    // Here, and only here, the statement's outcome is known (its duration runs from `since`).
    trace.finish(result);
    if (outcome == Outcome::Unreachable || outcome == Outcome::Abandoned)
        reportUnreachable(showErrors, unreachableWhy, unreachableWhyShown);
    else if (outcome == Outcome::Ran && showErrors)
        if (const QString logged = messagesText(messages); !logged.isEmpty())
            alert(messagesText(messages, nullptr, true), logged);
    return result;
}

}  // namespace pcb
