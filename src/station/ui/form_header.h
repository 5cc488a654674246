// The strip across the top: station text, the technician's name, the status line, the login
// picture (locks the station) and the ISO picture (opens the work instruction).
#pragma once

#include <functional>

#include "common/ui/controls.h"
#include "common/ui/windows.h"

namespace pcb::ui {

class Form_Login;

class Form_Header : public Form {
    Q_OBJECT
public:
    Form_Header(AppState& app, Windows& windows);

    // The login window, which locks the station; given by the program before this loads.
    struct Links {
        std::function<Form_Login&()> loginWindow;
    } links;
    void Form_Load() override;

    void Resize_Panel(std::int16_t iWidth);
    void img_Login_Click();
    void lbl_UserDesc_Click();
    void img_iso_Click();
    void showUser();
    void showStation();
    // The status line (the common routine Set_Status_Text writes it through the app's hooks).
    QString statusText() const;
    void Set_Status_Text(const QString& text);

    Shape* shp_mainPanel = nullptr;
    Picture* img_Login = nullptr;
    Label* lbl_Station = nullptr;
    Label* lbl_UserDesc = nullptr;
    Label* lbl_Status = nullptr;
    Picture* img_iso = nullptr;
    Picture* img_logo = nullptr;

private:
    void fitStationLabel();
    void fitUserLabel();
};

}  // namespace pcb::ui
