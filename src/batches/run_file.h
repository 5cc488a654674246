// The instrument run file: the batch name with ".run" in the folder the LIMS names, one sample
// line per filled position from record 3 on, in Windows-1252 with CR LF line ends.
//
// The file is written into the folder opened once (a symbolic link as the folder's last
// component is refused): the text goes to a new temporary file of that folder, is synced to
// the disk, and then takes the run file's name in one rename. A failed write leaves any previous
// file untouched, and a symbolic link at the name is replaced, never followed: nothing outside
// the folder is ever written. The batch is closed in the LIMS only after the file is written
// whole, and only when every line is a sample line.
//
// Mode: 0644 narrowed by the station's umask. The file holds sample ids and dilution codes, no
// secret, and the counter reads it, often as another account across a share; a laboratory
// that wants it closed sets the station's umask (027 gives 0640).
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "common/said.h"

namespace pcb {
class AppState;
class Samples;

namespace runfile {

// Windows-1252 bytes of a text; characters the code page lacks become '?'.
QByteArray toCp1252(const QString& text);

// The bytes of the run file for these records (record 1 first): Extra_1 of every record from
// the third on that has one, each followed by CR LF.
QByteArray contents(const std::vector<Samples>& records);

// Can this (trimmed) batch name name a file in the folder? Refuses what cannot: an empty
// name, a path separator ('/', and '\\' of the counter's shares), control characters, line
// and paragraph separators and format characters (the marks and overrides that turn the
// direction of text, zero-width characters: a file name that shows other than it is), and a
// name too long for the file system. Dots are harmless: "PC002..A" is a name like any other.
bool isSafeBatchName(const QString& name);

// Why a text is not the sample line of this position (five fields: the position itself, the
// sample id, the viscosity codes 1,1 / 2,1 / 2,2 / 2,3, the volume 15, 30, 10, 5 or 3); "" when
// it is one.
Said lineProblem(const QString& line, int position);

struct WriteResult {
    bool ok = false;
    QString error;  // why the file could not be written
};
// Writes fileName (a plain name) into folder as described above. A name held by anything but a
// regular file or a symbolic link is refused (see wholefile::notAFileAt).
WriteResult write(const QString& folder, const QString& fileName, const QByteArray& bytes);
// Writes a path built as the run file's is (folder text + name): the file goes where the path
// points, into the folder before its last '/' ("." without one).
WriteResult writePath(const QString& path, const QByteArray& bytes);

// The run file's folder: asks the LIMS (Set_BatchFile_Location) and keeps its answer, trimmed,
// in exportFolder; when the LIMS gives none, exportFolder keeps the previous attempt's.
// Returns exportFolder.
QString locateFolder(AppState& app, QString& exportFolder);

}  // namespace runfile

// The whole "Save to File" road: folder from the LIMS, file written, batch closed.
struct ImportOutcome {
    enum class Kind {
        FolderMissing,  // "folder does not exist!": nothing written, window stays open
        BadName,        // the batch name cannot name a file: nothing written, window stays
        BadLine,        // a position's sample line is not one: nothing written, window stays
        WriteFailed,    // the file could not be written: batch stays open, window stays
        Written,        // the file is written; the window closes
    };
    Kind kind = Kind::FolderMissing;
    QString path;
    Said error;  // BadName, BadLine: the whole reason; WriteFailed: the system's words
    bool batchClosed = false;  // the LIMS closed the batch
    // The file is written but the LIMS gave no answer to closing the batch (the statement
    // failed or the connection was lost): the batch is still open there.
    bool closeUnanswered = false;
};

// exportFolder is the window's ExportFolder: kept from one attempt to the next while the
// window is open. On a closed batch the batch state is cleared.
ImportOutcome Make_ImportFile(AppState& app, QString& exportFolder);

}  // namespace pcb
