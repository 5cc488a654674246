// The on-screen keyboard: a keypad picture with transparent touch areas over its keys and a
// large input box. The caller sets the prompt (and a mask character for passwords), shows it
// modally, then reads CancelPressed, isEntered and UserInput before it destroys the window.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <array>

#include "common/ui/controls.h"
#include "dialogs/keymap.h"

namespace pcb::ui {

class Form_KeyInput : public QDialog {
    Q_OBJECT
public:
    explicit Form_KeyInput(QWidget* owner = nullptr);

    // ---- out-values ----
    bool isEntered = false;
    QString UserInput;
    bool CancelPressed = false;

    // The mask character of txt_Input (the design's PasswordChar); a null char shows the text.
    void setPasswordChar(QChar mask);
    QChar passwordChar() const { return passwordChar_; }

    void lbl_Key_Click(int index);

    Picture* img_KeyPad = nullptr;
    QLineEdit* txt_Input = nullptr;
    Label* lbl_Desc = nullptr;
    Label* lbl_CAPS = nullptr;
    std::array<Label*, keys::kKeyCount> lbl_Key{};

    void reject() override;  // Escape or a close: as CANCEL

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void Run_Key_Command(const QString& command);
    void Close_Input(bool entered);
    QChar passwordChar_;
};

}  // namespace pcb::ui
