// The test panel beside the rack window: the batch and standard buttons, and the answers to
// the rack window's hooks. Loading it loads the header and the rack window behind the login.
#pragma once

#include <QCheckBox>
#include <functional>

#include "batches/placement.h"
#include "common/ui/controls.h"
#include "common/ui/windows.h"
#include "common/value.h"

namespace pcb::ui {

class Form_Header;
class Form_Rack;

class Form_Test : public Form {
    Q_OBJECT
public:
    Form_Test(AppState& app, Windows& windows);

    // The windows this panel sets out and tells, given by the program before it loads.
    struct Links {
        std::function<Form_Header&()> header;
        std::function<Form_Rack&()> rackWindow;  // loaded when it is not
        // null when the rack window is not loaded (or the panel stands alone)
        std::function<Form_Rack*()> loadedRack;
    } links;
    void Form_Load() override;

    // ---- public operations (what the rack window and the dialogs call) ----
    // Places the sample sSampleId of rack position Index (-1 and "STANDARD" for the standard);
    // true when it went onto the batch. A "DONE" position opens nothing.
    bool Process_Sample(std::int16_t Index, const Value& sSampleId, const QString& sStatus);
    PlacementOutcome Process_Sample(const Placement& placement, const QString& sStatus);
    PlacementOutcome Add_To_Batch(const Placement& placement);
    // Sets out the panel, the header and the rack window beside one another.
    void Init();

    // ---- controls ----
    Picture* img_Batch = nullptr;
    Picture* img_batch_[2] = {nullptr, nullptr};
    Picture* img_std = nullptr;
    Picture* img_std_pc[2] = {nullptr, nullptr};
    QCheckBox* chk_Debug = nullptr;
    // The way to the counter's results: enabled while a technician is logged in.
    Picture* img_Results = nullptr;
    void img_Results_Click();
    // Shows the Results control enabled when a technician is logged in.
    void Refresh_Results_Button();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The batch window for the placement in a mode ("DEFAULT" to place, "EDIT" to change the
    // batch); what became of the placement.
    PlacementOutcome Open_Batch_Window(Placement placement, const QString& mode);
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
