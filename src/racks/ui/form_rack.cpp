#include "racks/ui/form_rack.h"

namespace pcb::ui {

// Placeholder until the rack window is built.
Form_Rack::Form_Rack(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Rack"));
    shp_rackPanel = new Shape(this, QStringLiteral("shp_rackPanel"));
    img_save = new Picture(this, QStringLiteral("img_save"));
    img_Priority = new Picture(this, QStringLiteral("img_Priority"));
    img_Exit = new Picture(this, QStringLiteral("img_Exit"));
    lbl_Exit = new Label(this, QStringLiteral("lbl_Exit"));
}
void Form_Rack::Form_Load() {}
void Form_Rack::Form_Unload() {}
void Form_Rack::Resize_Rack(const Value&, const Value&) {}
void Form_Rack::Init_Rack_Position(std::int16_t) {}
void Form_Rack::Rack_Pos_DeActivate(std::int16_t) {}
void Form_Rack::Show_Rack() {}
std::uint32_t Form_Rack::Position_Colour(const Value&, bool, const QString&, const QString&,
                                         const Value&) {
    return 0;
}
void Form_Rack::Reset_Interface() {}
void Form_Rack::Save_bttn_toggle(bool) {}

}  // namespace pcb::ui
