// Files that appear whole or not at all. The folder is opened once without following a link
// as its last component; the bytes go to a new temporary file of that folder (a dot name no
// one else has), are synced to the disk, and then take the file's name in one rename, which
// replaces a regular file or a symbolic link at the name and never follows the link. Anything
// else at the name (a device, a named pipe, a folder, a socket) is left as it is and the write
// refused. A failed write leaves any previous file untouched; nothing outside the folder is
// ever written.
#pragma once

#include <QByteArray>
#include <QString>

namespace pcb::wholefile {

struct Written {
    bool ok = false;
    QString error;  // the system's words, or why the folder was refused
};

// What stands at a path when it is neither a regular file nor a symbolic link ("a folder",
// "a device", "a named pipe", "a socket"); "" when nothing does or it is one of those.
QString notAFileAt(const QString& path);

// Writes fileName (a plain name) into folder. kind names the temporary file
// (".pcbench-<kind>-<random>.tmp") so a stray one says whose it was.
Written write(const QString& folder, const QString& fileName, const QByteArray& bytes,
              const char* kind);

}  // namespace pcb::wholefile
