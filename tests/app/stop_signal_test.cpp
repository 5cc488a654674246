// A stop signal ends the station, the program itself against a real lims-sim: with the LIMS up,
// stopped (killed) or frozen (SIGSTOP), SIGTERM ends pcbench within a few seconds with the usual
// status, also while an outage alert is open. (The release of the rack on the way out, with a
// technician logged in, is tested in tests/e2e.)
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/sim_process.h"
#include "support/station_settings.h"

using testsupport::SimProcess;

namespace {

QString S(const char* s) {
    return QString::fromLatin1(s);
}

struct StopSignal : ::testing::Test {
    QTemporaryDir dir;
    QProcess station;

    QString log() const {
        QFile f(dir.filePath(S("state/pcbench/station.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The program started with a settings file (the installed one unless given).
    void launch(const QString& settings = testsupport::installedSettingsPath()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(S("XDG_STATE_HOME"), dir.filePath(S("state")));
        env.insert(S("QT_QPA_PLATFORM"),
                   S("offscreen:configfile=" SOURCE_DIR "/tests/offscreen.json"));
        env.remove(S("JOURNAL_STREAM"));
        station.setProcessEnvironment(env);
        station.start(S(PCBENCH_EXE), QStringList{S("--config"), settings});
        ASSERT_TRUE(station.waitForStarted(10000));
    }
    // The station started, at its login window.
    void start() {
        launch();
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(S("login window shown")), 60000);
    }
    // SIGTERM: how long the station took to end (a hang guard of 60 s fails the test).
    qint64 stop() {
        QElapsedTimer t;
        t.start();
        ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
        if (!station.waitForFinished(60000)) {
            station.kill();
            station.waitForFinished();
            ADD_FAILURE() << "pcbench did not end within 60 s of SIGTERM";
        }
        return t.elapsed();
    }
};

}  // namespace

TEST_F(StopSignal, EndsWithinItsLimitWhateverTheLims) {
    for (const char* lims : {"up", "stopped", "frozen"}) {
        SCOPED_TRACE(lims);
        SimProcess sim;
        start();
        if (S(lims) == S("stopped")) sim.stop();
        if (S(lims) == S("frozen")) sim.freeze();
        const qint64 ms = stop();
        // What is still sent has 3 s; ending the program takes the rest.
        EXPECT_LT(ms, 8000) << ms << " ms";
        EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.exitCode(), 128 + SIGTERM);
        const QString text = log();
        EXPECT_TRUE(text.contains(S("signal 15 received"))) << text.toStdString();
        EXPECT_TRUE(text.contains(S("exit, status 143"))) << text.toStdString();
        if (S(lims) == S("frozen")) sim.thaw();
        QFile::remove(dir.filePath(S("state/pcbench/station.log")));
    }
}

// How long a statement waits for its connection is the settings file's: with a LIMS that takes
// the connection but never answers, the first statement of the start gives up after the 3 s
// set there (the driver's login timeout), not 300 s. The station then shows the outage alert;
// a stop signal still ends it at once.
TEST_F(StopSignal, TheSettingsDecideHowLongAConnectionIsWaitedFor) {
    SimProcess sim;
    QFile installed(testsupport::installedSettingsPath());
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(installed.readAll());
    text.replace(S("[paths]"), S("connect_timeout = 3\n\n[paths]"));
    const QString settings = dir.filePath(S("pcbench.ini"));
    QFile out(settings);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    sim.freeze();
    launch(settings);
    const QRegularExpression failed(S("lims: .* \\| (\\d+) ms, not sent: no connection: (.*)"));
    QRegularExpressionMatch m;
    QTRY_VERIFY_WITH_TIMEOUT((m = failed.match(log())).hasMatch(), 60000);
    const int ms = m.captured(1).toInt();
    EXPECT_GE(ms, 2900);
    EXPECT_LT(ms, 6000);
    EXPECT_TRUE(m.captured(2).contains(S("Timeout expired"))) << m.captured(2).toStdString();

    EXPECT_LT(stop(), 8000);
    EXPECT_EQ(station.exitCode(), 128 + SIGTERM);
    sim.thaw();
}
