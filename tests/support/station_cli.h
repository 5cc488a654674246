// pcbench run as a command (--tray-map, --results) by a test: its own station-log folder, no
// display, the settings file given with --config; exit status, standard error and standard
// output read back. A run that has not ended after guardMs is killed and fails the test (a
// hang guard, not a measure of time).
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/station_settings.h"

namespace testsupport {

struct CliOutcome {
    int status = -1;
    QString err;
    QString out;
};

// extra: more environment (a PCBENCH_CONFIG there replaces --config). asNobody: the command
// runs as the user nobody when the test runs as root, so that permissions count.
inline CliOutcome runStationCommand(const QString& settings, const QString& stateHome,
                                    const QStringList& args, int guardMs = 60000,
                                    const QProcessEnvironment& extra = {}, bool asNobody = false) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    env.remove(QStringLiteral("DISPLAY"));  // no window, and no display needed
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    env.insert(extra);
    p.setProcessEnvironment(env);
    if (asNobody && ::geteuid() == 0)
        p.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    const QStringList config = extra.contains(QStringLiteral("PCBENCH_CONFIG"))
                                   ? QStringList()
                                   : QStringList{QStringLiteral("--config"), settings};
    p.start(QStringLiteral(PCBENCH_EXE), config + args);
    CliOutcome r;
    if (!p.waitForFinished(guardMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "pcbench " << args.value(0).toStdString() << " did not end within "
                      << guardMs / 1000 << " s";
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return r;
}

// A test of pcbench as a command: a folder of its own (the station log under state/) and the
// installed settings file.
struct StationCommandTest : ::testing::Test {
    QTemporaryDir dir;
    QString settings = installedSettingsPath();

    CliOutcome run(const QStringList& args, int guardMs = 60000, bool asNobody = false,
                   const QProcessEnvironment& extra = {}) {
        return runStationCommand(settings, dir.filePath(QStringLiteral("state")), args, guardMs,
                                 extra, asNobody);
    }
    QString log() const {
        QFile f(dir.filePath(QStringLiteral("state/pcbench/station.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace testsupport
