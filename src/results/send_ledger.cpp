/*
 * Keeps, for one result file, a map of sample id to that vial's last send mark, and reads and
 * writes it as a tab-separated file beside the result file. The constructor reads it once through
 * load(), which sets read() to Missing, Whole or Damaged. mark() builds the whole next map and has
 * contents() turn it into bytes, closed by a count and a SHA-256 checksum. It adopts the new map
 * only once wholefile::write reports it written. entry(), entries() and settledCount() only read
 * the map in memory.
 */
#include "results/send_ledger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "common/whole_file.h"

namespace pcb {

namespace {

using review::State;

// The first line must be exactly this text, or load() keeps nothing.
constexpr const char* kHeader = "pcbench results ledger 1";
// A larger file is not read at all: it counts as Damaged and keeps no mark, settled or not.
constexpr qint64 kLargest = 4 * 1024 * 1024;  // far beyond 104 vials' lines

// Each state the ledger writes needs its word here, because contents() looks the word up with
// at().
const std::map<State, QByteArray>& words() {
    static const std::map<State, QByteArray> w = {{State::ToSend, "awaiting"},
                                                  {State::Sending, "sending"},
                                                  {State::Sent, "sent"},
                                                  {State::Refused, "refused"},
                                                  {State::Unconfirmed, "unconfirmed"},
                                                  {State::NotAwaited, "not-awaited"},
                                                  {State::Retest, "retest"},
                                                  {State::Removed, "removed"}};
    return w;
}

// The reverse of words(), found by a linear search; an unknown word gives nullopt and load() drops
// that line.
std::optional<State> stateOf(const QByteArray& word) {
    for (const auto& [s, w] : words())
        if (w == word) return s;
    return std::nullopt;
}

// Percent-encoding leaves no tab or newline in an id or status, so neither can split a line's
// fields or the file's lines; text() undoes it.
QByteArray field(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

QString text(const QByteArray& f) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(f));
}

// Hex SHA-256 of everything before the end line, header included; contents() and load() must hash
// the same bytes.
QByteArray checksum(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace

SendLedger::SendLedger(QString resultFile) : resultFile_(std::move(resultFile)) {
    load();
}

QString SendLedger::pathFor(const QString& resultFile) {
    return resultFile + QStringLiteral(".ledger");
}

bool SendLedger::isLedgerName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".ledger")) ||
           fileName.startsWith(QLatin1String(".pcbench-"));
}

// Lines follow the map's order, by sample id, so the same entries always give the same bytes. For
// two entries this is the header, two six-field lines, then an end line holding 2 and the hash of
// the three lines before it.
QByteArray SendLedger::contents(const std::map<QString, Entry>& entries) {
    QByteArray out = QByteArray(kHeader) + '\n';
    for (const auto& [id, e] : entries) {
        out += field(id) + '\t' + QByteArray::number(e.position) + '\t' + words().at(e.state) +
               '\t' + field(e.status) + '\t' + QByteArray::number(e.empNum) + '\t' +
               e.at.toUTC().toString(Qt::ISODate).toLatin1() + '\n';
    }
    // The hash is taken before the end line is appended, so it covers the header and entry lines
    // with their newlines.
    out += "end\t" + QByteArray::number(static_cast<qulonglong>(entries.size())) + '\t' +
           checksum(out) + '\n';
    return out;
}

void SendLedger::load() {
    QFile f(pathFor(resultFile_));
    // A symlink is not Missing: it is refused below as Damaged and keeps no mark.
    if (!QFileInfo(f).exists() && !QFileInfo(f).isSymLink()) {
        read_ = Read::Missing;
        return;
    }
    // Every return before the loop ends leaves the ledger Damaged with no entries.
    read_ = Read::Damaged;
    if (QFileInfo(f).isSymLink() || !f.open(QIODevice::ReadOnly) || f.size() > kLargest) return;
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front() != kHeader) return;

    std::map<QString, Entry> found;
    bool closed = false;
    // offset counts the bytes before the end line, newlines included, so bytes.left(offset) is
    // exactly what contents() hashed.
    qsizetype offset = lines.front().size() + 1;
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QByteArray& line = lines[k];
        const QList<QByteArray> f6 = line.split('\t');
        if (f6.size() == 3 && f6[0] == "end") {
            // Whole needs three things: the count matches the entries kept, the hash matches, and
            // the end line is last and followed by its newline. For a header, two entries and the
            // end line, split gives five parts with the last one empty, so the end line is at k =
            // 3 and 3 + 2 == 5.
            closed = f6[1].toLongLong() == static_cast<long long>(found.size()) &&
                     f6[2] == checksum(bytes.left(offset)) && k + 2 == lines.size() &&
                     lines.back().isEmpty();
            break;
        }
        // Added before the field check, so a line skipped below is still part of the hash.
        offset += line.size() + 1;
        if (f6.size() != 6) continue;
        const auto state = stateOf(f6[2]);
        bool posOk = false, empOk = false;
        Entry e;
        e.position = f6[1].toInt(&posOk);
        e.empNum = f6[4].toInt(&empOk);
        if (!state || !posOk || !empOk) continue;
        e.state = *state;
        e.status = text(f6[3]);
        e.at = QDateTime::fromString(QString::fromLatin1(f6[5]), Qt::ISODate);
        // When an id repeats, its last line wins.
        found[text(f6[0])] = e;
    }
    // Without a good end line (missing, mismatched, or followed by more text) the ledger is
    // Damaged.
    if (closed) {
        read_ = Read::Whole;
        entries_ = std::move(found);
        return;
    }
    // Damaged: only what settles a vial is kept; everything else is asked of the LIMS again.
    for (auto& [id, e] : found)
        if (review::settled(e.state)) entries_[id] = e;
}

std::optional<SendLedger::Entry> SendLedger::entry(const QString& sampleId) const {
    const auto it = entries_.find(sampleId);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

int SendLedger::settledCount() const {
    int n = 0;
    for (const auto& [id, e] : entries_)
        if (review::settled(e.state)) ++n;
    return n;
}

// Writes the whole next map first and adopts it only if the write succeeds, so entries_ never
// holds a mark the disk lacks. On failure the old marks stay and error() gives the reason.
bool SendLedger::mark(const QString& sampleId, const Entry& e) {
    std::map<QString, Entry> next = entries_;
    next[sampleId] = e;
    const QFileInfo file(pathFor(resultFile_));
    const wholefile::Written w =
        wholefile::write(file.absolutePath(), file.fileName(), contents(next), "ledger");
    if (!w.ok) {
        error_ = w.error;
        return false;
    }
    entries_ = std::move(next);
    error_.clear();
    return true;
}

}  // namespace pcb
