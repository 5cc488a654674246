// Windows-1252, the ANSI code page of the counter's computer: the run file is written in it,
// and a counter may write its result files in it.
#pragma once

#include <QByteArray>
#include <QString>

namespace pcb::cp1252 {

// The bytes of a text; characters the code page lacks become '?'.
QByteArray encode(const QString& text);
// The text of the bytes; false in *ok when a byte is one of the five the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D): then the bytes are not text in it.
QString decode(const QByteArray& bytes, bool* ok);

}  // namespace pcb::cp1252
