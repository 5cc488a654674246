// The ledger of what the station did with a result file's vials, kept beside the file as
// "<result file>.ledger". One line per vial with its last mark (sending, sent, refused,
// unconfirmed, not awaited, retest, removed), the LIMS's answer, the technician and the time,
// closed by a line that counts the lines and holds a checksum of them. The whole file is
// written again for every change, whole or not at all (common/whole_file.h); a send is marked
// "sending" on the disk before its statement leaves, and its answer after.
//
// What it can and cannot prove: a vial marked settled (sent, not awaited, retest, removed) is
// never sent again. A missing ledger cannot be told from one never written, so the absence of a
// mark proves nothing: a vial is sent only after the LIMS, asked, said that it still awaits the
// vial's counts (or this ledger holds a send of it that stored nothing: refused, or "awaiting"
// after no row came back), and its "sending" mark, written after that answer, is on the disk
// before the send (see result_send.h). A vial marked "sending" got no answer that the ledger
// knows of: it is unconfirmed and the LIMS is asked again. A ledger that fails its checksum
// keeps only its settled marks. So a lost or damaged ledger can cost questions to the LIMS,
// never a second send.
#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

#include "results/review.h"

namespace pcb {

class SendLedger {
public:
    struct Entry {
        int position = 0;
        // ToSend: the LIMS, asked, said it awaits the counts ("awaiting"); Sending: a send left.
        review::State state = review::State::ToSend;
        QString status;  // the LIMS's answer
        int empNum = -1;
        QDateTime at;
    };
    enum class Read { Missing, Whole, Damaged };

    // The ledger of a result file (path of the file itself), read at once.
    explicit SendLedger(QString resultFile);
    static QString pathFor(const QString& resultFile);
    // True for a file name that is a ledger (or a ledger being written), not a result file.
    static bool isLedgerName(const QString& fileName);

    Read read() const { return read_; }
    std::optional<Entry> entry(const QString& sampleId) const;
    const std::map<QString, Entry>& entries() const { return entries_; }
    int settledCount() const;

    // Records a vial's mark and writes the whole ledger; false (with error()) when it could not
    // be written, in which case the caller sends nothing.
    bool mark(const QString& sampleId, const Entry& e);
    QString error() const { return error_; }

    // The file's bytes for these entries (tests read and damage them).
    static QByteArray contents(const std::map<QString, Entry>& entries);

private:
    void load();
    QString resultFile_;
    Read read_ = Read::Missing;
    std::map<QString, Entry> entries_;
    QString error_;
};

}  // namespace pcb
