// The yes/no question: a framed picture with the question, Yes, No and an exit mark. It puts
// back, when it closes, the station status it found and counts as the technician's activity.
#pragma once

#include <QDialog>
#include <cstdint>

#include "common/ui/controls.h"

namespace pcb {
class AppState;
}

namespace pcb::ui {

class Form_AlertYesNo : public QDialog {
    Q_OBJECT
public:
    explicit Form_AlertYesNo(AppState& app, QWidget* owner = nullptr);

    static constexpr std::int16_t kYes = 6, kNo = 7, kExit = 2;

    // ---- in- and out-values ----
    std::int16_t intInput = 0;   // out: 6 Yes, 7 No, 2 exit; unchanged until an answer
    QString Message;             // in: the question
    std::int16_t Align = 0;      // in: 0 left, 1 right, 2 centred
    std::int16_t iFontSize = 0;  // in: points; 0 means 14
    QString initStatus;          // the status found at load, put back at unload

    void lbl_Yes_Click();
    void lbl_No_Click();
    void lbl_Exit_Click();

    Picture* img_Frame = nullptr;
    Label* lbl_Message = nullptr;
    Label* lbl_Yes = nullptr;
    Label* lbl_No = nullptr;
    Label* lbl_Exit = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void Fit_Message();
    void answer(std::int16_t code);
    AppState& app_;
    bool loaded_ = false;
    bool unloaded_ = false;
};

}  // namespace pcb::ui
