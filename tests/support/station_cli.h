// pcbench run as a command (--tray-map, --results) by a test: its own station-log folder, no
// display, the settings file given with --config; exit status, standard error and standard
// output read back. A run that has not ended after guardMs is killed and fails the test (a
// hang guard, not a measure of time).
#pragma once

#include <gtest/gtest.h>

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

inline CliOutcome runStationCommand(const QString& settings, const QString& stateHome,
                                    const QStringList& args, int guardMs = 60000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    env.remove(QStringLiteral("DISPLAY"));  // no window, and no display needed
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PCBENCH_EXE), QStringList{QStringLiteral("--config"), settings} + args);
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

    CliOutcome run(const QStringList& args, int guardMs = 60000) {
        return runStationCommand(settings, dir.filePath(QStringLiteral("state")), args, guardMs);
    }
    QString log() const {
        QFile f(dir.filePath(QStringLiteral("state/pcbench/station.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace testsupport
