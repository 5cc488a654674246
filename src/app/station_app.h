// The station put together: the gateway over a database driver, the window registry and the
// hooks through which the common routines reach the windows (alert, status line, closing).
// main() builds one over the ODBC driver; window tests build one over a scripted driver.
#pragma once

#include <functional>
#include <memory>

#include "common/app_state.h"
#include "common/ui/windows.h"
#include "data/gateway.h"

namespace pcb::ui {
class Form_Login;
class LimsWait;
class StartupScreen;
}  // namespace pcb::ui

namespace pcb {

// Gives each of the station's lasting windows, as the registry makes it, its way to the
// others: the windows never fetch one another. A registry used without a StationApp (a window
// test) is wired with this too.
void wireWindows(ui::Windows& windows);

class StationApp {
public:
    StationApp(AppState& app, DbDriver& driver);
    ~StationApp();
    StationApp(const StationApp&) = delete;
    StationApp& operator=(const StationApp&) = delete;

    // Shows the first picture, loads the login window, which starts the whole station behind
    // it, and shows it over the whole screen unless a login already happened during the load.
    ui::Form_Login& start();
    // A stop signal: the station ends without asking anything. From now on nothing modal
    // opens (an alert goes to the station log only), a statement being waited for is given
    // up, and what is still sent on the way out (the release of the rack) has at most
    // kStopSeconds in all.
    void stop();
    static constexpr int kStopSeconds = 3;

    // Runs once the first picture is painted (for the launch benchmark and tests).
    std::function<void(ui::StartupScreen&)> onFirstPicture;

    AppState& app() { return app_; }
    ui::Windows& windows() { return *windows_; }
    Gateway& gateway() { return *gateway_; }
    ui::LimsWait& limsWait() { return *limsWait_; }

private:
    AppState& app_;
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<ui::LimsWait> limsWait_;
    std::unique_ptr<ui::Windows> windows_;
};

}  // namespace pcb
