// The station put together: the gateway over a database driver, the window registry and the
// hooks through which the common routines reach the windows (alert, status line, closing).
// main() builds one over the ODBC driver; window tests build one over a scripted driver.
#pragma once

#include <memory>

#include "common/app_state.h"
#include "common/ui/windows.h"
#include "data/gateway.h"

namespace pcb::ui {
class Form_Login;
}

namespace pcb {

class StationApp {
public:
    StationApp(AppState& app, DbDriver& driver);
    ~StationApp();
    StationApp(const StationApp&) = delete;
    StationApp& operator=(const StationApp&) = delete;

    // Loads the login window, which starts the whole station behind it, and shows it over
    // the whole screen unless a login already happened during the load.
    ui::Form_Login& start();

    AppState& app() { return app_; }
    ui::Windows& windows() { return *windows_; }
    Gateway& gateway() { return *gateway_; }

private:
    AppState& app_;
    std::unique_ptr<Gateway> gateway_;
    std::unique_ptr<ui::Windows> windows_;
};

}  // namespace pcb
