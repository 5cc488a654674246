#include "station/ui/form_header.h"

namespace pcb::ui {

// Placeholder until the header panel is built.
Form_Header::Form_Header(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Header"));
    shp_mainPanel = new Shape(this, QStringLiteral("shp_mainPanel"));
    img_Login = new Picture(this, QStringLiteral("img_Login"));
    lbl_Station = new Label(this, QStringLiteral("lbl_Station"));
    lbl_UserDesc = new Label(this, QStringLiteral("lbl_UserDesc"));
    lbl_Status = new Label(this, QStringLiteral("lbl_Status"));
    img_iso = new Picture(this, QStringLiteral("img_iso"));
    img_logo = new Picture(this, QStringLiteral("img_logo"));
}
void Form_Header::Form_Load() {}
void Form_Header::Resize_Panel(std::int16_t) {}
void Form_Header::img_Login_Click() {}
void Form_Header::lbl_UserDesc_Click() { img_Login_Click(); }
void Form_Header::img_iso_Click() {}
void Form_Header::showUser() {}
void Form_Header::showStation() {}

}  // namespace pcb::ui
