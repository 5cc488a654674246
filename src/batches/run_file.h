// The instrument run file: the batch name with ".run" in the folder the LIMS names, one sample
// line per filled position from record 3 on, in Windows-1252 with CR LF line ends.
//
// The file is written through QSaveFile: the new text goes to a temporary file that replaces
// the old one only once it is complete, so a failed write leaves any previous file untouched.
// The batch is closed in the LIMS only after the file has been written whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace pcb {
class AppState;
class Samples;

namespace runfile {

// Windows-1252 bytes of a text; characters the code page lacks become '?'.
QByteArray toCp1252(const QString& text);

// The bytes of the run file for these records (record 1 first): Extra_1 of every record from
// the third on that has one, each followed by CR LF.
QByteArray contents(const std::vector<Samples>& records);

// Can this batch name name a file in the folder? Refuses path separators, "..", and control
// characters.
bool isSafeBatchName(const QString& name);

struct WriteResult {
    bool ok = false;
    QString error;  // why the file could not be written
};
WriteResult write(const QString& path, const QByteArray& bytes);

}  // namespace runfile

// The whole "Save to File" road: folder from the LIMS, file written, batch closed.
struct ImportOutcome {
    enum class Kind {
        FolderMissing,  // "folder does not exist!": nothing written, window stays open
        BadName,        // the batch name cannot name a file: nothing written, window stays
        WriteFailed,    // the file could not be written: batch stays open, window stays
        Written,        // the file is written; the window closes
    };
    Kind kind = Kind::FolderMissing;
    QString path;
    QString error;
    bool batchClosed = false;  // the LIMS closed the batch
    // The file is written but the LIMS gave no answer to closing the batch (the statement
    // failed or the connection was lost): the batch is still open there.
    bool closeUnanswered = false;
};

// exportFolder is the window's ExportFolder: kept from one attempt to the next while the
// window is open. On a closed batch the batch state is cleared.
ImportOutcome Make_ImportFile(AppState& app, QString& exportFolder);

}  // namespace pcb
