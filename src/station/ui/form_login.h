// The start-up window and lock screen: black over the whole screen, the station's picture,
// "Login" and "Exit". Loading it starts the station (see Form_Load).
#pragma once

#include <QPushButton>
#include <QTimer>
#include <functional>

#include "common/ui/controls.h"
#include "common/ui/windows.h"

namespace pcb::ui {

class Form_Header;
class Form_Rack;
class Form_Test;

class Form_Login : public Form {
    Q_OBJECT
public:
    Form_Login(AppState& app, Windows& windows);

    // The windows the login shows, hides and tells, given by the program before it loads;
    // each is loaded when it is not.
    struct Links {
        std::function<Form_Test&()> testPanel;
        std::function<Form_Header&()> header;
        std::function<Form_Rack&()> rackWindow;
    } links;
    void Form_Load() override;
    void Form_Unload() override;

    void cmd_Login_Click();
    void cmd_Exit_Click();
    void App_Exit();
    void showSplash();
    void Hibernate();
    void Timer1_Timer();

    Picture* img_Login_ = nullptr;
    QPushButton* cmd_Login = nullptr;
    QPushButton* cmd_Exit = nullptr;
    QTimer* Timer1 = nullptr;
    std::int16_t intInput = 0;

    // Seconds without activity after which the idle check locks the station (300 as
    // designed; the setting idle_lock_seconds, when not 0, sets it and enables Timer1).
    int idleLockSeconds = 300;
    // Ends the program once the windows are unloaded (the application's exit by default).
    std::function<void()> endProgram;

    // The login's alerts in English (the station log keeps them so); shown translated.
    static constexpr const char* kInvalidLogin =
        QT_TRANSLATE_NOOP("pcb::ui::Form_Login", "Invalid login provided, please try again.");
    static constexpr const char* kLoginUnchecked = QT_TRANSLATE_NOOP(
        "pcb::ui::Form_Login",
        "The LIMS could not check the password. Try again when the LIMS answers.");

private:
    void coverScreen();
    void showWorkingWindows();
};

}  // namespace pcb::ui
