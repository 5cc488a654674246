/*
 * Builds the stored-procedure and query text that the rack screens send to the LIMS database, and
 * keeps the state of one rack and its positions. Rack_Load runs the outstanding-tests statement,
 * reads the rack header from the first row and turns each row into a position through Rack_Set. It
 * fills gaps with empty positions and pads the rack to at least 20 positions. Rack_Status_Update
 * acquires (GET) or releases (PUT) the rack and keeps in Acquired_By the employee number the hold
 * was granted to; Rack_Load clears that hold when a different rack id is loaded. The other methods
 * run one statement each and either return the open result set or fill the settings list, which
 * keeps the first record for each setting name.
 */
#include "racks/rack.h"

#include <QCoreApplication>

#include "common/app_state.h"
#include "data/sql_text.h"
#include "station/employee_fields.h"

namespace pcb {

namespace {
const QString kKestra = QStringLiteral("KESTRA");

// These two stations get weight filters in outstandingRackTests and outstandingRacks. rackPriority
// checks for SCALE alone.
bool isWeightStation(const QString& station) {
    return station == QLatin1String("SCALE") || station == QLatin1String("PARTICLE COUNT BATCH");
}
// A NULL value and an empty one are both treated as missing.
bool missing(const Value& v) {
    return v.isNull() || v.isEmpty();
}
// Why a row cannot be read, for the technician: the column's name stays as the LIMS has it.
Said notANumber(const QString& column) {
    return Said(QT_TRANSLATE_NOOP("Rack", "%1 is not a number"), "Rack").arg(column);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Statements

namespace racksql {

QString outstandingRackTests(const QString& rackDesc, const QString& testGroup,
                             const QString& station) {
    // Text values pass through sqlText before being placed between quotes. The test group is
    // trimmed first, the rack description is not.
    QString s = QStringLiteral("exec labrack.dbo.outstanding_rackTests ") +
                QStringLiteral("@rack_desc = '") + sqlText(rackDesc) + QStringLiteral("', ") +
                QStringLiteral("@test_group = '") + sqlText(conv::trim(testGroup)) +
                QStringLiteral("'");
    if (isWeightStation(station)) s += QStringLiteral(", @weight_required = 1, @showWeighed = 0 ");
    return s;
}

std::optional<QString> rackAcquisition(const QString& rackId, const Value& empNum,
                                       const QString& station, const QString& action) {
    // Both numbers pass through sqlNumber. If either is not a number, no statement is built and
    // the caller sends nothing. action is placed unescaped, and Rack_Status_Update passes only GET
    // or PUT.
    const auto id = sqlNumber(Value(rackId));
    const auto emp = sqlNumber(empNum);
    if (!id || !emp) return std::nullopt;
    return QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = ") + *id +
           QStringLiteral(", ") + QStringLiteral("@emp_num = ") + *emp + QStringLiteral(", ") +
           QStringLiteral("@station = '") + sqlText(conv::trim(station)) + QStringLiteral("', ") +
           QStringLiteral("@action = '") + action + QStringLiteral("'");
}

// Apart from the lab number, lab code and test group, every parameter is fixed: lab_id null,
// status READY, and the weight flags 0.
QString rackSample(const QString& labNumber, const QString& labCode, const QString& testGroup) {
    return QStringLiteral("exec labrack.dbo.Get_RackSample  ") + QStringLiteral("@lab_number = '") +
           sqlText(conv::trim(labNumber)) + QStringLiteral("', ") +
           QStringLiteral("@lab_code = '") + sqlText(conv::trim(labCode)) + QStringLiteral("', ") +
           QStringLiteral("@lab_id = null, ") + QStringLiteral("@test_group = '") +
           sqlText(conv::trim(testGroup)) + QStringLiteral("', ") +
           QStringLiteral("@weight_required = 0, ") + QStringLiteral("@showWeighed = 0, ") +
           QStringLiteral("@status = 'READY', ") + QStringLiteral("@test = 'n' ");
}

QString outstandingRacks(const QString& labCode, const QString& testGroup, const QString& priority,
                         const QString& station) {
    QString s = QStringLiteral("labrack.dbo.outstanding_racks ") +
                QStringLiteral(" @lab_code = '") + sqlText(conv::trim(labCode)) +
                QStringLiteral("' ");
    // The test group is optional and, unlike the lab code, is not trimmed. An empty priority is
    // sent as null.
    if (!testGroup.isEmpty())
        s += QStringLiteral(", @test_group = '") + sqlText(testGroup) + QStringLiteral("' ");
    if (priority.isEmpty())
        s += QStringLiteral(", @priority = null");
    else
        s +=
            QStringLiteral(", @priority = '") + sqlText(conv::trim(priority)) + QStringLiteral("'");
    // A station gets at most one of these filter sets. Any other station adds none.
    if (isWeightStation(station))
        s += QStringLiteral(", @weight_required = 1, @isWeighed = 0 ");
    else if (station == QLatin1String("SPAT"))
        s += QStringLiteral(", @spat = -1, @visual = null ");
    else if (station == QLatin1String("VISUAL"))
        s += QStringLiteral(", @spat = null, @visual = -1 ");
    return s;
}

QString rackPriority(const QString& labCode, const QString& testGroup, const QString& station) {
    // Arguments are positional. For a non-SCALE station with group A the text ends "'A' , 0, 0,
    // 0". SCALE inserts "1, 0" before the last 0, so it sends two more arguments.
    QString s = QStringLiteral("labrack.dbo.get_rack_priority ") + QStringLiteral("'") +
                sqlText(conv::trim(labCode)) + QStringLiteral("' ");
    if (testGroup.isEmpty())
        s += QStringLiteral(", null");
    else
        s += QStringLiteral(", '") + sqlText(testGroup) + QStringLiteral("' ");
    s += QStringLiteral(", 0") + QStringLiteral(", 0");
    if (station == QLatin1String("SCALE")) s += QStringLiteral(", 1, 0 ");
    s += QStringLiteral(", 0");
    return s;
}

QString testGroupCount(const QString& labCode, bool isWeighed) {
    // The table function gets a null second argument, and isWeighed narrows the rows to weighed
    // groups only.
    QString s = QStringLiteral("select * from labrack.dbo.TBL_TestGroup_Count('") +
                sqlText(conv::trim(labCode)) + QStringLiteral("',null) ");
    if (isWeighed) s += QStringLiteral("where isWeighed = 1 ");
    return s;
}

QString softwareSettings() {
    // Rows are ordered by software_id and then Setting, so Load_settings meets a name under the
    // lowest software_id first and keeps that record.
    return QStringLiteral("SELECT * ") +
           QStringLiteral("FROM   labrack.dbo.Lab_Software_Settings (nolock) ") +
           QStringLiteral("ORDER ") + QStringLiteral("BY     software_id, ") +
           QStringLiteral("Setting");
}

}  // namespace racksql

// ---------------------------------------------------------------------------------------------
// Settings

const Settings* SettingsList::find(const QString& key) const {
    // This is a linear search that returns the first match, or nullptr when the key is absent.
    for (const Settings& s : items_)
        if (s.Setting == key) return &s;
    return nullptr;
}

bool SettingsList::add(const Settings& s) {
    // A second record with a known Setting name is refused and reported with false.
    if (contains(s.Setting)) return false;
    items_.push_back(s);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rack

Rack::Rack(AppState& app) : app_(app) {
    // Lab_Code starts as kKestra. The connection string is replaced only when the settings file
    // supplies a non-empty one.
    Lab_Code = kKestra;
    // The connection string comes from the station's settings file.
    if (!app_.settings.connectionString.isEmpty())
        app_.ConnectionString = app_.settings.connectionString;
    Curr_User = Value(QString());
    Initialize_pos();
}

bool Rack::isRackLoggedOut(bool) {
    return true;
}

void Rack::Initialize_pos() {
    // This forgets the rack id, the hold, the description and every position, so the object looks
    // as if no rack were loaded.
    Rack_id.clear();
    Acquired_By.reset();
    Rack_Desc.clear();
    Pos_Release();
}

void Rack::Pos_Release() {
    // The current-position pointer is cleared together with the positions it could refer to.
    curr_Position = nullptr;
    Pos.clear();
}

// With a null rRS, it appends an empty position: empty status (so inactive), run 0, lab id "0",
// and isEmpty set. With a row, it returns false and fills why when the row cannot be read, and
// then appends nothing.
bool Rack::Rack_Set(const ResultSet* rRS, std::int16_t vPosition, Said* why) {
    QString targetWeight, status, priority, workOrder, labCode, component;
    QString labId = QStringLiteral("0");
    Value kvActual = Value(QString()), kvFluid = Value(QString());
    std::int16_t runNo = 0;
    bool picture = false;
    const bool empty = rRS == nullptr;

    if (!empty) {
        const ResultSet& rs = *rRS;
        auto fail = [&](const Said& text) {
            if (why) *why = text;
            return false;
        };
        // Columns read unconditionally: a NULL (or a missing column) makes the row unreadable.
        static const char* const required[] = {"STATUS",         "PRIORITY", "RUN_NO",
                                               "WORK_ORDER_NO",  "LAB_ID",   "LAB_CODE",
                                               "COMPONENT_CODE", "DOPICTURE"};
        // Every required column is checked before anything is appended, so a failing row leaves
        // Pos unchanged.
        for (const char* column : required)
            if (missing(rs.field(QLatin1String(column))))
                return fail(Said(QT_TRANSLATE_NOOP("Rack", "%1 is empty"), "Rack")
                                .arg(QLatin1String(column)));
        // toInt16 yields no value for text that is not a 16-bit number, and the row then fails
        // with that column's name.
        const auto run = rs.field(QStringLiteral("RUN_NO")).toInt16();
        if (!run) return fail(notANumber(QStringLiteral("RUN_NO")));
        const auto pic = rs.field(QStringLiteral("DOPICTURE")).toInt16();
        if (!pic) return fail(notANumber(QStringLiteral("DOPICTURE")));

        // Optional columns keep their empty defaults when NULL or empty. The fluid value is stored
        // as text, while the actual value keeps its type.
        const Value actual = rs.field(QStringLiteral("KV40_ACTUAL"));
        if (!missing(actual)) kvActual = actual;
        const Value fluid = rs.field(QStringLiteral("KV40_FLUID"));
        if (!missing(fluid)) kvFluid = Value(fluid.toText());
        const Value weight = rs.field(QStringLiteral("DESIRED_WEIGHT"));
        if (!missing(weight)) targetWeight = conv::trim(weight.toText());
        status = conv::trim(rs.field(QStringLiteral("STATUS")).toText());
        priority = conv::trim(rs.field(QStringLiteral("PRIORITY")).toText());
        runNo = *run;
        workOrder = rs.field(QStringLiteral("WORK_ORDER_NO")).toText();
        labId = rs.field(QStringLiteral("LAB_ID")).toText();
        labCode = rs.field(QStringLiteral("LAB_CODE")).toText();
        component = conv::trim(rs.field(QStringLiteral("COMPONENT_CODE")).toText());
        // Only DOPICTURE equal to 1 asks for a picture. Any other number leaves it off.
        picture = *pic == 1;
    }
    // PENDING is stored as DONE in Status, Init_Status and the record's Status alike.
    if (status == QLatin1String("PENDING")) status = QStringLiteral("DONE");

    RackPositions& p = Pos.append();
    p.Pos = vPosition;
    p.Status = status;
    p.Init_Status = status;
    p.Run_No = runNo;
    p.Priority = priority;
    p.Active = !status.isEmpty();
    p.Sample_Desc = workOrder;
    p.Lab_Id = labId;
    p.Component_Code = component;
    p.doPicture = picture;
    p.TargetWeight = targetWeight;
    p.KV40C_Actual = kvActual;
    p.KV40C_Fluid = kvFluid;

    // Each position owns a new PrtCount record that repeats the row's identity and status fields.
    p.Rec = std::make_unique<PrtCount>(app_);
    p.Rec->Lab_Id = labId;
    p.Rec->Lab_Code = labCode;
    p.Rec->Run_No = runNo;
    p.Rec->Priority = priority;
    p.Rec->Status = status;
    p.Rec->isEmpty = empty;
    return true;
}

void Rack::Rack_Load(const QString& sId, const QString& sTestGroup) {
    Pos_Release();
    // The previous id is kept so that the hold can be compared after the new header is read.
    const QString previousId = Rack_id;
    ResultSet rs =
        app_.db().Run_SQL(racksql::outstandingRackTests(sId, sTestGroup, emp::station(app_)), true);

    // The rack date starts at the current wall-clock time and drops to the earliest valid
    // RECEIVED_DATETIME among the readable rows.
    QDateTime rackDate = conv::wallClock(QDateTime::currentDateTime());
    Rack_Status.clear();
    Curr_User = Value(QString());
    Curr_Station.clear();
    // With no rows, Rack_id stays empty and the status fields stay cleared. A previously loaded
    // rack then loses its hold.
    Rack_id.clear();
    Pos.reserve(20);

    if (!rs.eof()) {
        // The header columns are read from the first row only.
        Rack_id = rs.field(QStringLiteral("RACK_ID")).toText();
        const Value status = rs.field(QStringLiteral("CURRENT_RACK_STATUS"));
        if (!status.isNull()) Rack_Status = status.toText();
        const Value user = rs.field(QStringLiteral("CURR_USER"));
        if (!user.isNull()) Curr_User = user;
        const Value station = rs.field(QStringLiteral("CURR_STATION"));
        if (!station.isNull()) Curr_Station = station.toText();
    }
    // A hold belongs to the rack it was granted for.
    if (Rack_id != previousId) Acquired_By.reset();

    // An empty position always goes at the next free index.
    auto appendEmpty = [this]() { Rack_Set(nullptr, static_cast<std::int16_t>(Pos.count())); };
    bool firstRow = true;
    while (!rs.eof()) {
        Said why;
        const Value position = rs.field(QStringLiteral("POSITION"));
        std::optional<std::int16_t> p;
        // POSITION is 1-based and becomes 0-based. -32768 is excluded because subtracting 1 would
        // leave the 16-bit range. POSITION 3 on an empty rack appends two empty positions and then
        // the row at index 2.
        if (!missing(position)) {
            if (const auto one = position.toInt16(); one && *one > -32768)
                p = static_cast<std::int16_t>(*one - 1);
        }
        bool landsAtItsPlace = false;
        if (!p) {
            why = notANumber(QStringLiteral("POSITION"));
        } else {
            while (Pos.count() < *p) appendEmpty();  // a gap: empty positions before the row
            // A position that is already taken (a repeat, or 0 giving -1) is still appended at the
            // next free index, but it does not count as landing at its place.
            landsAtItsPlace = *p == Pos.count();
            // The row is stored at Pos.count(), not at *p. Rack_Set can fail without giving a
            // reason, and a generic one is then supplied.
            if (Rack_Set(&rs, static_cast<std::int16_t>(Pos.count()), &why))
                why = Said();
            else if (why.isEmpty())
                why = Said(QT_TRANSLATE_NOOP("Rack", "unreadable row"), "Rack");
        }
        if (!why.isEmpty()) {
            // The alert names the trimmed rack description and the reason. Rows already read and
            // the header are kept, and the rack is padded below.
            if (firstRow) {
                // A rack whose first row cannot be read is not loaded further: say so once.
                Show_Alert(app_, Said(QT_TRANSLATE_NOOP(
                                          "Rack",
                                          "Rack %1 could not be loaded: the LIMS answered a row "
                                          "that cannot be read (%2)."),
                                      "Rack")
                                     .args({Said::plain(conv::trim(sId)), why}));
                break;
            }
            // A later unreadable row contributes no sample, but its place stays, so the
            // following rows keep their positions.
            if (landsAtItsPlace) appendEmpty();
        } else if (const auto received = rs.field(QStringLiteral("RECEIVED_DATETIME")).toDateTime();
                   received && received->isValid() && *received < rackDate) {
            rackDate = *received;
        }
        firstRow = false;
        rs.moveNext();
    }
    while (Pos.count() < 20) appendEmpty();
    rs.close();
    Rack_Date = rackDate;
}

bool Rack::Rack_Status_Update(const Value& sAction) {
    // Anything other than the text GET or PUT returns false without sending a statement.
    if (!sAction.isText()) return false;
    const QString action = sAction.toText();
    if (action != QLatin1String("GET") && action != QLatin1String("PUT")) return false;
    const bool release = action == QLatin1String("PUT");
    // The LIMS lets only the holder release a rack; the technician at the station may have
    // changed since it was acquired (an unlock by another technician, a refused password that
    // left nobody logged in), so a release goes under the number the rack was granted to.
    const Value empNum =
        release && Acquired_By ? Value(static_cast<int>(*Acquired_By)) : emp::empNum(app_);
    const QString station = emp::station(app_);
    const auto sql = racksql::rackAcquisition(Rack_id, empNum, station, action);
    if (!sql) return false;  // not a rack (or employee) number: nothing is sent
    ResultSet rs = app_.db().Run_SQL(*sql, true);
    // An empty answer returns false and leaves the hold and status fields as they were.
    if (rs.eof()) return false;

    Curr_User = Value(QString());
    Curr_Station.clear();
    Rack_Status.clear();
    const auto error = rs.field(QStringLiteral("ERROR")).toInt16();
    // Only an ERROR column holding the number 0 means granted. A NULL or non-numeric ERROR counts
    // as a refusal.
    const bool granted = error && *error == 0;
    // A refusal means that this station does not hold the rack (any more).
    Acquired_By.reset();
    if (granted) {
        const std::int16_t number = empNum.toInt16().value_or(-1);
        Curr_User = Value(static_cast<int>(number));
        Curr_Station = conv::trim(station);
        if (!release) Acquired_By = number;
    } else {
        // A refusal records who holds the rack, and at which station, when the LIMS names them.
        const Value user = rs.field(QStringLiteral("CURR_USER"));
        if (!missing(user)) Curr_User = user;
        const Value st = rs.field(QStringLiteral("CURR_STATION"));
        if (!missing(st)) Curr_Station = conv::trim(st.toText());
    }
    const Value message = rs.field(QStringLiteral("MESSAGE"));
    // MESSAGE becomes Rack_Status whether the request was granted or refused.
    if (!missing(message)) Rack_Status = message.toText();
    rs.close();
    return granted;
}

QString Rack::Sample_Found(const Value& Lab_Number, const Value& Test_Group) {
    // Returns Rack_Desc unchanged when no row comes back, no columns come back, or RACK_DESC is
    // empty. Otherwise it returns the trimmed description from the LIMS.
    QString result = Rack_Desc;
    ResultSet rs = app_.db().Run_SQL(
        racksql::rackSample(Lab_Number.toText(), Lab_Code, Test_Group.toText()), true);
    if (rs.columnCount() > 0 && !rs.eof()) {
        const Value desc = rs.field(QStringLiteral("RACK_DESC"));
        // A row without a rack description names no rack: the sample counts as not found.
        if (!missing(desc)) result = conv::trim(desc.toText());
    }
    rs.close();
    return result;
}

ResultSet Rack::Get_Samples(const QString& sTestGroup, const QString& sPriority) {
    // Uses the logged-in employee's lab code, not the Lab_Code member, while
    // Rack_Outstanding_Tests uses the member. The caller reads and closes the result.
    return app_.db().Run_SQL(
        racksql::outstandingRacks(emp::labCode(app_), sTestGroup, sPriority, emp::station(app_)),
        true);
}

ResultSet Rack::Get_Rack_Priority(const QString& sLabCode, const QString& sTestGroup) {
    // Takes the lab code from the caller but the station from the logged-in employee.
    return app_.db().Run_SQL(racksql::rackPriority(sLabCode, sTestGroup, emp::station(app_)), true);
}

ResultSet Rack::Rack_Outstanding_Tests(bool isWeighed) {
    return app_.db().Run_SQL(racksql::testGroupCount(Lab_Code, isWeighed), true);
}

ResultSet Rack::Rack_GetSettings() {
    return app_.db().Run_SQL(racksql::softwareSettings(), true);
}

void Rack::Load_settings() {
    // Both lists are rebuilt from scratch on each call.
    Settings.clear();
    skippedSettings.clear();
    ResultSet rs = Rack_GetSettings();
    for (; !rs.eof(); rs.moveNext()) {
        const Value name = rs.field(QStringLiteral("SETTING"));
        // A row without a setting name is skipped and is not listed in skippedSettings.
        if (missing(name)) continue;
        pcb::Settings s;
        const Value description = rs.field(QStringLiteral("DESCRIPTION"));
        const Value value = rs.field(QStringLiteral("VALUE"));
        const Value type = rs.field(QStringLiteral("TYPE"));
        // A NULL description or type becomes an empty string, and a NULL value becomes an empty
        // text Value.
        s.Description = description.isNull() ? QString() : description.toText();
        s.Value = value.isNull() ? Value(QString()) : value;
        s.Type_ = type.isNull() ? QString() : type.toText();
        s.Setting = name.toText();
        // The table holds every program's settings: a name met again under another software
        // identifier keeps its first record.
        if (!Settings.add(s)) skippedSettings.append(s.Setting);
    }
    rs.close();
}

void Rack::Get_SoftwareId() {
    // softWare_id stays null when softWare_Name is empty or the settings query returns no rows.
    // Otherwise it takes SOFTWARE_ID from the first row, which is the lowest software_id by the
    // query's order.
    softWare_id = Value::null();
    if (softWare_Name.isEmpty()) return;
    ResultSet rs = Rack_GetSettings();
    if (!rs.eof()) softWare_id = rs.field(QStringLiteral("SOFTWARE_ID"));
    rs.close();
}

}  // namespace pcb
