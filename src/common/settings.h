// Station settings, read once at start from an INI file. A missing file means the defaults.
// The file is found at $PCBENCH_CONFIG, else $XDG_CONFIG_HOME/pcbench/pcbench.ini
// (~/.config/pcbench/pcbench.ini). Every key is listed in the README.
#pragma once

#include <QString>
#include <QStringList>

namespace pcb {

struct StationSettings {
    // [database] connection_string: the ODBC connection string of every statement. It holds
    // the LIMS login's password: never log or show it (see redactedConnectionString).
    QString connectionString;
    // [paths] images_folder / dev_images_folder: the status pictures; the development folder
    // is used when the program runs from its build tree and the images folder is missing.
    QString imagesFolder;
    QString devImagesFolder;
    // [documents] server_host: the document web server; browser_command: an optional program
    // (and fixed arguments) that opens an address instead of the desktop's browser.
    QString documentServerHost;
    QStringList browserCommand;
    // [station] idle_lock_seconds: lock the station after that many seconds without activity;
    // 0 (the default) leaves the idle check off.
    int idleLockSeconds = 0;

    static QString defaultConnectionString();
    static QString defaultPath();
    // Reads the file at path ("" = defaultPath()); unknown keys are ignored.
    static StationSettings load(const QString& path = {});
};

// The connection string with the value of PWD= replaced by stars, for messages.
QString redactedConnectionString(const QString& connectionString);

}  // namespace pcb
