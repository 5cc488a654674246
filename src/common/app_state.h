// Everything the windows share: the globals of the station with their initial values, the
// palette, the settings, the gateway and the way to the records. One AppState is owned by the
// program (and by each test) and handed to every window by reference. The records themselves
// (employee, rack, batch) are made and owned by app/records.cpp, the one place that knows
// every record's type: this folder names them and includes none of them.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/said.h"
#include "common/settings.h"
#include "common/value.h"

class QKeyEvent;

namespace pcb {

class Gateway;
class Employee;
class Rack;
class Batch;
struct StationRecords;

// What the core needs from the windows, set by the UI when it starts. Each may be empty (in
// tests without windows); callers then do nothing.
struct UiHooks {
    std::function<void(const QString&)> showAlert;  // modal alert with one OK
    // The same alert for a text in the station's language: the technician reads `shown`, the
    // station log keeps `logged` (its English source). Empty: showAlert shows `shown`.
    std::function<void(const QString& shown, const QString& logged)> showTranslatedAlert;
    std::function<QString()> statusText;  // header's status line
    std::function<void(const QString&)> setStatusText;
    std::function<void()> closeWindows;  // header, test panel, rack window
    // A key typed while the LIMS is waited for, which the wait takes from every window: true
    // when a window holds it to read once the wait is over (a barcode scanner's keys during
    // a tray check), false when nobody does and it is swallowed.
    std::function<bool(const QKeyEvent&)> holdKey;
};

class AppState {
public:
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // ---- globals ----
    QString ConnectionString;  // "" at start
    QString ActiveTestGroup;   // "PrtCount" while the rack window lives
    QString AppStatus;         // "IDLE", "LOGIN", "ACTIVE", "HIBERNATE"
    QDateTime LastActivity;
    bool DebugMode = false;
    QString ImagesFolder;
    // Colours as red + 256 * green + 65536 * blue (see rgb()); the windows turn them into
    // their toolkit's colour.
    std::array<std::uint32_t, 7> Palette{};
    std::uint32_t ColourBlack = 0, ColourAmber = 0, ColourWhite = 0, ColourLightBlue = 0;
    // The record of the last placement (BatchWindowMode, BatchPosition, BatchUpdated,
    // SampleKind, CurrentSampleId): the placement itself travels as a value down the road;
    // only the batch button, which starts none, reads the lab number last in hand.
    QString BatchWindowMode;  // "DEFAULT", "EDIT" or ""
    Value ActiveBatchId;      // "" when none, null after a reset
    Value ActiveBatchName;
    Value BatchPosition;
    bool BatchUpdated = false;
    QString SampleKind;  // "SAMPLE" or "STANDARD"
    QString CurrentSampleId;
    QString ActiveInstrumentId;  // "PC002" while the batch window is loaded
    Value SampleWeight;
    bool AllSamplesWeighed = false;
    std::int16_t SelectedPosition = -1;
    QString EditedLabNumber;
    bool ResultsSaved = false;
    QString PriorityFilter;
    bool RacksFound = false;
    std::int16_t TestPanelLeft = 0;

    StationSettings settings;
    UiHooks ui;

    // ---- services ----
    void setGateway(Gateway* gateway) { gateway_ = gateway; }
    Gateway& db();  // the gateway (must be set)
    bool hasGateway() const { return gateway_ != nullptr; }

    // ---- records, created on first use and kept for the whole run (app/records.cpp) ----
    Employee& currentEmployee();
    Rack& currentRack();
    Batch& currentBatch();

private:
    StationRecords& records();

    Gateway* gateway_ = nullptr;
    // Made by app/records.cpp on first use; shared_ptr for its deleter, which is made there
    // too, so that this folder never needs the records' types. Nobody else holds it.
    std::shared_ptr<StationRecords> records_;
};

// ---- common routines ----
void Init_Palette(AppState& app);
void Show_Alert(AppState& app, const Value& text);
inline void Show_Alert(AppState& app, const QString& text) {
    Show_Alert(app, Value(text));
}
// An alert whose text was translated: shown in the station's language, logged in English.
void Show_Alert(AppState& app, const QString& shown, const QString& logged);
inline void Show_Alert(AppState& app, const Said& text) {
    Show_Alert(app, text.shown(), text.english());
}
QString Set_Status_Text(AppState& app, const Value& text);
void Close_Windows(AppState& app);
void Reset_Batch_State(AppState& app);
constexpr std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r + 256 * g + 65536 * b);
}
constexpr int red(std::uint32_t c) {
    return static_cast<int>(c & 0xff);
}
constexpr int green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xff);
}
constexpr int blue(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xff);
}

}  // namespace pcb
