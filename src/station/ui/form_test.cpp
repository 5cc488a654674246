#include "station/ui/form_test.h"

namespace pcb::ui {

// Placeholder until the test panel is built.
Form_Test::Form_Test(AppState& app, Windows& windows) : Form(app, windows) {
    setObjectName(QStringLiteral("Form_Test"));
    img_Batch = new Picture(this, QStringLiteral("img_Batch"));
    img_std = new Picture(this, QStringLiteral("img_std"));
    chk_Debug = new QCheckBox(QStringLiteral("Debug?"), this);
    chk_Debug->setObjectName(QStringLiteral("chk_Debug"));
}
void Form_Test::Form_Load() {}
bool Form_Test::Process_Sample(std::int16_t, const Value&, const QString&) { return false; }
bool Form_Test::Add_To_Batch(const Value&, std::int16_t) { return false; }
bool Form_Test::Rack_Refresh(bool) { return true; }
std::int16_t Form_Test::Save_Results() { return 0; }
Value Form_Test::AllSaved() { return Value(false); }
void Form_Test::ReActivate() {}
void Form_Test::Hibernate() {}
void Form_Test::User_Login() {}
void Form_Test::Nav_Start() {}
void Form_Test::Nav_End() {}
void Form_Test::Quick_Hide() {}
void Form_Test::Quick_Show(const Value&) {}
void Form_Test::Init() {}
void Form_Test::Rack_OnClick() {}

}  // namespace pcb::ui
