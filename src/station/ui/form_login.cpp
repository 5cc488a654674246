#include "station/ui/form_login.h"

namespace pcb::ui {

// Placeholder until the login window is built.
Form_Login::Form_Login(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Login"));
    img_Login_ = new Picture(this, QStringLiteral("img_Login_"));
    cmd_Login = new QPushButton(QStringLiteral("Login"), this);
    cmd_Exit = new QPushButton(QStringLiteral("Exit"), this);
    Timer1 = new QTimer(this);
}
void Form_Login::Form_Load() {}
void Form_Login::Form_Unload() {}
void Form_Login::cmd_Login_Click() {}
void Form_Login::cmd_Exit_Click() {}
void Form_Login::App_Exit() { cmd_Exit_Click(); }
void Form_Login::showSplash() { Hibernate(); }
void Form_Login::Hibernate() {}
void Form_Login::Timer1_Timer() {}

}  // namespace pcb::ui
