// What the commands without a window (--tray-map, --results) share: text to the terminal, Qt's
// notes kept off it, and the station's settings with a gateway to the LIMS that gives up a
// connection sooner than the station does and keeps the outage's words (password masked).
#pragma once

#include <QString>
#include <cstdio>
#include <memory>

#include "common/app_state.h"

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

// The one-line reason of a failed command on standard error and in the station log (what:
// "tray map not written"); returns status.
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
    QString notConfigured() const;
    // Why a statement about `what` ("batch 12") came back without an answer: the LIMS cannot
    // be reached (with the driver's words), or it gave none.
    QString noAnswer(const QString& what) const;
    // The gateway found the LIMS unreachable.
    bool outage() const { return !unreachable_.isEmpty(); }

private:
    AppState app_;
    QString unreachable_;  // the gateway's alert of an outage, when there is one
    std::unique_ptr<odbc::OdbcDriver> driver_;
    std::unique_ptr<Gateway> gateway_;
};

}  // namespace pcb::cli
