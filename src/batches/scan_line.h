// One line of a barcode scanner, read key by key. A scanner is a keyboard that types a label
// and ends it with a line end; it may also send keys of its own set-up (a prefix or suffix:
// Escape, Tab, a group separator, a function key) or run on without end. A line is taken only
// whole: a label of characters a label can hold, no longer than a label can be. Anything else
// is refused whole, and what was read is kept in a form that can be shown (control characters
// and keys by name).
#pragma once

#include <QString>

namespace pcb {

class ScanLine {
public:
    // The longest label the station takes (work-order numbers are 8 digits, the standard's
    // name is 7 characters; the LIMS's own ids stay far below this).
    static constexpr int kLongestLabel = 32;

    // What a finished line gave.
    struct Read {
        bool refused = false;  // held something a label cannot hold, or was too long
        QString label;         // the label as typed (only when not refused)
        QString shown;         // what was read, as the technician is shown it
        int length = 0;        // characters and keys read
    };

    // The characters a key typed (a key may type none or several).
    void addText(const QString& text);
    // A key that typed nothing and is not a modifier: by name ("Esc", "F12").
    void addKey(const QString& name);
    // Backspace: takes back the last character typed by hand.
    void takeBack();
    // The line ended: what it gave; the reader is empty again. An empty line gives an empty,
    // not refused, read.
    Read finish();

    bool empty() const { return length_ == 0; }

    // A character as it is shown: itself when a label may hold it, else its name in angle
    // brackets ("<Tab>", "<GS>", "<U+200B>").
    static QString visible(QChar c);
    static bool labelCharacter(QChar c);

private:
    static constexpr int kKept = 64;  // of a run-away line only its start is kept to be shown
    QString shown_;
    QString label_;
    int length_ = 0;
    bool refused_ = false;
};

}  // namespace pcb
