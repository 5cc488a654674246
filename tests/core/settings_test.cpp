#include "common/settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Settings, MissingFileGivesDefaults) {
    QTemporaryDir dir;
    const auto s = pcb::StationSettings::load(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(s.connectionString,
              QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm;QuotedID=No"));
    EXPECT_EQ(s.idleLockSeconds, 0);
    EXPECT_TRUE(s.browserCommand.isEmpty());
    EXPECT_FALSE(s.imagesFolder.isEmpty());
}

TEST(Settings, KeysAreRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pcbench.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[database]\n"
        "connection_string=\"DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=1433;UID=u;PWD=p\"\n"
        "[paths]\nimages_folder=/srv/images,2\n"
        "[documents]\nserver_host=docs.example\nbrowser_command=/usr/bin/env open --new\n"
        "[station]\nidle_lock_seconds=300\nunknown=1\n");
    f.close();
    const auto s = pcb::StationSettings::load(path);
    EXPECT_EQ(s.connectionString,
              QStringLiteral("DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=1433;UID=u;PWD=p"));
    EXPECT_EQ(s.imagesFolder, QStringLiteral("/srv/images,2"));
    EXPECT_EQ(s.documentServerHost, QStringLiteral("docs.example"));
    EXPECT_EQ(s.browserCommand, (QStringList{QStringLiteral("/usr/bin/env"), QStringLiteral("open"),
                                             QStringLiteral("--new")}));
    EXPECT_EQ(s.idleLockSeconds, 300);
}

TEST(Settings, BadIdleValueMeansOff) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pcbench.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[station]\nidle_lock_seconds=-5\n");
    f.close();
    EXPECT_EQ(pcb::StationSettings::load(path).idleLockSeconds, 0);
}

TEST(Settings, RedactedConnectionStringHidesThePassword) {
    EXPECT_EQ(pcb::redactedConnectionString(
                  QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm;QuotedID=No")),
              QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=*****;QuotedID=No"));
    EXPECT_EQ(pcb::redactedConnectionString(QStringLiteral("pwd = x")),
              QStringLiteral("pwd =*****"));
}

}  // namespace
