// What the commands without a window (--tray-map, --results) share: text to the terminal, Qt's
// notes kept off it, and the station's settings with a gateway to the LIMS that gives up a
// connection sooner than the station does and keeps the outage's words (password masked).
#pragma once

#include <QString>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/app_state.h"
#include "data/gateway.h"

namespace pcb {
class Gateway;
namespace odbc {
class OdbcDriver;
}
}  // namespace pcb

namespace pcb::cli {

// Text to standard output or standard error in the locale's encoding.
void printTo(std::FILE* out, const QString& text);

// A script reads the command's own lines: Qt's notes (about the session's folders and the
// like) are left out; what goes wrong badly is still said.
void quietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text);

// The station log for a command: its lines never go to standard error, which holds only the
// command's own lines; a log that cannot be written is said on the command's line instead.
void installLog();
// After a command that did its work: one line on standard error when the station log could
// not be written, nothing else.
void sayUnwritableLog();

// The one-line reason of a failed command on standard error and in the station log (what:
// "tray map not written"), escaped as the log is (it may quote the LIMS's words), with the
// station log's own problem at its end when there is one; returns status.
int failed(const QString& what, int status, const QString& why);

// The station's settings (from the settings file, --config included) and its LIMS, for one
// command. The test group and instrument are the station's.
class LimsSession {
public:
    // A LIMS that accepts the connection but never answers it is given up after
    // connectSeconds.
    explicit LimsSession(int connectSeconds);
    ~LimsSession();
    LimsSession(const LimsSession&) = delete;
    LimsSession& operator=(const LimsSession&) = delete;

    AppState& app() { return app_; }
    // The LIMS login is set in the settings file.
    bool configured() const { return !app_.ConnectionString.isEmpty(); }
    // Why not: the settings file cannot be read (with the system's reason), or it holds none.
    QString notConfigured() const;
    // Why a statement about `what` ("batch 12") came back without an answer: the LIMS cannot
    // be reached (with the driver's words), it answered with an error (failure: the failed
    // result's diagnostics, said with their words), or it gave none.
    QString noAnswer(const QString& what, const std::vector<DbDiag>& failure = {}) const;
    // The gateway found the LIMS unreachable.
    bool outage() const { return !unreachable_.isEmpty(); }

private:
    AppState app_;
    QString unreachable_;  // the gateway's alert of an outage, when there is one
    std::unique_ptr<odbc::OdbcDriver> driver_;
    std::unique_ptr<Gateway> gateway_;
};

}  // namespace pcb::cli
