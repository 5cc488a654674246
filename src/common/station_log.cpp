/*
 * Collects the station's Qt log messages whose category starts with "pcbench." and writes each one
 * as a single line. The line carries the technician's number and the category without its prefix.
 * It goes either to standard error with a syslog priority prefix (when that stream is the journal)
 * or to a timestamped log file that rotates by size. One static Sink holds the handler, the
 * destination and the file, guarded by its mutex; the technician is held apart in an atomic.
 * install() or installFile() must run first: until then the categories pass only critical
 * messages. uninstall() puts back the earlier handler and rules.
 */
#include "common/station_log.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "common/settings.h"
#include "logtext/log_line.h"
#include "logtext/statement_mask.h"

namespace pcb {

// Off until install(): a program or test without the station log prints none of it.
Q_LOGGING_CATEGORY(lcApp, "pcbench.app", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcLogin, "pcbench.login", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcLims, "pcbench.lims", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcAlert, "pcbench.alert", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcRunFile, "pcbench.runfile", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcBatch, "pcbench.batch", QtCriticalMsg)

namespace stationlog {

namespace {

// Its length without the terminating NUL is sizeof kPrefix - 1, that is 8, so the category
// "pcbench.lims" is written as "lims".
constexpr char kPrefix[] = "pcbench.";

// The destination shared by the handler and the install functions; the handler reads journal, file
// and unwritable only while holding mutex.
struct Sink {
    QMutex mutex;
    bool installed = false;
    QtMessageHandler previous = nullptr;
    bool journal = false;
    QFile file;
    // Defaults from the header; installFile replaces them.
    qint64 maxBytes = kMaxBytes;
    int keep = kKeep;
    Unwritable unwritable = Unwritable::ToStderr;
    QString problem;  // why the file could not be opened
};

Sink& sink() {
    static Sink s;  // lives for the whole run: the handler may be called until the very end
    return s;
}

// Read by the handler before it takes the mutex, hence atomic; -1 is written as "-".
std::atomic<int> technician{-1};

// Closes first so the same QFile can be reopened after rotate. A new file is created 0600, and
// setPermissions also narrows an existing file opened for appending. On failure the file stays
// closed, so the handler sends lines to standard error or drops them.
bool openFile(Sink& s) {
    s.file.close();
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        s.problem = s.file.fileName() + QStringLiteral(": ") + s.file.errorString();
        return false;
    }
    s.file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.problem.clear();
    return true;
}

// station.log -> station.log.1 -> ... -> station.log.<keep>; the oldest goes.
void rotate(Sink& s) {
    const QString path = s.file.fileName();
    s.file.close();
    // Counting down moves each file before its name is reused. With keep 3: .3 is removed, .2
    // becomes .3, .1 becomes .2, and station.log becomes .1.
    for (int k = s.keep; k >= 1; --k) {
        const QString from = k == 1 ? path : path + QLatin1Char('.') + QString::number(k - 1);
        const QString to = path + QLatin1Char('.') + QString::number(k);
        QFile::remove(to);
        QFile::rename(from, to);
    }
    // With keep below 1 the loop does nothing, so the current file is removed and then reopened
    // empty.
    if (s.keep < 1) QFile::remove(path);
    openFile(s);
}

// The "<n>" prefix the journal reads as priority; a type value outside the switch counts as info
// (6).
int syslogPriority(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return 7;
        case QtInfoMsg:
            return 6;
        case QtWarningMsg:
            return 4;
        case QtCriticalMsg:
            return 3;
        case QtFatalMsg:
            return 2;
    }
    return 6;
}

void writeStderr(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Messages of other categories go to the handler found at install time; when there was none, they
// are not written.
void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Sink& s = sink();
    const char* category = context.category;
    if (!category || std::strncmp(category, kPrefix, sizeof kPrefix - 1) != 0) {
        if (s.previous) s.previous(type, context, message);
        return;
    }
    // The line is built before the lock is taken, so escaping long messages does not hold other
    // threads. Example: "[emp 42] login: password refused".
    const int emp = technician.load();
    // Whatever the message quotes, the line stays one line and at most kMaxLineBytes long.
    const std::string text = logtext::escapeLine(message.toStdString(), kMaxLineBytes);
    const QByteArray line =
        QByteArray("[emp ") + (emp >= 0 ? QByteArray::number(emp) : QByteArray("-")) + "] " +
        QByteArray(category + sizeof kPrefix - 1) + ": " + QByteArray::fromStdString(text) + '\n';
    QMutexLocker lock(&s.mutex);
    // Journal lines carry no timestamp, since the journal records its own, e.g. "<4>[emp 42]
    // login: password refused".
    if (s.journal) {
        writeStderr(QByteArray("<") + QByteArray::number(syslogPriority(type)) + '>' + line);
        return;
    }
    const QByteArray bytes =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8() +
        line;
    // Rotates only a non-empty file, so a single line larger than maxBytes still lands in a fresh
    // file. Example: at 1 MiB, a file of 1048500 bytes plus a 100-byte line gives 1048600 >
    // 1048576, so it rotates.
    if (s.file.isOpen() && s.file.size() > 0 && s.file.size() + bytes.size() > s.maxBytes)
        rotate(s);
    // Covers both a failed open at install and a failed reopen after rotation.
    if (!s.file.isOpen()) {
        if (s.unwritable == Unwritable::ToStderr) writeStderr(bytes);
        return;
    }
    s.file.write(bytes);
    // Flushed per line, so each line reaches the file as soon as it is logged.
    s.file.flush();
}

void turnOn(Sink& s) {
    // The handler is installed once; a second install would store this handler as previous and
    // hand other categories back to itself.
    if (!s.installed) {
        s.previous = qInstallMessageHandler(handler);
        s.installed = true;
    }
    // Enables info and warning for every pcbench category; debug stays off.
    QLoggingCategory::setFilterRules(QStringLiteral("pcbench.*.info=true\npcbench.*.warning=true"));
}

}  // namespace

bool stderrIsJournal() {
    // "device:inode" of the stream the service manager connected standard error to.
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const int colon = stream.indexOf(':');
    // A colon at 0 or none means no device part (also an unset variable); both numbers must parse,
    // e.g. "8:12345".
    if (colon <= 0) return false;
    bool okDev = false, okIno = false;
    const qulonglong dev = stream.left(colon).toULongLong(&okDev);
    const qulonglong ino = stream.mid(colon + 1).toULongLong(&okIno);
    struct stat st {};
    if (!okDev || !okIno || ::fstat(STDERR_FILENO, &st) != 0) return false;
    return static_cast<qulonglong>(st.st_dev) == dev && static_cast<qulonglong>(st.st_ino) == ino;
}

QString defaultFile() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty or relative XDG_STATE_HOME is ignored and ~/.local/state used instead.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/pcbench/station.log");
}

QString install(Unwritable unwritable) {
    Sink& s = sink();
    if (stderrIsJournal()) {
        {
            QMutexLocker lock(&s.mutex);
            s.journal = true;
            s.file.close();
            s.problem.clear();
        }
        turnOn(s);
        return QStringLiteral("the systemd journal");
    }
    const QString path = defaultFile();
    return installFile(path, kMaxBytes, kKeep, unwritable) ? path : QString();
}

bool installFile(const QString& path, qint64 maxBytes, int keep, Unwritable unwritable) {
    Sink& s = sink();
    bool ok = false;
    {
        QMutexLocker lock(&s.mutex);
        s.journal = false;
        s.maxBytes = maxBytes;
        s.keep = keep;
        s.unwritable = unwritable;
        const QString dir = QFileInfo(path).absolutePath();
        // Only a folder this call creates is set to 0700; an existing folder keeps its mode.
        if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
            QFile::setPermissions(
                dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        s.file.close();
        s.file.setFileName(path);
        ok = openFile(s);
        // A file already at or past the limit at start is rotated before any line is added.
        if (ok && s.file.size() >= s.maxBytes) rotate(s);
    }
    // Turned on even when the open failed, so lines then follow unwritable.
    turnOn(s);
    return ok;
}

void uninstall() {
    Sink& s = sink();
    QMutexLocker lock(&s.mutex);
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.installed = false;
        s.previous = nullptr;
    }
    s.file.close();
    s.journal = false;
    s.unwritable = Unwritable::ToStderr;
    s.problem.clear();
    // Clearing the rules returns each category to its QtCriticalMsg default.
    QLoggingCategory::setFilterRules(QString());
}

QString fileProblem() {
    Sink& s = sink();
    QMutexLocker lock(&s.mutex);
    return s.problem;
}

void setTechnician(int empNum) {
    technician.store(empNum);
}

QString statementText(const QString& statement) {
    return QString::fromStdString(logtext::maskSecrets(statement.toStdString()));
}

QString oneLine(const QString& text) {
    QStringList parts;
    // Each part is trimmed and empty parts dropped: "a\r\n\n b \n" becomes "a / b".
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) parts.append(t);
    }
    return parts.join(QStringLiteral(" / "));
}

QString escaped(const QString& text) {
    return QString::fromStdString(logtext::escapeLine(text.toStdString()));
}

// ---------------------------------------------------------------- events

void startUp(const QString& version, const QString& settingsFile, const StationSettings& settings,
             const QString& logWhere) {
    const QString settingsText =
        QFileInfo(settingsFile).isFile()
            ? QStringLiteral("settings ") + settingsFile
            : QStringLiteral("no settings file (") + settingsFile + QStringLiteral("): defaults");
    int pictures = 0;
    // Three kinds by two states make six names, cs_s_ready.jpg to cs_p_done.jpg. Fewer than six
    // readable turns the whole start-up line into a warning.
    for (const char* kind : {"s", "w", "p"})
        for (const char* state : {"ready", "done"})
            if (QFileInfo(QDir(settings.imagesFolder)
                              .filePath(QStringLiteral("cs_%1_%2.jpg")
                                            .arg(QLatin1String(kind), QLatin1String(state))))
                    .isReadable())
                ++pictures;
    const QString line =
        QStringLiteral("started pcbench ") + version + QStringLiteral(", pid ") +
        QString::number(QCoreApplication::applicationPid()) + QStringLiteral("; ") + settingsText +
        QStringLiteral("; data source ") + dataSourceName(settings.connectionString) +
        QStringLiteral("; images folder ") + settings.imagesFolder + QStringLiteral(" (") +
        QString::number(pictures) + QStringLiteral(" of 6 status pictures); log ") +
        (logWhere.isEmpty() ? QStringLiteral("on standard error") : logWhere);
    if (pictures == 6)
        qCInfo(lcApp).noquote() << line;
    else
        qCWarning(lcApp).noquote() << line;
    // Every problem of the settings file on a line of its own (the alert shows only the first
    // ones); a file of thousands of bad lines does not push the log's history out.
    const qsizetype logged = std::min(settings.problems.size(), kMaxSettingsProblems);
    for (qsizetype i = 0; i < logged; ++i)
        qCWarning(lcApp).noquote() << QStringLiteral("settings file ") + settings.path +
                                          QStringLiteral(": ") + oneLine(settings.problems.at(i));
    // With 1500 problems, 1000 lines are logged and then one line "500 more problems ...".
    if (settings.problems.size() > logged)
        qCWarning(lcApp).noquote()
            << QStringLiteral("settings file ") + settings.path +
                   QStringLiteral(": %1 more problems like those above are not logged one by one")
                       .arg(settings.problems.size() - logged);
}

void loginWindowShown() {
    qCInfo(lcApp) << "login window shown";
}

void exiting(int status) {
    qCInfo(lcApp).noquote() << QStringLiteral("exit, status ") + QString::number(status);
}

void loggedIn(int empNum, bool unlock) {
    // Set before logging, so this line already carries the new number: "[emp 42] login: technician
    // 42 logged in".
    setTechnician(empNum);
    qCInfo(lcLogin).noquote() << (unlock ? QStringLiteral("unlocked by technician ")
                                         : QStringLiteral("technician ")) +
                                     QString::number(empNum) +
                                     (unlock ? QString() : QStringLiteral(" logged in"));
}

void loginRefused() {
    qCWarning(lcLogin) << "password refused";
}

void loginUnchecked() {
    qCWarning(lcLogin) << "password not checked: the LIMS could not be asked";
}

void loginCancelled() {
    qCInfo(lcLogin) << "cancelled";
}

void locked() {
    qCInfo(lcLogin) << "station locked";
}

void alertShown(const QString& text) {
    qCInfo(lcAlert).noquote() << oneLine(text);
}

void runFileWritten(const QString& path, const QByteArray& bytes) {
    qCInfo(lcRunFile).noquote()
        << QStringLiteral("written ") + path +
               QStringLiteral(", %1 bytes, %2 lines").arg(bytes.size()).arg(bytes.count('\n'));
}

void runFileFailed(const QString& path, const QString& error) {
    qCWarning(lcRunFile).noquote()
        << QStringLiteral("not written ") + path + QStringLiteral(": ") + oneLine(error);
}

void batchClosed(const QString& batchName, const QString& file, bool closed, bool answered) {
    // answered separates a refusal by the LIMS from no answer at all; both are warnings.
    if (closed)
        qCInfo(lcBatch).noquote() << batchName + QStringLiteral(" closed in the LIMS, run file ") +
                                         file;
    else
        qCWarning(lcBatch).noquote()
            << batchName +
                   (answered ? QStringLiteral(" not closed: the LIMS refused, run file ")
                             : QStringLiteral(" not closed: no answer from the LIMS, run file ")) +
                   file;
}

void resultAction(const QString& sampleId, const QString& action, const QString& answer, bool ok) {
    // The sample id and the answer come from the LIMS and go through oneLine; action is written as
    // given.
    const QString line = QStringLiteral("result of sample ") + oneLine(sampleId) +
                         QStringLiteral(": ") + action + QStringLiteral(", LIMS answered ") +
                         oneLine(answer);
    if (ok)
        qCInfo(lcBatch).noquote() << line;
    else
        qCWarning(lcBatch).noquote() << line;
}

}  // namespace stationlog
}  // namespace pcb
