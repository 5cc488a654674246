// The main working window: the rack's 20 positions in 5 rows of 4, coloured by state,
// priority and run, with navigation, priority filters, save and exit.
#pragma once

#include <QComboBox>
#include <array>
#include <functional>
#include <vector>

#include "batches/placement.h"
#include "common/ui/controls.h"
#include "common/ui/windows.h"
#include "common/value.h"

namespace pcb::ui {

class Form_Rack : public Form {
    Q_OBJECT
public:
    Form_Rack(AppState& app, Windows& windows);

    // What this window asks of the station's other windows, given by the program before the
    // window loads. Each is called only where the window needs it.
    struct Links {
        // The test panel (loaded when it is not) sets out itself, the header and this window.
        std::function<void()> arrangeWindows;
        // Hands a touched sample (or the standard) to the test panel; what became of it.
        std::function<PlacementOutcome(const Placement&, const QString& status)> processSample;
        // The header and the test panel, which stand beside this window for its whole life.
        std::function<std::vector<QWidget*>()> companions;
        // The point size of the header's station name (0 or less when it has none).
        std::function<int()> stationPointSize;
        // Leaves the program as the login window's exit does.
        std::function<void()> exitProgram;
    } links;

    void Form_Load() override;
    void Form_Unload() override;

    // ---- public operations ----
    void Resize_Rack(const Value& iOffsetX, const Value& iOffsetY);
    void Init_Rack_Position(std::int16_t Index);
    void Rack_Pos_DeActivate(std::int16_t Index);
    void Show_Rack();
    std::uint32_t Position_Colour(const Value& position, bool fill, const QString& status,
                                  const QString& priority, const Value& runNumber);
    void Reset_Interface();
    void Save_bttn_toggle(bool on);

    // Navigation, search and the priority filters.
    void bttn_Nav_Click(int Index);
    void Get_Racks(int Index, const QString& sRackName);
    // After a login or an unlock: unless the rack on screen is held for the technician now
    // logged in, it is acquired for them (at start-up nobody was logged in, and the LIMS refuses
    // a rack to nobody); held for another technician (an unlock by someone else), it is
    // released under that technician's number first. The LIMS's answer goes to the rack status.
    void Hold_Rack_For_Technician();
    bool holdsRack() const;
    void Filter_By_Priority(const QString& priority);
    void img_Priority_Click();
    void Refresh_Priority();
    Picture* Priority_Image(const QString& priority);
    void Priority_Image_State(const QString& priority, bool on);
    void Select_Sample_By_Wo(const QString& workOrder);

    // Working a position.
    void lbl_sample_Click(int Index);
    void RUN_sample(int Index);
    void Rack_Pos_Activate(std::int16_t Index);
    bool Requires_saving();
    void img_save_Click();
    std::int16_t Get_Next_Rack_Position(std::int16_t LastPos);
    void lbl_status_update();

    // Leaving.
    void img_Exit_Click();
    void lbl_Exit_Click();

    std::int16_t rack_width = 0;   // twips
    std::int16_t rack_height = 0;  // twips

    static constexpr int kPositions = 20;

    // ---- controls other windows reach ----
    Shape* shp_rackPanel = nullptr;
    Picture* img_save = nullptr;
    Picture* img_Priority = nullptr;
    Picture* img_Exit = nullptr;
    Label* lbl_Exit = nullptr;

    // ---- the rest of the window ----
    std::array<Shape*, 1> shp_holder{};
    std::array<Shape*, kPositions> shp_sample{};
    std::array<Label*, kPositions> lbl_sample{};
    std::array<Label*, kPositions> lbl_Info{};
    std::array<Label*, kPositions> lbl_Result{};
    std::array<Picture*, kPositions> img_sample_status_screen{};
    std::array<Picture*, kPositions> img_sample_status_water{};
    std::array<Picture*, kPositions> img_sample_status_picture{};
    Label* lbl_rackDesc = nullptr;
    Label* lbl_RackDate = nullptr;
    Label* lbl_RackStatus = nullptr;
    Picture* img_ptr = nullptr;
    std::array<Picture*, 3> bttn_Nav{};
    Picture* img_retest = nullptr;
    Picture* img_rush = nullptr;
    Picture* img_urgent = nullptr;
    Picture* img_critical = nullptr;
    Picture* img_retest_on = nullptr;
    Picture* img_retest_idle = nullptr;
    Picture* img_rush_on = nullptr;
    Picture* img_rush_idle = nullptr;
    Picture* img_urgent_on = nullptr;
    Picture* img_urgent_idle = nullptr;
    Picture* img_critical_on = nullptr;
    Picture* img_critical_idle = nullptr;
    Picture* img_save_on = nullptr;
    Picture* img_save_idle = nullptr;
    Shape* shp_ActiveWO = nullptr;
    Label* lbl_ActiveWo = nullptr;
    QComboBox* cbo_TestGroups = nullptr;

    // The save question in the yes/no dialog, owned by this window: answers 6 (Yes), 7 (No) or
    // anything else (cancel).
    std::function<int(const QString&)> askYesNo;

    // The priority image that is switched on (img_Priority when none is).
    Picture* currentPriorityImage() const { return currentPriority_; }

private:
    void placeExit();
    QString workOrderOf(int index) const;
    void fitRackDesc();

    Picture* currentPriority_ = nullptr;
    std::array<int, 4> filterSlots_{};  // left edges of the four filter images, twips
    bool positionsPlaced_ = false;
    int rackDescPoints_ = 14;  // the description's font as designed (the station's less 2)
    std::uint32_t SavedPositionColour = 0;
};

}  // namespace pcb::ui
