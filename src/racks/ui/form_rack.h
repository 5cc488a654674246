// The main working window: the rack's 20 positions in 5 rows of 4, coloured by state,
// priority and run, with navigation, priority filters, save and exit.
#pragma once

#include <QComboBox>
#include <array>

#include "common/ui/controls.h"
#include "common/ui/windows.h"
#include "common/value.h"

namespace pcb::ui {

class Form_Rack : public Form {
    Q_OBJECT
public:
    Form_Rack(AppState& app, Windows& windows);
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

    std::int16_t rack_width = 0;   // twips
    std::int16_t rack_height = 0;  // twips

    // ---- controls other windows reach ----
    Shape* shp_rackPanel = nullptr;
    Picture* img_save = nullptr;
    Picture* img_Priority = nullptr;
    Picture* img_Exit = nullptr;
    Label* lbl_Exit = nullptr;
};

}  // namespace pcb::ui
