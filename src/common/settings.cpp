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
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/language.h"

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

// One of the settings' texts, said in the station's language where it is shown.
Said say(const char* source) {
    return Said(source, "pcb::StationSettings");
}

// The problems of the file: each in English (the station log) and as said where it is shown.
struct Problems {
    QStringList* english;
    QList<Said>* said;
    void add(const Said& text) const {
        english->append(text.english());
        said->append(text);
    }
};

// A file mode as chmod writes it: "0644".
QString modeText(int mode) {
    return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
}

constexpr qint64 kMaxFileSize = 64 * 1024;  // a settings file is a few lines

struct Entry {
    QString value;
    int line = 0;
};

// The value of "key = value" as written: up to the end of the line, or between double quotes
// (\" and \\ inside them) that end the line. Returns false with the reason
// when the value cannot be read whole.
bool parseValue(const QString& raw, QString* value, Said* why) {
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
                *why = say(
                    QT_TRANSLATE_NOOP("pcb::StationSettings", "text follows its closing quote"));
                return false;
            }
            *value = out;
            return true;
        }
        out += c;
    }
    *why = say(QT_TRANSLATE_NOOP("pcb::StationSettings", "its opening quote is never closed"));
    return false;
}

// A whole number of seconds, 0 or more, into *into; false (and *into unchanged) otherwise.
bool wholeSeconds(const QString& value, int* into) {
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    if (!ok || seconds < 0) return false;
    *into = seconds;
    return true;
}

// Every setting of the file: its section and key, and how its value is taken into the
// settings (naming in problems what is wrong with it). The reader takes these and names every
// other section and key as one the station does not know. A new setting is one more row.
struct KnownKey {
    const char* section;
    const char* key;
    // nullptr: read with the rest of its section ([results], whose keys are checked together).
    void (*read)(StationSettings& s, const QString& value);
};

const KnownKey kKnownKeys[] = {
    {"database", "connection_string",
     [](StationSettings& s, const QString& v) { s.connectionString = v.trimmed(); }},
    {"paths", "images_folder", [](StationSettings& s, const QString& v) { s.imagesFolder = v; }},
    {"paths", "dev_images_folder",
     [](StationSettings& s, const QString& v) { s.devImagesFolder = v; }},
    {"documents", "server_host",
     [](StationSettings& s, const QString& v) { s.documentServerHost = v; }},
    {"documents", "browser_command",
     [](StationSettings& s, const QString& v) {
         if (!v.trimmed().isEmpty()) s.browserCommand = QProcess::splitCommand(v.trimmed());
     }},
    {"database", "connect_timeout",
     [](StationSettings& s, const QString& v) {
         bool ok = false;
         const int seconds = v.trimmed().toInt(&ok);
         if (ok && seconds >= 1 && seconds <= 3600)
             s.connectTimeoutSeconds = seconds;
         else
             Problems{&s.problems, &s.problemsSaid}.add(say(QT_TRANSLATE_NOOP(
                 "pcb::StationSettings",
                 "[database] connect_timeout is not a whole number of seconds from 1 to 3600; "
                 "the station waits 300 s for a connection.")));
     }},
    {"database", "connection_reuse_seconds",
     [](StationSettings& s, const QString& v) {
         if (!wholeSeconds(v, &s.connectionReuseSeconds))
             Problems{&s.problems, &s.problemsSaid}.add(
                 say(QT_TRANSLATE_NOOP(
                         "pcb::StationSettings",
                         "[database] connection_reuse_seconds is not a whole number of "
                         "seconds; a connection serves the next statement for %1 "
                         "s."))
                     .arg(s.connectionReuseSeconds));
     }},
    {"station", "idle_lock_seconds",
     [](StationSettings& s, const QString& v) {
         if (!wholeSeconds(v, &s.idleLockSeconds))
             Problems{&s.problems, &s.problemsSaid}.add(
                 say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                       "[station] idle_lock_seconds is not a whole number "
                                       "of seconds; the idle lock stays off.")));
     }},
    {"station", "language",
     [](StationSettings& s, const QString& v) {
         s.language = v.trimmed();
         if (s.language.isEmpty() || i18n::isLanguage(s.language)) return;
         s.language = QString::fromUtf16(i18n::kEnglish);
         Problems{&s.problems, &s.problemsSaid}.add(
             say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                   "[station] language is not a language code such as de or es; "
                                   "the station speaks English.")));
     }},
    // The counter's result files: readResultProfile.
    {"results", "folder", nullptr},
    {"results", "file_pattern", nullptr},
    {"results", "encoding", nullptr},
    {"results", "separator", nullptr},
    {"results", "decimal_mark", nullptr},
    {"results", "skip_lines", nullptr},
    {"results", "column_sample", nullptr},
    {"results", "column_position", nullptr},
    {"results", "column_repeat", nullptr},
    {"results", "column_volume", nullptr},
    {"results", "column_2", nullptr},
    {"results", "column_5", nullptr},
    {"results", "column_15", nullptr},
    {"results", "column_25", nullptr},
    {"results", "column_50", nullptr},
    {"results", "column_100", nullptr},
    {"results", "column_200", nullptr},
    {"results", "counts_per", nullptr},
    {"results", "channels", nullptr},
    {"results", "discard_first_repeat", nullptr},
    {"results", "repeat_spread", nullptr},
    {"results", "control_code", nullptr},
    {"results", "control_tolerance", nullptr},
};

QString keyOf(const KnownKey& k) {
    return QLatin1String(k.section) + QLatin1Char('/') + QLatin1String(k.key);
}

const QSet<QString>& knownKeys() {
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const KnownKey& k : kKnownKeys) out.insert(keyOf(k));
        return out;
    }();
    return keys;
}

const QSet<QString>& knownSections() {
    static const QSet<QString> sections = [] {
        QSet<QString> out;
        for (const KnownKey& k : kKnownKeys) out.insert(QLatin1String(k.section));
        return out;
    }();
    return sections;
}

QString keyName(const QString& key) {
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash <= 0) return key;
    return QLatin1Char('[') + key.left(slash) + QStringLiteral("] ") + key.mid(slash + 1);
}

// A name that can be shown as the key it was meant to be: letters, digits, '_', '.' and '-'.
// Anything else on the left of an '=' (a pasted password, say) is never quoted.
bool looksLikeKey(const QString& name) {
    if (name.size() > 64) return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_') &&
            c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    return true;
}

// A line of a connection string pasted on its own ("DSN=LIMS;UID=…").
bool looksLikeConnectionString(const QString& name, const QString& value) {
    static const QStringList kOdbcKeys = {QStringLiteral("DSN"), QStringLiteral("Driver"),
                                          QStringLiteral("Server"), QStringLiteral("UID"),
                                          QStringLiteral("PWD")};
    return kOdbcKeys.contains(name, Qt::CaseInsensitive) || value.contains(QLatin1Char(';'));
}

// Reads the file into "section/key" entries of the known keys; what cannot be read and every
// section or key the station does not know go to problems, and why the file could not be used
// at all to *unreadable. Returns the file's mode bits, or -1 when it could not be read.
int readIni(const QString& path, QHash<QString, Entry>* entries, const Problems& problems,
            QString* unreadable) {
    QFile file(path);
    if (!file.exists()) {
        problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings", "The file does not exist.")));
        *unreadable = QStringLiteral("it does not exist");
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
        problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                           "The file cannot be read: %1. Nothing in it was used."))
                         .arg(why));
        *unreadable = why;
        return -1;
    }
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                           "It is not a plain file. Nothing in it was used.")));
        *unreadable = QStringLiteral("it is not a plain file");
        return -1;
    }
    if (st.st_size > kMaxFileSize) {
        problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                           "The file is larger than %1 KiB: it cannot be a "
                                           "settings file. Nothing in it was used."))
                         .arg(kMaxFileSize / 1024));
        *unreadable = QStringLiteral("it is larger than %1 KiB").arg(kMaxFileSize / 1024);
        return -1;
    }
    QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                           "The file cannot be read: %1. Nothing in it was used."))
                         .arg(file.errorString()));
        *unreadable = file.errorString();
        return -1;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (bytes.contains('\0') || utf8.hasError()) {
        problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                           "The file is not a text file (it holds bytes that "
                                           "are not UTF-8 text). Nothing in it was used.")));
        *unreadable = QStringLiteral("it is not a text file");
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
                if (knownSections().contains(section)) continue;
                problems.add(looksLikeKey(section)
                                 ? say(QT_TRANSLATE_NOOP(
                                           "pcb::StationSettings",
                                           "[%1] (line %2) is not a section the station knows; "
                                           "the settings under it were ignored."))
                                       .arg(section)
                                       .arg(lineNo)
                                 : say(QT_TRANSLATE_NOOP(
                                           "pcb::StationSettings",
                                           "The section of line %1 is not a section the station "
                                           "knows; the settings under it were ignored."))
                                       .arg(lineNo));
                section = QStringLiteral("\n");  // no key is found under it
                continue;
            }
            problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                               "Line %1 is not a [section] name; the settings "
                                               "under it were ignored."))
                             .arg(lineNo));
            section = QStringLiteral("\n");  // no key is found under it
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq > 0 ? line.left(eq).trimmed() : QString();
        if (name.isEmpty()) {
            problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                               "Line %1 is not a setting (key = value), a "
                                               "[section] or a comment; it was ignored."))
                             .arg(lineNo));
            continue;
        }
        if (section == QLatin1String("\n")) continue;  // said at its section
        const QString key = section.isEmpty() ? name : section + QLatin1Char('/') + name;
        if (!knownKeys().contains(key)) {
            const QString value = line.mid(eq + 1);
            const Said where =
                !looksLikeKey(name)
                    ? say(QT_TRANSLATE_NOOP("pcb::StationSettings", "Line %1")).arg(lineNo)
                    //: %1 a setting's name, %2 its line number in the settings file.
                    : say(QT_TRANSLATE_NOOP("pcb::StationSettings", "%1 (line %2)"))
                          .arg(section.isEmpty() ? name : keyName(key))
                          .arg(lineNo);
            Said what =
                section.isEmpty()
                    ? say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                            "%1 stands before any [section]: it is not a setting "
                                            "the station knows; it was ignored."))
                          .arg(where)
                    : say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                            "%1 is not a setting the station knows; it was "
                                            "ignored."))
                          .arg(where);
            if (looksLikeConnectionString(name, value))
                what = what + say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                                    " A connection string belongs in [database] as "
                                                    "connection_string = DSN=…"));
            problems.add(what);
            continue;
        }
        QString value;
        Said why;
        if (!parseValue(line.mid(eq + 1).trimmed(), &value, &why)) {
            problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                               "%1 (line %2) cannot be read whole: %3. It was not "
                                               "used."))
                             .arg(keyName(key))
                             .arg(lineNo)
                             .arg(why));
            entries->remove(key);
            continue;
        }
        if (const auto it = entries->constFind(key); it != entries->constEnd())
            problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                               "%1 is given twice (lines %2 and %3); line %3 is "
                                               "used."))
                             .arg(keyName(key))
                             .arg(it->line)
                             .arg(lineNo));
        entries->insert(key, Entry{value, lineNo});
    }
    return static_cast<int>(st.st_mode & 07777);
}

// The [results] section into the profile; what cannot be read keeps the default and is said.
void readResultProfile(const QHash<QString, Entry>& ini, ResultProfile* p,
                       const Problems& problems) {
    const auto value = [&ini](const QString& key, QString* into) {
        // Only a key of kKnownKeys reaches the entries: a key read here is one of its rows.
        Q_ASSERT(knownKeys().contains(QStringLiteral("results/") + key));
        const auto it = ini.constFind(QStringLiteral("results/") + key);
        if (it == ini.constEnd()) return false;
        *into = it->value.trimmed();
        return true;
    };
    const auto problem = [&problems](const QString& key, const Said& what) {
        //: %1 a setting's name, %2 what is wrong with its value.
        problems.add(
            say(QT_TRANSLATE_NOOP("pcb::StationSettings", "[results] %1 %2")).arg(key).arg(what));
    };
    const auto word = [](const QString& v) { return v.toLower().remove(QLatin1Char(' ')); };
    QString v;

    value(QStringLiteral("folder"), &p->folder);
    if (value(QStringLiteral("file_pattern"), &v)) {
        if (v.isEmpty() || v.contains(QLatin1Char('/')))
            problem(QStringLiteral("file_pattern"),
                    say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                          "is not a file name pattern; *.csv is used.")));
        else
            p->filePattern = v;
    }
    // A key whose value is one of a few words (case and blanks ignored): the number of the
    // group its word is in; -1 when the key is absent, or (said) when it is none of them.
    using Words = std::initializer_list<const char*>;
    const auto choice = [&](const QString& key, std::initializer_list<Words> groups,
                            const Said& otherwise) {
        if (!value(key, &v)) return -1;
        const QString w = word(v);
        int n = 0;
        for (const Words& group : groups) {
            for (const char* each : group)
                if (w == QLatin1String(each)) return n;
            ++n;
        }
        problem(key, otherwise);
        return -1;
    };
    switch (choice(QStringLiteral("encoding"),
                   {{"utf-8", "utf8"}, {"ansi", "windows-1252", "cp1252"}},
                   say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                         "is neither utf-8 nor ansi; utf-8 is used.")))) {
        case 0:
            p->encoding = ResultProfile::Encoding::Utf8;
            break;
        case 1:
            p->encoding = ResultProfile::Encoding::Ansi;
            break;
    }
    constexpr char kSeparators[] = {',', ';', '\t'};
    if (const int n =
            choice(QStringLiteral("separator"), {{","}, {";"}, {"tab", "\\t"}},
                   say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                         "is not one of , ; tab; the default , is used.")));
        n >= 0)
        p->separator = QLatin1Char(kSeparators[n]);
    if (const int n = choice(QStringLiteral("decimal_mark"), {{"."}, {","}},
                             say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                                   "is neither . nor ,; the default . is used.")));
        n >= 0)
        p->decimalMark = QLatin1Char(n == 0 ? '.' : ',');
    if (value(QStringLiteral("skip_lines"), &v)) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok && n >= 0 && n <= 1000)
            p->skipLines = n;
        else
            problem(QStringLiteral("skip_lines"),
                    say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                          "is not a whole number from 0 to 1000; 0 is used.")));
    }
    const auto column = [&](const QString& key, QString* into) {
        if (!value(key, &v)) return;
        if (v.isEmpty())
            problem(key, say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                               "is empty; the default '%1' is used."))
                             .arg(*into));
        else
            *into = v;
    };
    column(QStringLiteral("column_sample"), &p->columnSample);
    column(QStringLiteral("column_position"), &p->columnPosition);
    column(QStringLiteral("column_repeat"), &p->columnRepeat);
    column(QStringLiteral("column_volume"), &p->columnVolume);
    for (std::size_t i = 0; i < p->columnChannels.size(); ++i)
        column(QStringLiteral("column_%1").arg(kChannelSizes[i]), &p->columnChannels[i]);
    if (const int n = choice(
            QStringLiteral("counts_per"), {{"ml"}, {"100ml"}},
            say(QT_TRANSLATE_NOOP("pcb::StationSettings", "is neither mL nor 100mL; mL is used.")));
        n >= 0)
        p->per100mL = n == 1;
    if (const int n =
            choice(QStringLiteral("channels"), {{"cumulative"}, {"differential"}},
                   say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                         "is neither cumulative nor differential; cumulative "
                                         "is used.")));
        n >= 0)
        p->differential = n == 1;
    if (const int n = choice(
            QStringLiteral("discard_first_repeat"), {{"no", "false", "0"}, {"yes", "true", "1"}},
            say(QT_TRANSLATE_NOOP("pcb::StationSettings", "is neither yes nor no; no is used.")));
        n >= 0)
        p->discardFirstRepeat = n == 1;
    if (value(QStringLiteral("repeat_spread"), &v)) {
        bool ok = false;
        const double f = v.toDouble(&ok);
        if (ok && f >= 1 && f <= 100)
            p->repeatSpread = f;
        else
            problem(QStringLiteral("repeat_spread"),
                    say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                          "is not a factor from 1 to 100 (with a '.' for "
                                          "decimals); 1.5 is used.")));
    }
    if (value(QStringLiteral("control_code"), &v)) {
        if (const auto code = parseCertifiedCode(v))
            p->controlCode = *code;
        else
            problem(QStringLiteral("control_code"),
                    say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                          "is not a code of three scale numbers 0 to 28 like "
                                          "17/15/12; 17/15/12 is used.")));
    }
    if (value(QStringLiteral("control_tolerance"), &v)) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok && n >= 0 && n <= 28)
            p->controlTolerance = n;
        else
            problem(QStringLiteral("control_tolerance"),
                    say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                          "is not a whole number of scale steps from 0 to 28; "
                                          "1 is used.")));
    }

    // One header may not stand for two fields.
    QStringList names{p->columnSample, p->columnPosition, p->columnRepeat, p->columnVolume};
    QStringList keys{QStringLiteral("column_sample"), QStringLiteral("column_position"),
                     QStringLiteral("column_repeat"), QStringLiteral("column_volume")};
    for (std::size_t i = 0; i < p->columnChannels.size(); ++i) {
        names.append(p->columnChannels[i]);
        keys.append(QStringLiteral("column_%1").arg(kChannelSizes[i]));
    }
    bool clash = false;
    for (qsizetype i = 0; i < names.size() && !clash; ++i)
        for (qsizetype j = i + 1; j < names.size() && !clash; ++j)
            if (names.at(i).compare(names.at(j), Qt::CaseInsensitive) == 0) {
                problems.add(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                                   "[results] %1 and %2 name the same header; the "
                                                   "default columns are used."))
                                 .arg(keys.at(i), keys.at(j)));
                clash = true;
            }
    if (clash) {
        const ResultProfile defaults;
        p->columnSample = defaults.columnSample;
        p->columnPosition = defaults.columnPosition;
        p->columnRepeat = defaults.columnRepeat;
        p->columnVolume = defaults.columnVolume;
        p->columnChannels = defaults.columnChannels;
    }
}

}  // namespace

StationSettings StationSettings::load(const QString& path) {
    StationSettings s;
    s.imagesFolder = QStringLiteral("/usr/share/pcbench/images");
    s.devImagesFolder = QStringLiteral(PCBENCH_BUILD_IMAGES_DIR);
    s.documentServerHost = QStringLiteral("docs.lab.local");
    s.path = path.isEmpty() ? defaultPath() : path;

    QHash<QString, Entry> ini;
    const Problems problems{&s.problems, &s.problemsSaid};
    const int mode = readIni(s.path, &ini, problems, &s.unreadable);
    for (const KnownKey& k : kKnownKeys)
        if (const auto it = ini.constFind(keyOf(k)); k.read && it != ini.constEnd())
            k.read(s, it->value);

    readResultProfile(ini, &s.results, problems);

    // What concerns the LIMS login and who can read or change the file is said after the
    // lines' problems, and the alert always shows it whole.
    const qsizetype warningsFrom = s.problems.size();
    if (s.connectionString.isEmpty())
        problems.add(say(QT_TRANSLATE_NOOP(
            "pcb::StationSettings",
            "The LIMS login is not configured: [database] connection_string is missing or "
            "empty. No statement can reach the LIMS until it is set.")));
    else if (mode >= 0 && (mode & S_IROTH) && holdsPassword(s.connectionString))
        problems.add(
            say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                  "The file holds the LIMS password and every user of this "
                                  "computer can read it (mode %1). Let only the station's "
                                  "user read it (chmod 600, or 640 with the station's "
                                  "group)."))
                .arg(modeText(mode)));

    // Whoever can change the file can point the station at a server of their own and collect
    // the technicians' passwords. Said, not refused: the station must still work.
    if (mode >= 0) {
        const QString octal = modeText(mode);
        QList<Said> writeWarnings;
        if (mode & S_IWOTH)
            writeWarnings.append(
                say(QT_TRANSLATE_NOOP(
                        "pcb::StationSettings",
                        "Every user of this computer can change the file (mode %1): "
                        "anyone could point the station at a server of their own and "
                        "collect the technicians' passwords. Let only its owner change "
                        "it (chmod go-w)."))
                    .arg(octal));
        else if (mode & S_IWGRP)
            writeWarnings.append(
                say(QT_TRANSLATE_NOOP(
                        "pcb::StationSettings",
                        "Every member of the file's group can change it (mode %1): "
                        "they could point the station at a server of their own and "
                        "collect the technicians' passwords. Let only its owner change "
                        "it (chmod g-w)."))
                    .arg(octal));
        const QString folder = QFileInfo(s.path).absolutePath();
        struct stat dir {};
        if (::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_IWOTH) &&
            !(dir.st_mode & S_ISVTX))
            writeWarnings.append(
                say(QT_TRANSLATE_NOOP(
                        "pcb::StationSettings",
                        "Every user of this computer can replace the file: its folder "
                        "%1 can be written by all (mode %2) and has no sticky bit. "
                        "Anyone could point the station at a server of their own and "
                        "collect the technicians' passwords. Let only its owner write "
                        "the folder (chmod o-w)."))
                    .arg(folder, modeText(static_cast<int>(dir.st_mode & 07777))));
        for (const Said& warning : writeWarnings) {
            s.writeWarnings.append(warning.english());
            problems.add(warning);
        }
    }
    s.warnings = s.problems.mid(warningsFrom);
    return s;
}

QString StationSettings::startupAlertText(bool translated) const {
    if (problems.isEmpty()) return {};
    const qsizetype lines = problems.size() - warnings.size();
    QStringList shown = problems.mid(0, std::min(lines, kAlertProblems));
    QStringList warned = warnings;
    // Said in the station's language: the problems as made (a list filled by hand is said as
    // it stands).
    if (translated && problemsSaid.size() == problems.size())
        for (qsizetype i = 0; i < problems.size(); ++i) {
            if (i < shown.size()) shown[i] = problemsSaid.at(i).shown();
            if (const qsizetype w = i - lines; w >= 0 && w < warned.size())
                warned[w] = problemsSaid.at(i).shown();
        }
    const auto tell = [translated](const Said& s) { return translated ? s.shown() : s.english(); };
    if (lines > kAlertProblems)
        shown.append(tell(say(QT_TRANSLATE_NOOP("pcb::StationSettings",
                                                "… and %1 more problems of the file's lines, "
                                                "every one in the station log."))
                              .arg(lines - kAlertProblems)));
    shown.append(warned);
    //: The head of the start-up alert; %1 is the settings file's path.
    return tell(say(QT_TRANSLATE_NOOP("pcb::StationSettings", "Settings file %1:")).arg(path)) +
           QStringLiteral("\r\n\r\n") + shown.join(QStringLiteral("\r\n\r\n"));
}

namespace {

// One key=value of an ODBC connection string, read from its first character. A value in
// braces may hold ';' and '=', and "}}" in it stands for one '}'; anything after its closing
// brace up to the next ';' is counted as part of it (a driver may read it either way). A value
// whose brace is never closed runs to the end of the text.
struct Attribute {
    QString key;                // as written, trimmed
    qsizetype valueBegin = -1;  // just after '='; -1 when there is no '='
    qsizetype valueEnd = 0;     // the ';' that ends the attribute, or the text's size
    QString value;              // without its braces, "}}" read as '}'; else trimmed
    QString written;            // the value as written, trimmed
    QString inBraces;           // what stands between its braces as written ("" if none)
};

Attribute readAttribute(const QString& s, qsizetype from) {
    Attribute a;
    qsizetype i = from;
    while (i < s.size() && s.at(i) != QLatin1Char('=') && s.at(i) != QLatin1Char(';')) ++i;
    a.key = s.mid(from, i - from).trimmed();
    if (i >= s.size() || s.at(i) == QLatin1Char(';')) {
        a.valueEnd = i;
        return a;
    }
    a.valueBegin = ++i;
    while (i < s.size() && s.at(i).isSpace()) ++i;
    if (i < s.size() && s.at(i) == QLatin1Char('{')) {
        const qsizetype open = i;
        for (++i; i < s.size(); ++i) {
            if (s.at(i) != QLatin1Char('}')) {
                a.value += s.at(i);
            } else if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
                a.value += s.at(++i);
            } else {
                break;
            }
        }
        a.inBraces = s.mid(open + 1, i - open - 1);
        while (i < s.size() && s.at(i) != QLatin1Char(';')) ++i;
    } else {
        while (i < s.size() && s.at(i) != QLatin1Char(';')) ++i;
        a.value = s.mid(a.valueBegin, i - a.valueBegin).trimmed();
    }
    a.valueEnd = i;
    a.written = s.mid(a.valueBegin, i - a.valueBegin).trimmed();
    return a;
}

// The attributes of a connection string, in order, as the driver reads them.
QList<Attribute> attributes(const QString& connectionString) {
    QList<Attribute> out;
    for (qsizetype at = 0; at < connectionString.size();) {
        out.append(readAttribute(connectionString, at));
        at = out.last().valueEnd + 1;
    }
    return out;
}

bool isKey(const Attribute& a, QLatin1String name) {
    return a.valueBegin >= 0 && a.key.compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString redactPassword(const QString& text, const QString& connectionString) {
    // Every PWD= at the start or after a ';' of the text, wherever it stands (a braced value
    // of another key included: hiding too much is harmless).
    static const QRegularExpression key(QStringLiteral("(?:^|;)\\s*PWD\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype done = 0;
    for (auto m = key.match(text); m.hasMatch(); m = key.match(text, done)) {
        const qsizetype start = text.at(m.capturedStart()) == QLatin1Char(';')
                                    ? m.capturedStart() + 1
                                    : m.capturedStart();
        const Attribute a = readAttribute(text, start);
        out += QStringView(text).mid(done, a.valueBegin - done);
        out += QStringLiteral("*****");
        done = a.valueEnd;
    }
    out += QStringView(text).mid(done);

    // The configured password wherever it appears without its key, as the driver reads it and
    // as it is written; the longest first, so that no part of one is left around another.
    QStringList passwords;
    for (const Attribute& a : attributes(connectionString)) {
        if (!isKey(a, QLatin1String("PWD"))) continue;
        for (const QString& p : {a.value, a.written, a.inBraces})
            if (!p.trimmed().isEmpty() && !passwords.contains(p)) passwords.append(p);
    }
    std::sort(passwords.begin(), passwords.end(),
              [](const QString& x, const QString& y) { return x.size() > y.size(); });
    for (const QString& p : passwords) out.replace(p, QStringLiteral("*****"));
    return out;
}

QString dataSourceName(const QString& connectionString) {
    for (const Attribute& a : attributes(connectionString))
        if (isKey(a, QLatin1String("DSN")) || isKey(a, QLatin1String("SERVER"))) return a.value;
    return QStringLiteral("(unnamed data source)");
}

bool holdsPassword(const QString& connectionString) {
    for (const Attribute& a : attributes(connectionString))
        if (isKey(a, QLatin1String("PWD")) && !a.value.isEmpty()) return true;
    return false;
}

}  // namespace pcb
