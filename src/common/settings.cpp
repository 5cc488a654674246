#include "common/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>

namespace pcb {

QString StationSettings::defaultPath() {
    const QString env = qEnvironmentVariable("PCBENCH_CONFIG");
    if (!env.isEmpty()) return env;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    const QString user = base + QStringLiteral("/pcbench/pcbench.ini");
    if (QFileInfo::exists(user)) return user;
    return QString::fromLatin1(kSystemSettingsPath);
}

namespace {

constexpr qint64 kMaxFileSize = 64 * 1024;  // a settings file is a few lines

struct Entry {
    QString value;
    int line = 0;
};

// The value of "key = value" as written: up to the end of the line, or between double quotes
// (\" and \\ inside them) that end the line. Returns false with the reason
// when the value cannot be read whole.
bool parseValue(const QString& raw, QString* value, QString* why) {
    if (!raw.startsWith(QLatin1Char('"'))) {
        *value = raw;
        return true;
    }
    QString out;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\') && i + 1 < raw.size() &&
            (raw.at(i + 1) == QLatin1Char('"') || raw.at(i + 1) == QLatin1Char('\\'))) {
            out += raw.at(++i);
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Nothing may follow, not even a comment: "a";b could be meant as one value.
            if (!raw.mid(i + 1).trimmed().isEmpty()) {
                *why = QStringLiteral("text follows its closing quote");
                return false;
            }
            *value = out;
            return true;
        }
        out += c;
    }
    *why = QStringLiteral("its opening quote is never closed");
    return false;
}

QString keyName(const QString& key) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash <= 0) return key;
    return QLatin1Char('[') + key.left(slash) + QStringLiteral("] ") + key.mid(slash + 1);
}

// Reads the file into "section/key" entries; what cannot be read goes to problems. Returns the
// file's mode bits, or -1 when it could not be read.
int readIni(const QString& path, QHash<QString, Entry>* entries, QStringList* problems) {
    QFile file(path);
    if (!file.exists()) {
        problems->append(QStringLiteral("The file does not exist."));
        return -1;
    }
    // Opened without waiting: a named pipe (or a device) at the path would otherwise hold the
    // start-up in the open until something writes to it. What is opened is then checked to be
    // a plain file, whose reads O_NONBLOCK does not change.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString why =
            fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        if (fd >= 0) ::close(fd);
        problems->append(QStringLiteral("The file cannot be read: ") + why +
                         QStringLiteral(". Nothing in it was used."));
        return -1;
    }
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problems->append(QStringLiteral("It is not a plain file. Nothing in it was used."));
        return -1;
    }
    if (st.st_size > kMaxFileSize) {
        problems->append(QStringLiteral("The file is larger than %1 KiB: it cannot be a settings "
                                        "file. Nothing in it was used.")
                             .arg(kMaxFileSize / 1024));
        return -1;
    }
    QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        problems->append(QStringLiteral("The file cannot be read: ") + file.errorString() +
                         QStringLiteral(". Nothing in it was used."));
        return -1;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (bytes.contains('\0') || utf8.hasError()) {
        problems->append(
            QStringLiteral("The file is not a text file (it holds bytes that are not UTF-8 "
                           "text). Nothing in it was used."));
        return -1;
    }

    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n + 1);
        const QString line = lines.at(n).trimmed();  // also drops a CR of CR LF
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line.endsWith(QLatin1Char(']')) && line.size() > 2) {
                section = line.mid(1, line.size() - 2).trimmed();
                continue;
            }
            problems->append(QStringLiteral("Line %1 is not a [section] name; the settings "
                                            "under it were ignored.")
                                 .arg(lineNo));
            section = QStringLiteral("\n");  // no key is found under it
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq > 0 ? line.left(eq).trimmed() : QString();
        if (name.isEmpty()) {
            problems->append(QStringLiteral("Line %1 is not a setting (key = value), a [section] "
                                            "or a comment; it was ignored.")
                                 .arg(lineNo));
            continue;
        }
        const QString key = section.isEmpty() ? name : section + QLatin1Char('/') + name;
        QString value;
        QString why;
        if (!parseValue(line.mid(eq + 1).trimmed(), &value, &why)) {
            problems->append(keyName(key) +
                             QStringLiteral(" (line %1) cannot be read whole: ").arg(lineNo) + why +
                             QStringLiteral(". It was not used."));
            entries->remove(key);
            continue;
        }
        if (const auto it = entries->constFind(key); it != entries->constEnd())
            problems->append(keyName(key) +
                             QStringLiteral(" is given twice (lines %1 and %2); line %2 is used.")
                                 .arg(it->line)
                                 .arg(lineNo));
        entries->insert(key, Entry{value, lineNo});
    }
    return static_cast<int>(st.st_mode & 07777);
}

}  // namespace

StationSettings StationSettings::load(const QString& path) {
    StationSettings s;
    s.imagesFolder = QStringLiteral("/usr/share/pcbench/images");
    s.devImagesFolder = QStringLiteral(PCBENCH_BUILD_IMAGES_DIR);
    s.documentServerHost = QStringLiteral("docs.lab.local");
    s.path = path.isEmpty() ? defaultPath() : path;

    QHash<QString, Entry> ini;
    const int mode = readIni(s.path, &ini, &s.problems);
    const auto text = [&ini](const char* key, QString* into) {
        const auto it = ini.constFind(QString::fromLatin1(key));
        if (it == ini.constEnd()) return false;
        *into = it->value;
        return true;
    };

    text("database/connection_string", &s.connectionString);
    s.connectionString = s.connectionString.trimmed();
    text("paths/images_folder", &s.imagesFolder);
    text("paths/dev_images_folder", &s.devImagesFolder);
    text("documents/server_host", &s.documentServerHost);
    QString browser;
    if (text("documents/browser_command", &browser) && !browser.trimmed().isEmpty())
        s.browserCommand = QProcess::splitCommand(browser.trimmed());
    QString idle;
    if (text("station/idle_lock_seconds", &idle)) {
        bool ok = false;
        const int seconds = idle.trimmed().toInt(&ok);
        if (ok && seconds >= 0)
            s.idleLockSeconds = seconds;
        else
            s.problems.append(
                QStringLiteral("[station] idle_lock_seconds is not a whole number "
                               "of seconds; the idle lock stays off."));
    }

    if (s.connectionString.isEmpty())
        s.problems.append(QStringLiteral(
            "The LIMS login is not configured: [database] connection_string is missing or "
            "empty. No statement can reach the LIMS until it is set."));
    else if (mode >= 0 && (mode & S_IROTH) && holdsPassword(s.connectionString))
        s.problems.append(
            QStringLiteral("The file holds the LIMS password and every user of this computer can "
                           "read it (mode %1). Let only the station's user read it (chmod 600, "
                           "or 640 with the station's group).")
                .arg(mode, 4, 8, QLatin1Char('0')));
    // Whoever can change the file can point the station at a server of their own and collect
    // the technicians' passwords. Said, not refused: the station must still work.
    if (mode >= 0) {
        const QString octal = QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
        if (mode & S_IWOTH)
            s.writeWarnings.append(
                QStringLiteral("Every user of this computer can change the file (mode %1): "
                               "anyone could point the station at a server of their own and "
                               "collect the technicians' passwords. Let only its owner change it "
                               "(chmod go-w).")
                    .arg(octal));
        else if (mode & S_IWGRP)
            s.writeWarnings.append(
                QStringLiteral("Every member of the file's group can change it (mode %1): they "
                               "could point the station at a server of their own and collect "
                               "the technicians' passwords. Let only its owner change it "
                               "(chmod g-w).")
                    .arg(octal));
        const QString folder = QFileInfo(s.path).absolutePath();
        struct stat dir {};
        if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_IWOTH) &&
            !(dir.st_mode & S_ISVTX))
            s.writeWarnings.append(
                QStringLiteral("Every user of this computer can replace the file: its folder %1 "
                               "can be written by all (mode %2) and has no sticky bit. Anyone "
                               "could point the station at a server of their own and collect "
                               "the technicians' passwords. Let only its owner write the folder "
                               "(chmod o-w).")
                    .arg(folder,
                         QStringLiteral("%1").arg(dir.st_mode & 07777, 4, 8, QLatin1Char('0'))));
        s.problems.append(s.writeWarnings);
    }
    return s;
}

QString StationSettings::startupAlertText() const {
    if (problems.isEmpty()) return {};
    return QStringLiteral("Settings file ") + path + QStringLiteral(":\r\n\r\n") +
           problems.join(QStringLiteral("\r\n\r\n"));
}

QString redactPassword(const QString& text, const QString& connectionString) {
    static const QRegularExpression key(QStringLiteral("((?:^|;)\\s*PWD\\s*=)[^;]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression value(QStringLiteral("(?:^|;)\\s*PWD\\s*=\\s*([^;]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(key, QStringLiteral("\\1*****"));
    const QString password = value.match(connectionString).captured(1).trimmed();
    if (!password.isEmpty()) out.replace(password, QStringLiteral("*****"));
    return out;
}

QString dataSourceName(const QString& connectionString) {
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*(DSN|SERVER)\\s*=\\s*([^;]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(connectionString);
    if (m.hasMatch()) return m.captured(2).trimmed();
    return QStringLiteral("(unnamed data source)");
}

bool holdsPassword(const QString& connectionString) {
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*PWD\\s*=\\s*[^;\\s]"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(connectionString).hasMatch();
}

}  // namespace pcb
