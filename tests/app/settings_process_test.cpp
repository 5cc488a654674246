// The settings file at start, the program itself: every problem of the file is in the station
// log, each on a line of its own, before the one alert that shows the first of them. A file
// of as many junk lines as the largest accepted file holds is taken the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

struct StationProcess {
    QTemporaryDir dir;
    QProcess p;
    ~StationProcess() {
        p.kill();
        p.waitForFinished();
    }
    QString log() const {
        QFile f(dir.filePath(S("state/pcbench/station.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Starts pcbench on this settings file (no LIMS behind its data source: the alert comes
    // before any statement) and returns the log once the alert is shown, or "" after the
    // guard (a hang guard, not a measure of time).
    QString startUntilTheAlert(const QByteArray& ini) {
        const QString path = dir.filePath(S("pcbench.ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(ini);
        f.close();
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("XDG_STATE_HOME"), dir.filePath(S("state")));
        env.remove(S("JOURNAL_STREAM"));
        env.insert(S("ODBCSYSINI"), dir.path());  // no data source: nothing is reached
        env.insert(S("ODBCINI"), dir.filePath(S("odbc.ini")));
        p.setProcessEnvironment(env);
        p.start(S(PCBENCH_EXE), {S("--config"), path});
        const QDeadlineTimer guard(60000);
        while (!guard.hasExpired() && p.state() != QProcess::NotRunning) {
            const QString text = log();
            if (text.contains(S("] alert: Settings file "))) return text;
            QThread::msleep(50);
        }
        ADD_FAILURE() << "no alert in the station log; stderr: "
                      << p.readAllStandardError().toStdString();
        return {};
    }
};

const QByteArray kHead = "[database]\nconnection_string = DSN=LIMSLINK_NONE;UID=u;PWD=s3cret\n";

TEST(SettingsAtStartProcess, EveryProblemIsLoggedAndTheAlertCountsTheRest) {
    StationProcess station;
    QByteArray ini = kHead + "[station]\n";
    for (int i = 0; i < 60; ++i) ini += "idle_lock_secnds_" + QByteArray::number(i) + " = 60\n";
    const QString log = station.startUntilTheAlert(ini);
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(log.contains(S("app: settings file %1: [station] idle_lock_secnds_%2 (line %3) "
                                   "is not a setting the station knows; it was ignored.\n")
                                     .arg(station.dir.filePath(S("pcbench.ini")))
                                     .arg(i)
                                     .arg(i + 4)))
            << i;
    EXPECT_TRUE(log.contains(S("app: settings file ") + station.dir.filePath(S("pcbench.ini")) +
                             S(": The file holds the LIMS password and every user")));
    const QString alert = log.section(S("] alert: "), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(alert.contains(S("idle_lock_secnds_7 (line 11)"))) << alert.toStdString();
    EXPECT_FALSE(alert.contains(S("idle_lock_secnds_8 ")));
    EXPECT_TRUE(alert.contains(S("… and 52 more problems of the file's lines")));
    EXPECT_TRUE(alert.contains(S("every user of this computer can read it (mode 0644)")));
    EXPECT_FALSE(log.contains(S("s3cret")));
}

TEST(SettingsAtStartProcess, TheLargestFileOfJunkLinesIsTakenAndItsLogBounded) {
    StationProcess station;
    QByteArray ini = kHead;
    while (ini.size() + 2 <= 64 * 1024) ini += "x\n";
    const int junk = (ini.size() - kHead.size()) / 2;
    const QString log = station.startUntilTheAlert(ini);
    EXPECT_EQ(
        log.count(S("app: settings file ") + station.dir.filePath(S("pcbench.ini")) + S(": Line ")),
        1000);
    EXPECT_TRUE(log.contains(
        S(": %1 more problems like those above are not logged one by one").arg(junk + 1 - 1000)))
        << log.right(600).toStdString();
    EXPECT_TRUE(log.contains(S("… and %1 more problems of the file's lines").arg(junk - 8)));
    EXPECT_LT(QFile(station.dir.filePath(S("state/pcbench/station.log"))).size(), 300 * 1024);
}

}  // namespace
