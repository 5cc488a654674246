/*
 * Defines how AppState starts, how it reaches the gateway, and the free routines through which the
 * core reaches the windows' UiHooks. Each routine that calls a hook checks it first, so without
 * windows these routines do nothing.
 */
#include "common/app_state.h"

#include <stdexcept>

namespace pcb {

AppState::AppState() {
    // The batch values start as empty text rather than as null Values.
    BatchPosition = Value(QString());
    ActiveBatchId = Value(QString());
    ActiveBatchName = Value(QString());
    LastActivity = QDateTime::currentDateTime();
}

AppState::~AppState() = default;

Gateway& AppState::db() {
    // Throws instead of returning an invalid reference; callers can test with hasGateway first.
    if (!gateway_) throw std::logic_error("no gateway set");
    return *gateway_;
}

void Init_Palette(AppState& app) {
    // For example, rgb(0, 73, 127) = 0 + 18688 + 8323072 = 8341760.
    app.Palette[0] = rgb(74, 80, 85);
    app.Palette[1] = rgb(0, 73, 127);
    app.Palette[2] = rgb(74, 80, 85);
    app.Palette[3] = rgb(23, 49, 74);
    app.Palette[4] = rgb(87, 99, 110);
    app.Palette[5] = rgb(91, 101, 110);
    app.Palette[6] = rgb(44, 61, 77);
    app.ColourBlack = rgb(0, 0, 0);
    app.ColourAmber = rgb(233, 176, 25);
    app.ColourWhite = rgb(255, 255, 255);
    app.ColourLightBlue = rgb(130, 190, 247);
}

void Show_Alert(AppState& app, const Value& text) {
    // Null and whitespace-only texts give no alert at all.
    if (text.isNull()) return;
    const QString t = text.toText();
    if (t.trimmed().isEmpty()) return;
    if (app.ui.showAlert) app.ui.showAlert(t);
}

void Show_Alert(AppState& app, const QString& shown, const QString& logged) {
    if (shown.trimmed().isEmpty()) return;
    // The translated hook is preferred so that the log keeps the English; without it, only the
    // shown text goes to showAlert.
    if (app.ui.showTranslatedAlert)
        app.ui.showTranslatedAlert(shown, logged);
    else if (app.ui.showAlert)
        app.ui.showAlert(shown);
}

QString Set_Status_Text(AppState& app, const Value& text) {
    // Returns the status shown before the change, so a caller can restore it. The new text is
    // lower-cased, and a null text becomes empty.
    const QString previous = app.ui.statusText ? app.ui.statusText() : QString();
    const QString next = text.isNull() ? QString() : text.toText().toLower();
    if (app.ui.setStatusText) app.ui.setStatusText(next);
    return previous;
}

void Close_Windows(AppState& app) {
    if (app.ui.closeWindows) app.ui.closeWindows();
}

// ActiveBatchId becomes null, while the name and position become empty text.
void Reset_Batch_State(AppState& app) {
    app.ActiveTestGroup.clear();
    app.ActiveBatchId = Value::null();
    app.ActiveBatchName = Value(QString());
    app.BatchPosition = Value(QString());
    app.SampleKind.clear();
    app.CurrentSampleId.clear();
    app.ActiveInstrumentId.clear();
    app.SampleWeight = Value::null();
    app.AllSamplesWeighed = false;
}

}  // namespace pcb
