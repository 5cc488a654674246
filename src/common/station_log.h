// The station log: one line per event for the laboratory's IT, each with the technician's
// number (never a password) and the outcome. Start-up and exit (pcbench.app), login, lock and
// unlock (pcbench.login), every LIMS statement with its duration, rows, retries and, on
// failure, SQLSTATE and native error (pcbench.lims), every alert shown (pcbench.alert), every
// run file written (pcbench.runfile), every batch closed and every result sent, retested or
// removed (pcbench.batch).
//
// The lines are Qt log messages of those categories. They are off until install() turns them
// on (QT_LOGGING_RULES may turn any of them off again) and sends them:
// - to the systemd journal when the station's standard error is connected to it (a service
//   or a user unit: $JOURNAL_STREAM names that stream), as plain lines with a syslog priority
//   prefix, which the journal reads as the line's priority; no library is needed for that;
// - else to $XDG_STATE_HOME/pcbench/station.log (~/.local/state/pcbench/station.log), mode
//   0600, which is renamed station.log.1 (and the older ones .2, .3) when it would grow past
//   1 MiB.
// Messages of other categories (Qt's own) go where they went before.
//
// A line is one line whatever it quotes (LIMS data, a driver's words, a file's name): it is
// written as logtext::escapeLine writes lims-sim's statement log (backslash, control
// characters, line and paragraph separators and the characters that turn the direction of
// text as escapes), and a line longer than kMaxLineBytes is cut, saying how much was left out.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <cstddef>

namespace pcb {

struct StationSettings;

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcLims)
Q_DECLARE_LOGGING_CATEGORY(lcAlert)
Q_DECLARE_LOGGING_CATEGORY(lcRunFile)
Q_DECLARE_LOGGING_CATEGORY(lcBatch)

namespace stationlog {

inline constexpr qint64 kMaxBytes = 1024 * 1024;
inline constexpr int kKeep = 3;  // station.log.1 .. station.log.3
inline constexpr std::size_t kMaxLineBytes = 8192;
inline constexpr qsizetype kMaxSettingsProblems = 1000;

// Where the lines go when the log file cannot be opened: to standard error (the station), or
// nowhere (a command whose standard error holds only its outcome).
enum class Unwritable { ToStderr, Dropped };

// Sends the log to the journal or to the default file, as above. Returns where it goes, for
// the start-up line: "the systemd journal" or the file's path ("" when the file cannot be
// opened: the lines then go to standard error).
QString install(Unwritable unwritable = Unwritable::ToStderr);
// Sends the log to this file (tests; install() uses it with the default file).
bool installFile(const QString& path, qint64 maxBytes = kMaxBytes, int keep = kKeep,
                 Unwritable unwritable = Unwritable::ToStderr);
// Why the log file could not be opened ("PATH: the system's words"); "" when it was.
QString fileProblem();
// Puts back the message handler found by install.
void uninstall();

// True when standard error is the journal's stream ($JOURNAL_STREAM holds its device and
// inode).
bool stderrIsJournal();
// $XDG_STATE_HOME/pcbench/station.log
QString defaultFile();

// The technician the following lines are about; -1 for nobody.
void setTechnician(int empNum);

// A statement text as the log shows it: the password masked by the rule of lims-sim's
// statement log (the log's escaping keeps it on one line).
QString statementText(const QString& statement);
// Any other text on one line: line breaks become " / ".
QString oneLine(const QString& text);
// A text as a line of the log shows it (logtext::escapeLine, uncut): for texts from outside
// said elsewhere, a name in an alert or a command's line on standard error.
QString escaped(const QString& text);

// The events the windows know about. startUp also writes every problem of the settings file,
// each on a warning line of its own (the first kMaxSettingsProblems of them, then how many
// more there are).
void startUp(const QString& version, const QString& settingsFile, const StationSettings& settings,
             const QString& logWhere);
void loginWindowShown();
void exiting(int status);
void loggedIn(int empNum, bool unlock);
void loginRefused();
void loginUnchecked();
void loginCancelled();
void locked();
void alertShown(const QString& text);
void runFileWritten(const QString& path, const QByteArray& bytes);
void runFileFailed(const QString& path, const QString& error);
void batchClosed(const QString& batchName, const QString& file, bool closed, bool answered);
// What the results window did with a vial (sent, retest, remove, the LIMS asked) and what the
// LIMS answered; a warning when the answer was not the hoped-for one.
void resultAction(const QString& sampleId, const QString& action, const QString& answer, bool ok);

}  // namespace stationlog
}  // namespace pcb
