// Station settings, read once at start from an INI file. The file is $PCBENCH_CONFIG, else
// $XDG_CONFIG_HOME/pcbench/pcbench.ini (~/.config/pcbench/pcbench.ini) when it exists, else
// /etc/pcbench/pcbench.ini. Every key is listed in the README.
//
// The file is read by a reader of its own rather than QSettings: a value runs to the end of its
// line, so a ';' inside a connection string is part of it (QSettings would cut it there and
// turn commas into lists). A value may be put in double quotes (\" and \\ inside them). What
// cannot be read is never guessed at: it is listed in `problems` and the station says it once
// at start (startupAlertText).
#pragma once

#include <QString>
#include <QStringList>

#include "common/result_profile.h"
#include "common/said.h"

namespace pcb {

struct StationSettings {
    // [database] connection_string: the ODBC connection string of every statement. It holds
    // the LIMS login's password: never log or show it (see redactedConnectionString). There
    // is no built-in value: empty means the LIMS login is not configured.
    QString connectionString;
    // [database] connect_timeout: seconds a statement waits for its connection to the LIMS
    // (the driver's login timeout; it also overrides freetds.conf's connect timeout).
    int connectTimeoutSeconds = 300;
    // [database] connection_reuse_seconds: a connection serves the next statement when its
    // last one ran less than this many seconds ago; 0 opens one connection per statement.
    // The default covers the statements of one action (a placement, the start-up: well under
    // a second each, longer on a loaded station) and keeps the time a connection can outlive
    // a restart of the LIMS short.
    int connectionReuseSeconds = 5;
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
    // [station] language: the language the station speaks ("de", "es", "en", "pseudo" ...);
    // empty (the default), the system's. A value that names no language is a problem, and
    // English is spoken (see common/language.h).
    QString language;
    // [results]: the counter's result files (folder, layout, units) and the control
    // standard's certified code. A key that cannot be read keeps its default, and says so.
    ResultProfile results;

    // The file that was read (or looked for), and what is wrong with it, one text per
    // problem, naming the key or line; never a value's text. Every section and key the
    // station does not know is one (a misspelt key is not a setting left at its default).
    QString path;
    QStringList problems;
    // The same problems, one for one, as said to the technician (translated where shown).
    QList<Said> problemsSaid;
    // Why the file could not be used at all ("" when it was read): "it does not exist", the
    // system's words ("Permission denied"), "it is not a text file" and the like.
    QString unreadable;
    // The last of the problems: those about the LIMS login and about who can read or change
    // the file. The start-up alert always shows them whole.
    QStringList warnings;
    // Those of the problems that say users other than its owner can change or replace the
    // file (it, or its folder without the sticky bit, writable by others); the start-up line
    // of the station log repeats them.
    QStringList writeWarnings;

    static QString defaultPath();
    // Reads the file at path ("" = defaultPath()).
    static StationSettings load(const QString& path = {});

    // The problems of the file's lines that the start-up alert shows; it counts the others
    // ("… and 52 more"), which the station log holds.
    static constexpr qsizetype kAlertProblems = 8;
    // The one alert of the start: the file, the first of its lines' problems, how many more
    // there are, and the warnings; "" when there is nothing to say. In English, or in the
    // station's language when `translated`.
    QString startupAlertText(bool translated = false) const;
};

// The settings file the station installs.
inline constexpr const char* kSystemSettingsPath = "/etc/pcbench/pcbench.ini";

// The one way the LIMS password is hidden in a text shown or logged: the value of every PWD=
// written in it (up to the next ';', or a value in braces whole, which may hold ';'), and every
// appearance of the password that connectionString carries (a driver may echo it without its
// key), become "*****". The connection string is read as ODBC reads it: "PWD={a;b}}c}" is the
// password "a;b}c".
QString redactPassword(const QString& text, const QString& connectionString);
// The connection string with its password hidden, for messages.
inline QString redactedConnectionString(const QString& connectionString) {
    return redactPassword(connectionString, connectionString);
}

// The data source named by a connection string (DSN= or SERVER=), for messages.
QString dataSourceName(const QString& connectionString);

// Does the connection string carry a password (a PWD= with a value)?
bool holdsPassword(const QString& connectionString);

}  // namespace pcb
