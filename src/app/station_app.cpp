/*
 * Builds the station from an AppState and a database driver: the constructor sets up the gateway,
 * the LIMS waiter and the window registry, then fills app_.ui with hooks so shared routines reach
 * the windows without knowing them. wireWindows gives each window, as the registry makes it,
 * lambdas that fetch the others through the registry at call time. start() shows the first
 * picture, reports settings problems, opens a connection ahead and loads the login window. stop()
 * turns alerts into log lines and bounds the remaining database work, and the destructor undoes
 * the hooks.
 */
#include "app/station_app.h"

#include "app/startup_screen.h"
#include "common/allocator.h"
#include "common/station_log.h"
#include "data/ui/waiting_picture.h"
#include "dialogs/ui/form_alert.h"
#include "racks/ui/form_rack.h"
#include "station/ui/form_header.h"
#include "station/ui/form_login.h"
#include "station/ui/form_test_panel.h"

namespace pcb {

StationApp::StationApp(AppState& app, DbDriver& driver) : app_(app) {
    fixAllocatorThreshold();  // before the first picture comes and goes
    // The gateway's alert callbacks capture this; the gateway is owned through gateway_, so it is
    // destroyed with this object and never calls them afterwards.
    gateway_ = std::make_unique<Gateway>(driver, app_.ConnectionString,
                                         [this](const QString& text) { Show_Alert(app_, text); });
    gateway_->setTranslatedAlert(
        [this](const QString& shown, const QString& logged) { Show_Alert(app_, shown, logged); });
    gateway_->setConnectionReuse(std::chrono::seconds(app_.settings.connectionReuseSeconds));
    limsWait_ = std::make_unique<ui::LimsWait>(&app_);
    // A raw pointer: limsWait_ is declared after gateway_ and so is destroyed before it, which is
    // why the destructor clears the waiter first.
    gateway_->setWaiter(limsWait_.get());
    // The query timeout is the gateway's fixed constant; only the connect timeout comes from the
    // settings.
    gateway_->setTimeouts(Gateway::kQueryTimeoutSeconds, app_.settings.connectTimeoutSeconds);
    app_.setGateway(gateway_.get());
    windows_ = std::make_unique<ui::Windows>(app_);
    wireWindows(*windows_);

    ui::Windows* w = windows_.get();
    // The log gets the text, then the technician gets the dialog; in the translated variant the
    // log keeps the logged form while the dialog shows the translated one.
    app_.ui.showAlert = [this](const QString& text) {
        stationlog::alertShown(text);
        ui::showAlertDialog(app_, text);
    };
    app_.ui.showTranslatedAlert = [this](const QString& shown, const QString& logged) {
        stationlog::alertShown(logged);
        ui::showAlertDialog(app_, shown);
    };
    // isLoaded is checked first, so reading or setting the status never goes through get on a
    // header that is not loaded; the read then gives an empty text.
    app_.ui.statusText = [w]() {
        return w->isLoaded<ui::Form_Header>() ? w->get<ui::Form_Header>().statusText() : QString();
    };
    app_.ui.setStatusText = [w](const QString& text) {
        if (w->isLoaded<ui::Form_Header>()) w->get<ui::Form_Header>().Set_Status_Text(text);
    };
    // Only the header, test panel and rack windows are unloaded; the login window stays.
    app_.ui.closeWindows = [w]() {
        w->unload<ui::Form_Header>();
        w->unload<ui::Form_Test>();
        w->unload<ui::Form_Rack>();
    };
}

// Each link resolves its window through the registry only when called, so a window can be wired
// before the windows it links to exist.
void wireWindows(ui::Windows& windows) {
    ui::Windows* w = &windows;
    windows.onMade = [w](ui::Form& form) {
        if (auto* login = qobject_cast<ui::Form_Login*>(&form)) {
            login->links.testPanel = [w]() -> ui::Form_Test& { return w->get<ui::Form_Test>(); };
            login->links.header = [w]() -> ui::Form_Header& { return w->get<ui::Form_Header>(); };
            login->links.rackWindow = [w]() -> ui::Form_Rack& { return w->get<ui::Form_Rack>(); };
        }
        if (auto* test = qobject_cast<ui::Form_Test*>(&form)) {
            test->links.header = [w]() -> ui::Form_Header& { return w->get<ui::Form_Header>(); };
            test->links.rackWindow = [w]() -> ui::Form_Rack& { return w->get<ui::Form_Rack>(); };
            // Unlike the other links, this one gives null rather than reaching an unloaded rack
            // window.
            test->links.loadedRack = [w]() -> ui::Form_Rack* {
                return w->isLoaded<ui::Form_Rack>() ? &w->get<ui::Form_Rack>() : nullptr;
            };
        }
        if (auto* header = qobject_cast<ui::Form_Header*>(&form))
            header->links.loginWindow = [w]() -> ui::Form_Login& {
                return w->get<ui::Form_Login>();
            };
        auto* rack = qobject_cast<ui::Form_Rack*>(&form);
        if (!rack) return;
        ui::Form_Rack::Links& links = rack->links;
        links.arrangeWindows = [w]() { w->get<ui::Form_Test>().Init(); };
        links.processSample = [w](const Placement& placement, const QString& status) {
            return w->get<ui::Form_Test>().Process_Sample(placement, status);
        };
        links.companions = [w]() {
            return std::vector<QWidget*>{&w->get<ui::Form_Header>(), &w->get<ui::Form_Test>()};
        };
        // 0 when the header has no station label.
        links.stationPointSize = [w]() {
            const ui::Form_Header& header = w->get<ui::Form_Header>();
            return header.lbl_Station ? header.lbl_Station->font().pointSize() : 0;
        };
        links.exitProgram = [w]() { w->get<ui::Form_Login>().App_Exit(); };
    };
}

// Windows go first while the gateway and hooks still work. The waiter is cleared because limsWait_
// dies before gateway_, and the hooks are reset because they capture this and the registry.
StationApp::~StationApp() {
    windows_->unloadAll();
    gateway_->setWaiter(nullptr);
    app_.ui = UiHooks{};
    app_.setGateway(nullptr);
}

// Alerts become log lines before anything is stopped, so an alert raised while stopping opens no
// dialog.
void StationApp::stop() {
    app_.ui.showAlert = [](const QString& text) { stationlog::alertShown(text); };
    app_.ui.showTranslatedAlert = [](const QString&, const QString& logged) {
        stationlog::alertShown(logged);
    };
    limsWait_->stop();
    // One deadline for all that is left: a call now gives the gateway until now plus 3 seconds.
    gateway_->stopBy(std::chrono::steady_clock::now() + std::chrono::seconds(kStopSeconds));
}

// The startup screen is a local, so it is destroyed when start() returns, after the login window
// has been shown over it.
ui::Form_Login& StationApp::start() {
    // The first picture is on the screen before the first statement of start-up, whatever the
    // LIMS does; it goes once the login window covers the screen.
    ui::StartupScreen first;
    first.showNow();
    if (onFirstPicture) onFirstPicture(first);
    // What is wrong with the settings file is said once, before anything reaches the LIMS.
    const QString settingsText = app_.settings.startupAlertText();
    if (!settingsText.isEmpty())
        Show_Alert(app_, app_.settings.startupAlertText(true), settingsText);
    // Start-up's first statement comes once its windows are built: the connection for its
    // reads is opened meanwhile (none when connections are not reused).
    app_.ConnectionString = app_.settings.connectionString;
    // The connection string is copied from the settings before the connection is opened ahead.
    gateway_->openAhead();
    // Building the login window starts the station behind the startup screen.
    ui::Form_Login& login = windows_->get<ui::Form_Login>();
    // A status of ACTIVE means a login already happened during the load, and the window is not
    // brought forward again.
    if (app_.AppStatus != QLatin1String("ACTIVE")) {
        login.showFullScreen();
        login.raise();
        login.activateWindow();
    }
    return login;
}

}  // namespace pcb
