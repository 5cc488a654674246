// The test panel beside the rack window: the batch and standard buttons, and the answers to
// the rack window's hooks. Loading it loads the header and the rack window behind the login.
#pragma once

#include <QCheckBox>

#include "common/ui/controls.h"
#include "common/ui/windows.h"
#include "common/value.h"

namespace pcb::ui {

class Form_Test : public Form {
    Q_OBJECT
public:
    Form_Test(AppState& app, Windows& windows);
    void Form_Load() override;

    // ---- public operations (the rack window's hooks and the dialogs' calls) ----
    bool Process_Sample(std::int16_t Index, const Value& sSampleId, const QString& sStatus);
    bool Add_To_Batch(const Value& sSampleId, std::int16_t Index);
    bool Rack_Refresh(bool bIsStartUp);
    std::int16_t Save_Results();
    Value AllSaved();
    void ReActivate();
    void Hibernate();
    void User_Login();
    void Nav_Start();
    void Nav_End();
    void Quick_Hide();
    void Quick_Show(const Value& Index);
    void Init();
    void Rack_OnClick();

    // ---- controls ----
    Picture* img_Batch = nullptr;
    Picture* img_batch_[2] = {nullptr, nullptr};
    Picture* img_std = nullptr;
    Picture* img_std_pc[2] = {nullptr, nullptr};
    QCheckBox* chk_Debug = nullptr;

private:
    bool Open_Batch_Window(const QString& mode, std::int16_t rackPosition);
    void Load_Active_Batch();
    void Refresh_Batch_Button();
    void Arrange_Windows();
    void Set_Standard_Button(bool active);
    void img_Batch_Click();
    void img_std_Click();
    // Picture and tag of img_Batch together: an open batch, or none.
    void showBatchPicture(bool open);
};

}  // namespace pcb::ui
