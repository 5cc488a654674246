// The counter's result file, read through the station's result profile: one line per repeat
// of a vial, the repeats of a vial on consecutive lines. Each vial (a sample id at a tray
// position) comes out with its repeats, the average of its accepted repeats as cumulative
// counts per mL, and everything found wrong with it.
//
// The file comes from outside: it is opened without following a symbolic link at its name,
// must be a plain file of at most 10 MB, and must be text in the profile's encoding; otherwise
// it is refused whole with the reason. A bad line never stops the reading: it is named with
// its line number and reason, and nothing of its vial is sent, while the other vials serve.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "common/result_profile.h"
#include "common/said.h"

namespace pcb::results {

// Counts of the seven channels, per mL, cumulative (at or above each size).
using Counts = std::array<double, 7>;

inline constexpr qint64 kMaxResultFileBytes = 10 * 1024 * 1024;

// One line of a vial: one count of the counter.
struct Repeat {
    int line = 0;          // line number in the file, 1-based
    int number = 0;        // the repeat number the file gives
    double volume = 0;     // analysed volume, mL
    Counts perMl{};        // cumulative counts per mL (converted from the profile's form)
    bool accepted = true;  // false for a discarded first repeat
};

// A line that could not be read, or that says something impossible.
struct BadLine {
    int line = 0;
    QString reason;  // "the >=5um count 'x1' is not a number"
    // The text of the whole line's problem as shown: "line 12: ..." (see text()).
    QString text() const;
};

struct Vial {
    QString sampleId;  // as the file gives it, blanks at both ends removed
    int position = 0;  // tray position as the file gives it; 0 when it could not be read
    int firstLine = 0;
    std::vector<Repeat> repeats;  // the good lines, in file order
    // The bad lines of this vial: nothing of the vial may be sent while there is one.
    std::vector<BadLine> badLines;

    // Filled by the reader from the accepted repeats (zero when there is none):
    int acceptedRepeats = 0;
    Counts perMl{};     // average of the accepted repeats
    Counts counted{};   // particles actually counted, summed over the accepted repeats
    double volume = 0;  // average analysed volume of the accepted repeats, mL
    // The >=5 µm counts of the accepted repeats lie more than the profile's factor apart.
    bool spread = false;
    double spreadFactor = 1;  // highest over lowest >=5 µm count (0 lowest: infinity)

    bool hasBadLines() const { return !badLines.empty(); }
};

struct ResultFile {
    enum class Refusal {
        None,
        Unreadable,    // cannot be opened or read (the system's words in `refusal`)
        SymbolicLink,  // the name is a symbolic link
        NotPlainFile,  // a folder, a pipe, a device
        TooLarge,      // over kMaxResultFileBytes
        Binary,        // holds NUL bytes or other control characters
        NotText,       // not text in the profile's encoding
        NoHeader,      // no header line, or it lacks a column of the profile
    };
    QString path;
    Refusal refused = Refusal::None;
    Said refusal;             // why, as a clause: "it is a symbolic link; ..."; "" when read
    std::vector<Vial> vials;  // in file order
    // Bad lines that name no vial (the sample id cannot be read).
    std::vector<BadLine> strayLines;
    int dataLines = 0;  // lines after the header, blank ones (or separators alone) not counted

    bool isRefused() const { return refused != Refusal::None; }
    // The refusal as the technician reads it: "The result file X is refused: it is ...".
    Said refusalText() const;
};

// The batch a result file belongs to: its name without the last extension
// ("PC002-0412.csv" -> "PC002-0412").
QString batchNameOfFile(const QString& path);

// Reads and checks the file at path (see above).
ResultFile readResultFile(const QString& path, const ResultProfile& profile);
// Reads the bytes of a result file (the checks of the text, not of the file).
ResultFile parseResultFile(const QByteArray& bytes, const ResultProfile& profile);

}  // namespace pcb::results
