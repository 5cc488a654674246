// The station's settings as installed: a private copy (mode 600, as a station keeps it) of the
// default settings file of the repository, read by the station's own reader. Tests that run
// the station against lims-sim take their LIMS login from it, as a station does.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QString>

#include "common/settings.h"

namespace testsupport {

// The copy is this test process's own (tests run side by side, and some change its mode); it
// is removed when the process ends.
inline QString installedSettingsPath() {
    const QString source = QStringLiteral(SOURCE_DIR "/resources/pcbench.ini");
    static const struct OwnCopy {
        QString path = QStringLiteral(TEST_BINARY_DIR "/installed-pcbench-%1.ini").arg(::getpid());
        ~OwnCopy() { QFile::remove(path); }
    } own;
    const QString copy = own.path;
    QFile::remove(copy);
    if (!QFile::copy(source, copy)) ADD_FAILURE() << "cannot copy " << source.toStdString();
    ::chmod(QFile::encodeName(copy).constData(), 0600);
    return copy;
}

inline pcb::StationSettings installedSettings() {
    pcb::StationSettings s = pcb::StationSettings::load(installedSettingsPath());
    EXPECT_TRUE(s.problems.isEmpty()) << s.startupAlertText().toStdString();
    return s;
}

}  // namespace testsupport
