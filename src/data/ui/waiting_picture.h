// Waiting for the LIMS, shown. The gateway runs each statement on a worker thread and waits for
// it through LimsWait, on the user-interface thread:
//  - a statement answered within a few milliseconds is waited for plainly;
//  - after that the screen is kept alive: the wait turns passes of the event loop that paint
//    and serve the window system, but no timer fires (the passes exclude timers) and every
//    touch, click and key that is not meant for the waiting picture is swallowed, never
//    queued; so no window, handler or timer of the station runs until the answer is in (a
//    key a window holds for later through the station's holdKey hook is the one exception:
//    it is handed over, not run);
//  - after about half a second the waiting picture appears over the current window: it says
//    that the station waits for the LIMS, names the data source (never the password) and
//    counts the seconds; after ten seconds (at once when the LIMS is already known to be
//    unreachable) it offers "Stop waiting", which abandons the statement.
// The picture stays up across the retries of one statement and goes when the call ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

#include "common/app_state.h"
#include "common/ui/controls.h"
#include "data/gateway.h"

namespace pcb::ui {

class WaitingPicture : public QWidget {
    Q_OBJECT
public:
    // A window of its own over `owner` (the current window; centred on the screen when there
    // is none or it is too small to hold the picture), owned by it so that a modal owner does
    // not block its button.
    explicit WaitingPicture(QWidget* owner);

    void setDataSource(const QString& name);
    void setSeconds(int seconds);
    void offerStop();
    bool stopOffered() const { return stopOffered_; }
    // Takes the technician's "Stop waiting" (true once per press).
    bool takeStop();

    Label* lbl_Title;
    Label* lbl_Source;
    Label* lbl_Seconds;
    FlatButton* cmd_StopWaiting;

    static constexpr QSize kSize{900, 340};

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool stopOffered_ = false;
    bool stopPressed_ = false;
    int seconds_ = -1;
};

class LimsWait : public QObject, public StatementWaiter {
public:
    // app: whose holdKey hook is offered the keys the wait takes (none: every key swallowed).
    explicit LimsWait(AppState* app = nullptr) : app_(app) {}
    ~LimsWait() override;

    bool wait(DbAttempt& attempt, const WaitInfo& info) override;
    void done() override;

    // When the picture appears and when it offers "Stop waiting" (tests shorten them).
    std::chrono::milliseconds showAfter{500};
    std::chrono::milliseconds stopAfter{10000};
    // The station is stopping: a wait going on now is given up at once, and the picture goes.
    void stop() { stopping_ = true; }

    // Test hook: runs on every pass of a wait while the picture is up.
    std::function<void(WaitingPicture&)> onPass;

    WaitingPicture* picture() const { return picture_; }
    int swallowed() const { return swallowed_; }  // input events swallowed so far

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture(const WaitInfo& info, std::chrono::steady_clock::duration waited);
    bool forPicture(QObject* o) const;

    AppState* app_ = nullptr;
    QPointer<WaitingPicture> picture_;
    int swallowed_ = 0;
    bool stopping_ = false;
};

}  // namespace pcb::ui
