#include "results/result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include "common/cp1252.h"

namespace pcb::results {

namespace {
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(pcb::results::ResultFile)
};

// A refusal: kept in English for the station log, said in the station's language where shown.
Said say(const char* source) {
    return Said(source, "pcb::results::ResultFile");
}
}  // namespace

QString BadLine::text() const {
    //: a bad line of a result file; %1 its number, %2 what is wrong with it
    return Texts::tr("line %1: %2").arg(QString::number(line), reason);
}

Said ResultFile::refusalText() const {
    if (!isRefused()) return {};
    if (path.isEmpty())
        return say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "The result file is refused: %1."))
            .arg(refusal);
    //: %1 the file's name, %2 why it is refused
    return say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "The result file %1 is refused: %2."))
        .arg(Said::plain(QFileInfo(path).fileName()), refusal);
}

QString batchNameOfFile(const QString& path) {
    return QFileInfo(path).completeBaseName().trimmed();
}

namespace {

ResultFile refused(ResultFile::Refusal why, const Said& text) {
    ResultFile f;
    f.refused = why;
    f.refusal = text;
    return f;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Splits one line into its fields: separated by sep, a field may stand in double quotes (then
// it may hold the separator, and "" stands for one quote). Blanks around a field are dropped.
// Returns false when a quote is never closed or text follows a closing quote.
bool splitFields(QStringView line, QChar sep, std::vector<QString>* fields) {
    fields->clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        while (i < n && line[i] == QLatin1Char(' ') && sep != QLatin1Char(' ')) ++i;
        if (i < n && line[i] == QLatin1Char('"')) {
            QString field;
            ++i;
            while (true) {
                if (i >= n) return false;
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < n && line[i] == QLatin1Char(' ')) ++i;
            fields->push_back(field.trimmed());
            if (i >= n) return true;
            if (line[i] != sep) return false;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && line[i] != sep) ++i;
        fields->push_back(line.mid(start, i - start).trimmed().toString());
        if (i >= n) return true;
        ++i;  // the separator; a line ending with one has an empty last field
    }
}

// A decimal number written with the profile's mark: optional sign, digits, at most one mark.
// Nothing else (no thousands separator, no exponent, no blank inside).
std::optional<double> readNumber(const QString& text, QChar mark) {
    const qsizetype n = text.size();
    if (n == 0 || n > 40) return std::nullopt;
    char buf[48];
    int len = 0;
    bool digits = false, marked = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            buf[len++] = static_cast<char>(c.unicode());
            digits = true;
        } else if (c == mark && !marked) {
            buf[len++] = '.';
            marked = true;
        } else if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            if (c == QLatin1Char('-')) buf[len++] = '-';
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + len, v);
    if (ec != std::errc() || end != buf + len) return std::nullopt;
    return v;
}

std::optional<int> readWhole(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || text.isEmpty() || !text.at(0).isDigit()) return std::nullopt;
    return v;
}

QString quoted(const QString& s) {
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Where each field of the profile stands in the header line.
struct Columns {
    int sample = -1, position = -1, repeat = -1, volume = -1;
    std::array<int, 7> channels{};
    int fields = 0;  // fields of the header line
};

// The header's columns, or the reason the header does not serve.
std::optional<Columns> findColumns(const std::vector<QString>& header, const ResultProfile& p,
                                   Said* why) {
    Columns c;
    c.fields = static_cast<int>(header.size());
    QStringList missing, twice;
    const auto find = [&](const QString& name) {
        int at = -1;
        for (int i = 0; i < c.fields; ++i) {
            if (header[static_cast<std::size_t>(i)].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (at >= 0) {
                twice.append(quoted(name));
                return at;
            }
            at = i;
        }
        if (at < 0) missing.append(quoted(name));
        return at;
    };
    c.sample = find(p.columnSample);
    c.position = find(p.columnPosition);
    c.repeat = find(p.columnRepeat);
    c.volume = find(p.columnVolume);
    for (std::size_t i = 0; i < c.channels.size(); ++i) c.channels[i] = find(p.columnChannels[i]);
    if (!missing.isEmpty()) {
        //: follows "its header line (line N)"; %1 the column names, quoted
        *why = (missing.size() > 1
                    ? say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                            "lacks the columns %1 of the station's result profile"))
                    : say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                            "lacks the column %1 of the station's result profile")))
                   .arg(missing.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    if (!twice.isEmpty()) {
        //: follows "its header line (line N)"
        *why = say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "names the column %1 twice"))
                   .arg(twice.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    return c;
}

// One data line read: what it gives, and what is wrong with it.
struct LineRead {
    QString sampleId;
    QString positionText;
    std::optional<int> position;
    Repeat repeat;
    QStringList problems;
};

LineRead readLine(const std::vector<QString>& f, const Columns& c, const ResultProfile& p,
                  bool quoteOk) {
    LineRead r;
    const auto at = [&f](int i) -> const QString& {
        static const QString none;  // a field the line lacks
        return i < static_cast<int>(f.size()) ? f[static_cast<std::size_t>(i)] : none;
    };
    r.sampleId = at(c.sample);
    r.positionText = at(c.position);
    if (!quoteOk) {
        r.problems.append(
            Texts::tr("a quoted field is not closed, or text follows its closing quote"));
        return r;
    }
    if (static_cast<int>(f.size()) != c.fields) {
        //: a data line of a result file; %1 and %2 numbers of fields
        r.problems.append((f.size() == 1 ? Texts::tr("it has %1 field, the header line %2")
                                         : Texts::tr("it has %1 fields, the header line %2"))
                              .arg(f.size())
                              .arg(c.fields));
        return r;
    }
    if (r.sampleId.isEmpty()) r.problems.append(Texts::tr("the sample id is empty"));
    r.position = readWhole(r.positionText);
    if (!r.position || *r.position < 1)
        r.problems.append(
            Texts::tr("the position %1 is not a tray position").arg(quoted(r.positionText)));
    const auto repeat = readWhole(at(c.repeat));
    if (!repeat || *repeat < 1)
        r.problems.append(
            Texts::tr("the repeat %1 is not a repeat number").arg(quoted(at(c.repeat))));
    else
        r.repeat.number = *repeat;
    const auto volume = readNumber(at(c.volume), p.decimalMark);
    if (!volume || !(*volume > 0))
        r.problems.append(
            Texts::tr("the volume %1 is not a volume of more than 0 mL").arg(quoted(at(c.volume))));
    else
        r.repeat.volume = *volume;

    Counts raw{};
    bool countsOk = true;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const QString& text = at(c.channels[i]);
        const auto v = readNumber(text, p.decimalMark);
        const QString& name = p.columnChannels[i];
        if (!v) {
            //: %1 the count's column name, %2 what the file holds, quoted
            r.problems.append(Texts::tr("the %1 count %2 is not a number").arg(name, quoted(text)));
            countsOk = false;
        } else if (*v < 0) {
            //: %1 the count's column name, %2 the count
            r.problems.append(Texts::tr("the %1 count %2 is negative").arg(name, text));
            countsOk = false;
        } else {
            raw[i] = *v;
        }
    }
    if (!countsOk) return r;
    if (!p.differential) {
        for (std::size_t i = 1; i < raw.size(); ++i)
            if (raw[i] > raw[i - 1])
                //: %1 and %3 the counts' column names, %2 and %4 the counts
                r.problems.append(Texts::tr("the %1 count %2 is larger than the %3 count %4: "
                                            "a cumulative count cannot grow with the size")
                                      .arg(p.columnChannels[i], at(c.channels[i]),
                                           p.columnChannels[i - 1], at(c.channels[i - 1])));
    }
    // Cumulative counts per mL: differential channels summed from the largest size down.
    const double scale = p.per100mL ? 0.01 : 1.0;
    double sum = 0;
    for (std::size_t k = raw.size(); k-- > 0;) {
        sum = p.differential ? sum + raw[k] : raw[k];
        r.repeat.perMl[k] = sum * scale;
    }
    return r;
}

// The accepted repeats' averages, counted particles and spread of a vial whose lines are read.
void summarise(Vial& v, const ResultProfile& p) {
    if (p.discardFirstRepeat && !v.repeats.empty()) {
        auto first =
            std::min_element(v.repeats.begin(), v.repeats.end(),
                             [](const Repeat& a, const Repeat& b) { return a.number < b.number; });
        first->accepted = false;
    }
    double low = std::numeric_limits<double>::infinity(), high = 0;
    for (const Repeat& r : v.repeats) {
        if (!r.accepted) continue;
        ++v.acceptedRepeats;
        v.volume += r.volume;
        for (std::size_t i = 0; i < r.perMl.size(); ++i) {
            v.perMl[i] += r.perMl[i];
            v.counted[i] += r.perMl[i] * r.volume;
        }
        low = std::min(low, r.perMl[1]);
        high = std::max(high, r.perMl[1]);
    }
    if (v.acceptedRepeats == 0) return;
    v.volume /= v.acceptedRepeats;
    for (double& c : v.perMl) c /= v.acceptedRepeats;
    if (v.acceptedRepeats >= 2 && high > 0) {
        v.spreadFactor = low > 0 ? high / low : std::numeric_limits<double>::infinity();
        v.spread = v.spreadFactor > p.repeatSpread;
    }
}

}  // namespace

ResultFile parseResultFile(const QByteArray& bytes, const ResultProfile& p) {
    // Text: no NUL, no control byte but tab, line ends and a closing Ctrl-Z.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 || b == '\t' || b == '\n' || b == '\r') continue;
        if (b == 0x1A && i == bytes.size() - 1) continue;
        return refused(
            ResultFile::Refusal::Binary,
            say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                  "it is not a text file: it holds a byte %1 at offset %2, "
                                  "which no result file has"))
                .arg(QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0')))
                .arg(i));
    }
    QString text;
    if (p.encoding == ResultProfile::Encoding::Utf8) {
        QStringDecoder utf8(QStringDecoder::Utf8);  // a byte-order mark is dropped
        text = utf8.decode(bytes);
        if (utf8.hasError())
            return refused(
                ResultFile::Refusal::NotText,
                //: "encoding = ansi" is a line of the settings file: keep it as it is
                say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                      "it is not text in UTF-8, the encoding of the station's "
                                      "result profile (a file in the counter's ANSI code "
                                      "page needs encoding = ansi)")));
    } else {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return refused(
                ResultFile::Refusal::NotText,
                //: "encoding = utf-8" is a line of the settings file: keep it as it is
                say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                      "it is UTF-8 text (it starts with UTF-8's byte-order "
                                      "mark), not text in the ANSI code page of the "
                                      "station's result profile (encoding = utf-8 reads it)")));
        bool ok = true;
        text = cp1252::decode(bytes, &ok);
        if (!ok)
            return refused(
                ResultFile::Refusal::NotText,
                say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                      "it is not text in the ANSI code page (Windows-1252) "
                                      "of the station's result profile: it holds bytes the "
                                      "code page leaves unassigned")));
    }
    if (text.endsWith(QChar(0x1A))) text.chop(1);

    ResultFile f;
    QStringView rest(text);
    int lineNo = 0;
    const auto nextLine = [&rest, &lineNo](QStringView* line) {
        if (rest.isEmpty()) return false;
        const qsizetype nl = rest.indexOf(QLatin1Char('\n'));
        *line = nl < 0 ? rest : rest.left(nl);
        rest = nl < 0 ? QStringView() : rest.mid(nl + 1);
        if (line->endsWith(QLatin1Char('\r'))) line->chop(1);
        ++lineNo;
        return true;
    };

    QStringView line;
    for (int k = 0; k < p.skipLines; ++k)
        if (!nextLine(&line)) break;
    std::vector<QString> fields;
    if (!nextLine(&line) || line.trimmed().isEmpty())
        return refused(
            ResultFile::Refusal::NoHeader,
            say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                  "it has no header line (line %1 after %2 line(s) skipped "
                                  "by the profile)"))
                .arg(p.skipLines + 1)
                .arg(p.skipLines));
    Said why;
    std::optional<Columns> columns;
    if (!splitFields(line, p.separator, &fields))
        //: follows "its header line (line N)"
        why = say(
            QT_TRANSLATE_NOOP("pcb::results::ResultFile", "has a quoted name that is not closed"));
    else
        columns = findColumns(fields, p, &why);
    if (!columns)
        return refused(
            ResultFile::Refusal::NoHeader,
            //: %2 what is wrong with it ("lacks the column ...")
            say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "its header line (line %1) %2"))
                .arg(Said::plain(QString::number(lineNo)), why));

    // Vials by sample id and position text; the block being read; bad lines naming no vial
    // that wait for the next block (they may be its first line).
    QHash<QString, std::size_t> seen;
    std::optional<std::size_t> current;
    std::vector<BadLine> waiting;
    const auto key = [](const QString& id, const QString& position) {
        return id + QChar(0) + position;
    };
    while (nextLine(&line)) {
        if (line.trimmed().isEmpty()) continue;
        const bool quoteOk = splitFields(line, p.separator, &fields);
        // Separators alone (a spreadsheet's empty rows) carry nothing, like a blank line.
        if (quoteOk &&
            std::all_of(fields.begin(), fields.end(), [](const QString& x) { return x.isEmpty(); }))
            continue;
        ++f.dataLines;
        LineRead r = readLine(fields, *columns, p, quoteOk);
        r.repeat.line = lineNo;
        const BadLine bad{lineNo, r.problems.join(QStringLiteral("; "))};

        if (r.sampleId.isEmpty()) {
            // Whose line it was cannot be told: the vials on either side of it are held.
            BadLine stray = bad;
            stray.reason += QStringLiteral(
                " (the line names no sample; it may belong to this "
                "vial or to its neighbour)");
            f.strayLines.push_back(bad);
            if (current) f.vials[*current].badLines.push_back(stray);
            waiting.push_back(stray);
            continue;
        }
        // A line of the current vial whose position cannot be read stays with its vial.
        Vial* cur = current ? &f.vials[*current] : nullptr;
        const QString k =
            key(r.sampleId, r.position ? QString::number(*r.position) : r.positionText);
        const bool sameVial = cur && cur->sampleId == r.sampleId &&
                              (!r.position || cur->position == 0 || *r.position == cur->position);
        if (sameVial && cur->position == 0 && r.position) {
            cur->position = *r.position;
            seen.insert(k, *current);
        }
        if (!sameVial) {
            if (const auto it = seen.constFind(k); it != seen.constEnd()) {
                current = *it;
                Vial& again = f.vials[*current];
                again.badLines.push_back(
                    {lineNo,
                     Texts::tr("sample %1 at position %2 appears again after other "
                               "samples (its first line is line %3): which lines "
                               "are its own cannot be told")
                         .arg(r.sampleId, r.positionText, QString::number(again.firstLine))});
            } else {
                Vial v;
                v.sampleId = r.sampleId;
                v.position = r.position.value_or(0);
                v.firstLine = lineNo;
                f.vials.push_back(std::move(v));
                current = f.vials.size() - 1;
                seen.insert(k, *current);
            }
            Vial& now = f.vials[*current];
            now.badLines.insert(now.badLines.end(), waiting.begin(), waiting.end());
        }
        waiting.clear();
        Vial& v = f.vials[*current];
        if (!r.problems.isEmpty()) {
            v.badLines.push_back(bad);
            continue;
        }
        const auto twice = std::find_if(v.repeats.begin(), v.repeats.end(), [&r](const Repeat& x) {
            return x.number == r.repeat.number;
        });
        if (twice != v.repeats.end()) {
            v.badLines.push_back({lineNo, Texts::tr("repeat %1 of this vial is given twice "
                                                    "(also on line %2)")
                                              .arg(r.repeat.number)
                                              .arg(twice->line)});
            continue;
        }
        v.repeats.push_back(r.repeat);
    }
    for (Vial& v : f.vials) {
        std::sort(v.badLines.begin(), v.badLines.end(),
                  [](const BadLine& a, const BadLine& b) { return a.line < b.line; });
        summarise(v, p);
    }
    return f;
}

ResultFile readResultFile(const QString& path, const ResultProfile& profile) {
    const auto withPath = [&path](ResultFile f) {
        f.path = path;
        return f;
    };
    const QByteArray name = QFile::encodeName(path);
    // Not through a link, and without waiting on a pipe at the name.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return withPath(
                refused(ResultFile::Refusal::SymbolicLink,
                        say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                              "it is a symbolic link; result files are read "
                                              "only as plain files"))));
        return withPath(
            refused(ResultFile::Refusal::Unreadable,
                    //: %1 the system's reason
                    say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "it cannot be opened: %1"))
                        .arg(systemError(error))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return withPath(
            refused(ResultFile::Refusal::NotPlainFile,
                    say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "it is not a plain file"))));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return withPath(
            refused(ResultFile::Refusal::Unreadable,
                    say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "it cannot be opened: %1"))
                        .arg(file.errorString())));
    }
    const auto tooLarge = [&withPath]() {
        return withPath(
            refused(ResultFile::Refusal::TooLarge,
                    say(QT_TRANSLATE_NOOP("pcb::results::ResultFile",
                                          "it is larger than %1 MB; no result file is that large"))
                        .arg(kMaxResultFileBytes / (1024 * 1024))));
    };
    if (st.st_size > kMaxResultFileBytes) return tooLarge();
    const QByteArray bytes = file.read(kMaxResultFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return withPath(
            refused(ResultFile::Refusal::Unreadable,
                    //: %1 the system's reason
                    say(QT_TRANSLATE_NOOP("pcb::results::ResultFile", "it cannot be read: %1"))
                        .arg(file.errorString())));
    if (bytes.size() > kMaxResultFileBytes) return tooLarge();
    return withPath(parseResultFile(bytes, profile));
}

}  // namespace pcb::results
