#include "common/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace pcb {

QString StationSettings::defaultConnectionString() {
    return QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=rb2716qm;QuotedID=No");
}

QString StationSettings::defaultPath() {
    const QString env = qEnvironmentVariable("PCBENCH_CONFIG");
    if (!env.isEmpty()) return env;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/pcbench/pcbench.ini");
}

namespace {
// An INI value as one text. QSettings turns an unquoted value with commas into a list; the
// settings here are single texts, so the pieces are joined back.
QString iniText(const QSettings& ini, const QString& key, const QString& fallback) {
    const QVariant v = ini.value(key);
    if (!v.isValid()) return fallback;
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}
}  // namespace

StationSettings StationSettings::load(const QString& path) {
    StationSettings s;
    s.connectionString = defaultConnectionString();
    s.imagesFolder = QStringLiteral("/usr/share/pcbench/images");
    s.devImagesFolder = QStringLiteral(PCBENCH_BUILD_IMAGES_DIR);
    s.documentServerHost = QStringLiteral("docs.lab.local");

    const QString file = path.isEmpty() ? defaultPath() : path;
    if (!QFileInfo::exists(file)) return s;
    QSettings ini(file, QSettings::IniFormat);
    s.connectionString =
        iniText(ini, QStringLiteral("database/connection_string"), s.connectionString);
    s.imagesFolder = iniText(ini, QStringLiteral("paths/images_folder"), s.imagesFolder);
    s.devImagesFolder = iniText(ini, QStringLiteral("paths/dev_images_folder"), s.devImagesFolder);
    s.documentServerHost =
        iniText(ini, QStringLiteral("documents/server_host"), s.documentServerHost);
    const QString browser =
        iniText(ini, QStringLiteral("documents/browser_command"), QString()).trimmed();
    if (!browser.isEmpty()) s.browserCommand = QProcess::splitCommand(browser);
    bool ok = false;
    const int idle = ini.value(QStringLiteral("station/idle_lock_seconds"), 0).toInt(&ok);
    s.idleLockSeconds = ok && idle > 0 ? idle : 0;
    return s;
}

QString redactedConnectionString(const QString& connectionString) {
    static const QRegularExpression re(QStringLiteral("((?:^|;)\\s*PWD\\s*=)[^;]*"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString s = connectionString;
    return s.replace(re, QStringLiteral("\\1*****"));
}

}  // namespace pcb
