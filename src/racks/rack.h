// The rack being worked and its tube positions: the in-memory copy of one LIMS rack, who holds
// it, and one record per tube position; also the laboratory's software settings. One Rack
// lives for the whole run (AppState::currentRack()).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/said.h"
#include "common/value.h"
#include "data/gateway.h"
#include "results/prtcount.h"

namespace pcb {
class AppState;

// One tube position.
class RackPositions {
public:
    Value KV40C_Fluid;     // KV40_FLUID as text; "" when the LIMS gave none
    Value KV40C_Actual;    // KV40_ACTUAL as returned; "" when the LIMS gave none
    QString TargetWeight;  // shown in the position's information line
    bool isSaved = false;  // draw with Init_Status instead of Status
    QString Init_Status;   // the status the position was loaded with
    bool doPicture = false;
    QString Component_Code;
    QString Lab_Id;                 // "0" for an empty position
    std::unique_ptr<PrtCount> Rec;  // the position's result record
    QString Priority;               // NORMAL, RUSH, URGENT, CRITICAL or ""
    QString Kit_Type;
    std::int16_t Run_No = 0;  // 1 first run, > 1 retest, 0 empty
    QString Status;           // READY, DONE, "" (empty) or another text
    QString Sample_Desc;      // the work-order (lab) number
    QString Sample_ID;
    bool Active = false;  // Status is not ""
    QString Type_;
    std::int16_t Column = 0;
    std::int16_t Row = 0;
    std::int16_t Y = 0;    // The Y co-ordinate of the position in the rack
    std::int16_t X = 0;    // The X co-ordinate of the position in the rack
    std::int16_t Pos = 0;  // The position in the rack (0-based)
};

// The positions of a rack, indexed from 1: element k describes physical position k - 1.
// Elements are stable in memory while they are in the collection.
class RackPosList {
public:
    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool has(int k) const { return k >= 1 && k <= count(); }
    RackPositions& operator()(int k) { return *items_.at(static_cast<std::size_t>(k - 1)); }
    const RackPositions& operator()(int k) const {
        return *items_.at(static_cast<std::size_t>(k - 1));
    }
    RackPositions* find(int k) {
        return has(k) ? items_[static_cast<std::size_t>(k - 1)].get() : nullptr;
    }
    RackPositions& append() { return *items_.emplace_back(std::make_unique<RackPositions>()); }
    void clear() { items_.clear(); }
    void reserve(std::size_t n) { items_.reserve(n); }

private:
    std::vector<std::unique_ptr<RackPositions>> items_;
};

// One software setting.
class Settings {
public:
    pcb::Value FormObj;
    QString Type_;
    QString Description;
    pcb::Value Value;  // the setting's value ("" when null)
    QString Setting;   // the setting's name, its key
};

// The settings keyed by name, in the order they were read.
class SettingsList {
public:
    int count() const { return static_cast<int>(items_.size()); }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    const pcb::Settings* find(const QString& key) const;
    const pcb::Settings* operator()(const QString& key) const { return find(key); }
    // Adds a record under its Setting; false (and nothing added) when the key is taken.
    bool add(const pcb::Settings& s);
    const pcb::Settings& at(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    void clear() { items_.clear(); }

private:
    std::vector<pcb::Settings> items_;
};

class Rack {
public:
    explicit Rack(AppState& app);

    // ---- properties ----
    RackPositions* curr_Position = nullptr;  // non-owning, set only during a hand-off
    QString Curr_Station;
    Value Curr_User;
    QString Rack_Status;
    Value Emp_Num;
    QString Lab_Code;
    QDateTime Rack_Date;
    QString Rack_Desc;  // "" = no rack loaded
    QString Rack_id;    // LIMS rack identifier (numeric text); "" when none
    // The employee number the LIMS last granted this rack to (a "GET"), kept until the rack is
    // released or another rack is loaded; empty while this station does not hold the rack. The
    // release goes under this number, whoever is logged in by then.
    std::optional<std::int16_t> Acquired_By;
    QString softWare_Name;
    Value softWare_id;
    RackPosList Pos;        // Pos(k), k from 1
    SettingsList Settings;  // keyed by setting name

    // ---- operations ----
    // Acquires ("GET") the rack for the logged-in employee at this station, or releases ("PUT")
    // it: under Acquired_By while the station holds it, else under the logged-in employee.
    bool Rack_Status_Update(const Value& sAction);
    bool isRackLoggedOut(bool bForceLogout);
    void Initialize_pos();
    void Pos_Release();
    ResultSet Get_Rack_Priority(const QString& sLabCode, const QString& sTestGroup);
    ResultSet Get_Samples(const QString& sTestGroup, const QString& sPriority);
    ResultSet Rack_Outstanding_Tests(bool isWeighed);
    QString Sample_Found(const Value& Lab_Number, const Value& Test_Group);
    // Appends one record: from the current row of rRS, or an empty one when rRS is null.
    // Returns false (and appends nothing) when the row cannot be read; *why then says why.
    bool Rack_Set(const ResultSet* rRS, std::int16_t vPosition, Said* why = nullptr);
    void Rack_Load(const QString& sId, const QString& sTestGroup);
    void Get_SoftwareId();
    ResultSet Rack_GetSettings();
    void Load_settings();

    // Setting names skipped by the last Load_settings because an earlier row (of another
    // software identifier) already holds the name.
    QStringList skippedSettings;

private:
    AppState& app_;
};

// Statement texts, exactly as the LIMS receives them. Builders that take an unquoted number
// return nullopt when it is not a number: the caller then sends nothing.
namespace racksql {
QString outstandingRackTests(const QString& rackDesc, const QString& testGroup,
                             const QString& station);
std::optional<QString> rackAcquisition(const QString& rackId, const Value& empNum,
                                       const QString& station, const QString& action);
QString rackSample(const QString& labNumber, const QString& labCode, const QString& testGroup);
QString outstandingRacks(const QString& labCode, const QString& testGroup, const QString& priority,
                         const QString& station);
QString rackPriority(const QString& labCode, const QString& testGroup, const QString& station);
QString testGroupCount(const QString& labCode, bool isWeighed);
QString softwareSettings();
}  // namespace racksql

}  // namespace pcb
