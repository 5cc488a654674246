// The station log: the line of each statement outcome through the gateway, the file's size
// cap and rotation, and the journal's stream when standard error is connected to it.
#include "common/station_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/settings.h"
#include "support/fake_lims.h"

using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {

// An unreadable or missing file reads as an empty string, so a log that was never written splits
// into zero lines and fails the callers' line-count assertions rather than throwing.
QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The log sent to a file of a fresh folder for one test, put back afterwards.
struct LogFile {
    // The log's folder "state/pcbench" does not exist in the fresh temporary folder, so
    // installFile must create it. A later test checks that folder's permissions. ok keeps
    // installFile's result so each test can assert on it before logging. setTechnician(-1) makes
    // lines start with "[emp -]" whatever an earlier test set.
    explicit LogFile(qint64 maxBytes = pcb::stationlog::kMaxBytes, int keep = 3) {
        path = dir.filePath(QStringLiteral("state/pcbench/station.log"));
        ok = pcb::stationlog::installFile(path, maxBytes, keep);
        pcb::stationlog::setTechnician(-1);
    }
    // Runs before the members are destroyed, so the log is uninstalled while its QTemporaryDir
    // still exists.
    ~LogFile() { pcb::stationlog::uninstall(); }
    QString text() const { return readAll(path); }
    QTemporaryDir dir;
    QString path;
    bool ok = false;
};

TEST(StationLog, OneLinePerStatementWithItsOutcome) {
    const QString plain = QStringLiteral("exec labrack.dbo.outstanding_racks @lab_code = 'KESTRA'");
    struct Case {
        const char* name;
        QString statement;
        std::vector<FakeAnswer> script;
        QString want;  // regular expression for the whole line after the time stamp
    };
    // Each script is the sequence of answers the fake driver gives, one per attempt. Five timeouts
    // produce "after 4 retries": the first try plus four retries makes five attempts. A single
    // timeout followed by rows produces "after 1 retry". "[emp 417]" comes from setTechnician(417)
    // below.
    const Case cases[] = {
        {"rows",
         plain,
         {FakeAnswer::rows({"RACK_ID"}, {{101}, {102}})},
         QStringLiteral("\\[emp 417\\] lims: exec labrack\\.dbo\\.outstanding_racks "
                        "@lab_code = 'KESTRA' \\| \\d+ ms, 2 rows")},
        {"one row after a retry",
         plain,
         {FakeAnswer::timeout(), FakeAnswer::rows({"RACK_ID"}, {{101}})},
         QStringLiteral(".* \\| \\d+ ms, 1 row, after 1 retry")},
        {"timed out every time",
         plain,
         {FakeAnswer::timeout(), FakeAnswer::timeout(), FakeAnswer::timeout(),
          FakeAnswer::timeout(), FakeAnswer::timeout()},
         QStringLiteral(".* \\| \\d+ ms, after 4 retries, failed: HYT00 native 0 "
                        "\\[FreeTDS\\]\\[SQL Server\\]Timeout expired / HY008 native 0 "
                        "\\[FreeTDS\\]\\[SQL Server\\]Operation canceled")},
        {"refused by the server",
         plain,
         {FakeAnswer::error("42000", 2812, "Could not find stored procedure 'x'.\nline 1")},
         QStringLiteral(".* \\| \\d+ ms, failed: 42000 native 2812 Could not find stored "
                        "procedure 'x'\\. / line 1")},
        {"no connection, the password the driver echoes masked",
         plain,
         {FakeAnswer::openFailure("Login failed: DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm",
                                  "28000", 18456)},
         QStringLiteral(".* \\| \\d+ ms, not sent: no connection: 28000 native 18456 Login "
                        "failed: DSN=LIMSLINK_ODBC;UID=labclient;PWD=\\*\\*\\*\\*\\*")},
        {"password masked, one line",
         QStringLiteral("exec lab.dbo.validate_password @source = 'Vaq', "
                        "@UserPassword = 'it''s\nme', @labcode = 'KESTRA'"),
         {FakeAnswer::rows({"EMP_NUM"}, {})},
         QStringLiteral(
             ".* lims: exec lab\\.dbo\\.validate_password @source = 'Vaq', "
             "@UserPassword = '\\*\\*\\*\\*\\*', @labcode = 'KESTRA' \\| \\d+ ms, 0 rows")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log per case, so the file holds only this case's line.
        LogFile log;
        ASSERT_TRUE(log.ok);
        pcb::stationlog::setTechnician(417);
        FakeLims lims;
        for (const FakeAnswer& a : c.script) lims.driver.script(a);
        lims.gateway.Run_SQL(c.statement, false);
        // SkipEmptyParts drops the empty piece after the final newline, so one logged statement
        // gives exactly one element.
        const QStringList lines = log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
        // The pattern is anchored at both ends. The prefix matches a date, a time to the
        // millisecond and a space, and the case's own pattern must cover the rest. The leading
        // ".*" in most cases skips "[emp 417] lims: <statement>".
        const QRegularExpression re(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ") + c.want +
            QLatin1Char('$'));
        EXPECT_TRUE(re.match(lines[0]).hasMatch()) << lines[0].toStdString();
        // Beyond the pattern, the echoed password must not appear anywhere in the line.
        EXPECT_FALSE(lines[0].contains(QStringLiteral("rb2716qm")));
        // The literal here is a backslash followed by n, so this checks that the newline inside
        // the quoted password does not show up escaped either.
        EXPECT_FALSE(lines[0].contains(QStringLiteral("s\\nme")));
    }
}

TEST(StationLog, FileIsCappedAndRotated) {
    // A 400-byte cap keeping two old files, named ".1" and ".2".
    LogFile log(/*maxBytes=*/400, /*keep=*/2);
    ASSERT_TRUE(log.ok);
    // Each line is about 48 bytes: a 24-byte stamp, "[emp -] ", "alert: alert 39" and a newline.
    // Forty lines come to roughly 1900 bytes, more than the 1200 that three files can hold, so
    // rotation runs several times and the oldest content is dropped.
    for (int i = 0; i < 40; ++i) pcb::stationlog::alertShown(QStringLiteral("alert %1").arg(i));
    const QString one = log.path + QStringLiteral(".1");
    const QString two = log.path + QStringLiteral(".2");
    EXPECT_TRUE(QFileInfo::exists(one));
    EXPECT_TRUE(QFileInfo::exists(two));
    EXPECT_FALSE(QFileInfo::exists(log.path + QStringLiteral(".3")));
    for (const QString& f : {log.path, one, two}) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_LE(QFileInfo(f).size(), 400);
        // Neither group nor others may read any of the three files.
        EXPECT_EQ(QFileInfo(f).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions());
    }
    // Newest last, nothing lost between the current file and the one before it.
    const QString current = log.text();
    EXPECT_TRUE(current.trimmed().endsWith(QStringLiteral("alert: alert 39")));
    const QString before = readAll(one);
    // This takes the number of the first alert in the current file. For example, if the file
    // starts at "alert 31", firstNow is 31, and ".1" must end with "alert 30", so no line is lost
    // across the last rotation.
    const int firstNow = current.section(QStringLiteral("alert: alert "), 1, 1)
                             .section(QLatin1Char('\n'), 0, 0)
                             .toInt();
    EXPECT_TRUE(
        before.trimmed().endsWith(QStringLiteral("alert: alert ") + QString::number(firstNow - 1)));
    // The folder is the user's own.
    EXPECT_EQ(QFileInfo(QFileInfo(log.path).absolutePath()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

const QByteArray kTrusted = "[database]\nconnection_string = DSN=X;Trusted_Connection=Yes\n";

// The log's lines of a start-up with this settings file (written with this mode).
QStringList startUpLines(const LogFile& log, const QString& ini, const QByteArray& bytes,
                         mode_t mode) {
    // Returns an empty list if the settings file cannot be written, which fails the callers' size
    // assertions.
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(ini).constData(), mode);
    // The mode is set with chmod after the file is closed, so it does not depend on the umask.
    // startUp receives the same file's path and the settings loaded from it.
    pcb::stationlog::startUp(QStringLiteral("1.0"), ini, pcb::StationSettings::load(ini),
                             QString());
    return log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A settings file others can change is named in the log too, as a line of its own.
TEST(StationLog, StartUpRepeatsThatOthersCanChangeTheSettingsFile) {
    LogFile log;
    ASSERT_TRUE(log.ok);
    const QString ini = log.dir.filePath(QStringLiteral("pcbench.ini"));
    const QStringList lines = startUpLines(log, ini, kTrusted, 0666);
    // One start-up line plus one line naming the world-writable file.
    ASSERT_EQ(lines.size(), 2) << log.text().toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[emp -] app: settings file ") + ini +
                                  QStringLiteral(": Every user of this computer can change the "
                                                 "file (mode 0666): anyone could point the "
                                                 "station at a server of their own and collect "
                                                 "the technicians' passwords. Let only its owner "
                                                 "change it (chmod go-w).")))
        << lines[1].toStdString();
}

// A settings file of many bad lines: every problem on a line of its own, up to a thousand; the
// rest counted, so that the file cannot push the log's history out.
TEST(StationLog, StartUpWritesTheSettingsProblemsUpToAThousand) {
    LogFile log;
    ASSERT_TRUE(log.ok);
    const QString ini = log.dir.filePath(QStringLiteral("pcbench.ini"));
    QByteArray bytes = kTrusted;
    for (int i = 0; i < 1500; ++i) bytes += "junk\n";
    const QStringList lines = startUpLines(log, ini, bytes, 0600);
    // 1500 junk lines give 1 start-up line, 1000 problem lines and 1 summary line. 1500 - 1000 =
    // 500 are only counted.
    ASSERT_EQ(lines.size(), 1 + 1000 + 1);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("app: settings file ") + ini +
                                  QStringLiteral(": Line 3 is not a setting (key = value), a "
                                                 "[section] or a comment; it was ignored.")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1000].contains(QStringLiteral(": Line 1002 is not a setting")));
    EXPECT_TRUE(lines[1001].endsWith(
        QStringLiteral(": 500 more problems like those above are not logged one by one")))
        << lines[1001].toStdString();
}

// Whatever a line quotes (LIMS data, a driver's words), it stays one line that shows what it
// holds, escaped as lims-sim's statement log is; a 2.6 MB line is cut, saying how much, and
// does not rotate the log.
TEST(StationLog, ALineShowsWhatItHoldsAndIsCutSayingHowMuch) {
    // A 64 KiB cap, so an uncut 2.6 MB line would force a rotation.
    LogFile log(/*maxBytes=*/64 * 1024);
    ASSERT_TRUE(log.ok);
    // This mixes terminal control bytes, a direction override, a line separator and a forged "[emp
    // 1] login:" prefix. All of them must come out escaped in one line, while é stays as it is.
    pcb::stationlog::alertShown(
        QString::fromUtf8("Rack \x1b[2JR01\x07 \u202eR02\u2028[emp 1] login: forged \u00e9"));
    pcb::stationlog::alertShown(QString(2600000, QLatin1Char('y')));
    const QStringList lines = log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(
        "alert: Rack \\x1b[2JR01\\x07 \\u202eR02\\u2028[emp 1] login: forged \u00e9")))
        << lines[0].toStdString();
    // One-byte UTF-8 characters make characters and bytes equal: 2600000 - 8192 = 2591808 bytes
    // are reported as cut.
    const QString tail = QStringLiteral(" [... %1 bytes cut]").arg(2600000 - 8192);
    EXPECT_TRUE(
        lines[1].endsWith(QStringLiteral("] alert: ") + QString(8192, QLatin1Char('y')) + tail))
        << lines[1].right(60).toStdString();
    // The cut line stayed under the cap, so no rotation happened.
    EXPECT_FALSE(QFileInfo::exists(log.path + QStringLiteral(".1")));
}

// Under systemd the lines go to standard error with a syslog priority, when $JOURNAL_STREAM
// names that very stream; a stale or foreign value leaves the file in use.
TEST(StationLog, JournalWhenStandardErrorIsItsStream) {
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("stderr"));
    // Flushes before redirecting, so earlier output reaches the real standard error and not the
    // capture.
    std::fflush(stderr);
    // Keeps the original descriptor so it can be restored with dup2 after the cases.
    const int saved = ::dup(STDERR_FILENO);
    FILE* f = std::fopen(capture.toLocal8Bit().constData(), "w");
    ASSERT_NE(f, nullptr);
    ::dup2(::fileno(f), STDERR_FILENO);
    struct stat st {};
    // Device and inode of the redirected standard error, formatted as "dev:ino". Only this value
    // matches; "1:2" and "garbage" do not.
    ASSERT_EQ(::fstat(STDERR_FILENO, &st), 0);
    const QByteArray mine = QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':' +
                            QByteArray::number(static_cast<qulonglong>(st.st_ino));

    // isNull tells an unset variable from an empty one, so each is restored as it was.
    const QByteArray old = qgetenv("JOURNAL_STREAM");
    const QByteArray xdg = qgetenv("XDG_STATE_HOME");
    // Points the default log location into the temporary folder, where install() is expected to
    // create state/pcbench/station.log.
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit());
    struct Case {
        QByteArray stream;
        bool journal;
    };
    const Case cases[] = {{"", false}, {"1:2", false}, {"garbage", false}, {mine, true}};
    QStringList where;
    for (const Case& c : cases) {
        if (c.stream.isEmpty())
            qunsetenv("JOURNAL_STREAM");
        else
            qputenv("JOURNAL_STREAM", c.stream);
        EXPECT_EQ(pcb::stationlog::stderrIsJournal(), c.journal) << c.stream.constData();
        where.append(pcb::stationlog::install());
        pcb::stationlog::setTechnician(-1);
        // An informational line and a warning, to compare their syslog priorities.
        pcb::stationlog::locked();
        pcb::stationlog::runFileFailed(QStringLiteral("/runs/B.run"), QStringLiteral("disk full"));
        pcb::stationlog::uninstall();
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(f);
    if (old.isNull())
        qunsetenv("JOURNAL_STREAM");
    else
        qputenv("JOURNAL_STREAM", old);
    if (xdg.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", xdg);

    const QString file = dir.filePath(QStringLiteral("state/pcbench/station.log"));
    EXPECT_EQ(where, (QStringList{file, file, file, QStringLiteral("the systemd journal")}));
    // Only the journal case wrote to standard error: no time stamp, <6> for the lock and <4> for
    // the failed run file.
    EXPECT_EQ(readAll(capture),
              QStringLiteral("<6>[emp -] login: station locked\n"
                             "<4>[emp -] runfile: not written /runs/B.run: disk full\n"));
    // The three file cases append to the same file, which is not truncated on reinstall.
    EXPECT_EQ(readAll(file).count(QStringLiteral("login: station locked")), 3);
}

}  // namespace
