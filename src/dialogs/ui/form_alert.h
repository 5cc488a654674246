// The message dialog: a framed picture with the message and one OK touch area. While it is
// open the station counts as busy ("IDLE"); closing it leaves "ACTIVE".
#pragma once

#include <QDialog>

#include "common/ui/controls.h"

namespace pcb {
class AppState;
}

namespace pcb::ui {

class Form_Alert : public QDialog {
    Q_OBJECT
public:
    explicit Form_Alert(AppState& app, QWidget* owner = nullptr);

    QString Message;  // in: the text to show (set before the show)

    void lbl_ok_Click();

    Picture* img_Frame = nullptr;
    Label* lbl_Message = nullptr;
    Label* lbl_ok = nullptr;

    void done(int result) override;  // the unload step runs once

protected:
    void showEvent(QShowEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    AppState& app_;
    bool loaded_ = false;
    bool unloaded_ = false;
};

// Opens the alert with the text, modally, without an owner (the common alert routine's window).
void showAlertDialog(AppState& app, const QString& text);

// Centres a dialog on its screen.
void centreOnScreen(QWidget* w);

}  // namespace pcb::ui
