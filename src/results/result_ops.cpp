/*
 * Builds the text of each stored-procedure call the particle-count results make on the LIMS, and
 * runs the save, redo and remove calls plus the history query through the app's database gateway.
 * The resultsql functions only assemble text: quoted values pass through sqlText, and counts pass
 * through numberText first. The PrtCount methods clear lastAnswer, then either stop early in debug
 * mode with a made-up success or run the call through runNoting. runNoting records whether a
 * result opened, whether it had a row, and the trimmed status word; the caller then reads
 * lastAnswer next to the method's own result.
 */
#include "results/result_ops.h"

#include "common/app_state.h"
#include "data/gateway.h"
#include "data/sql_text.h"
#include "results/prtcount.h"
#include "station/employee_fields.h"

namespace pcb {

namespace resultsql {

// Integer values keep their own text. Any other kind must both convert to a double and report
// itself numeric, or it yields an empty string, so a word typed into a count never reaches the
// statement.
QString numberText(const Value& v) {
    if (v.isNull()) return QString();
    if (v.isEmpty()) return QStringLiteral("0");
    if (v.kind() == Value::Kind::Int) return v.toText();
    const auto d = v.toDouble();
    if (!d || !v.isNumeric()) return QString();
    return conv::numberText(*d);
}

// The lab number is trimmed before escaping. The volume and each count sit inside quotes, so a
// null or non-numeric one is sent as ''. The employee number is the only unquoted value; as an
// int16 it cannot carry text.
QString saveResults(const QString& labNumber, std::int16_t empNum, const Value& sampleVolume,
                    const Value& pc2, const Value& pc5, const Value& pc15, const Value& pc25,
                    const Value& pc50, const Value& pc100, const Value& pc200) {
    auto quoted = [](const Value& v) { return sqlText(numberText(v)); };
    return QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '") +
           sqlText(conv::trim(labNumber)) + QStringLiteral("', ") +
           QStringLiteral("@instrumentid = 'PC002', ") +
           QStringLiteral("@filename = 'USER_INTERFACE', ") + QStringLiteral("@labcode = '") +
           QLatin1String(kLabCode) + QStringLiteral("', ") +
           QStringLiteral("@method = 'ISO4406', ") + QStringLiteral("@sampleVolume = '") +
           quoted(sampleVolume) + QStringLiteral("', ") + QStringLiteral("@factorVolume = 1, ") +
           QStringLiteral("@pc2m = '") + quoted(pc2) + QStringLiteral("', ") +
           QStringLiteral("@pc5m = '") + quoted(pc5) + QStringLiteral("', ") +
           QStringLiteral("@pc15m = '") + quoted(pc15) + QStringLiteral("', ") +
           QStringLiteral("@pc25m = '") + quoted(pc25) + QStringLiteral("', ") +
           QStringLiteral("@pc50m = '") + quoted(pc50) + QStringLiteral("', ") +
           QStringLiteral("@pc100m = '") + quoted(pc100) + QStringLiteral("', ") +
           QStringLiteral("@pc200m = '") + quoted(pc200) + QStringLiteral("', ") +
           QStringLiteral("@empnum = ") + conv::numberText(std::int64_t{empNum}) +
           QStringLiteral(", ") + QStringLiteral("@test = 'N' ");
}

// Orders a REDO test in the PrtCount group; the technician's full name is trimmed, escaped and
// placed inside the comment text.
QString redoSample(const QString& labNumber, const QString& fullName) {
    return QStringLiteral("exec Lab.dbo.labtrack_inserttest  @labnumber = '") + sqlText(labNumber) +
           QStringLiteral("', ") + QStringLiteral("@labcode = '") + QLatin1String(kLabCode) +
           QStringLiteral("', ") + QStringLiteral("@testgrp = 'PrtCount', ") +
           QStringLiteral("@class = 'REDO', ") +
           QStringLiteral("@comments = 'Test inserted by technician (") +
           sqlText(conv::trim(fullName)) + QStringLiteral(")',") +
           QStringLiteral("@return_status = 'Y'");
}

// Returns an empty string when sqlNumber cannot state the employee number; Remove_Sample takes
// that as a failure and sends nothing.
QString removeSample(const QString& labNumber, const Value& empNum, const QString& action) {
    const auto emp = sqlNumber(empNum);
    if (!emp) return QString();
    return QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = '") + sqlText(labNumber) +
           QStringLiteral("', ") + QStringLiteral("@empnum = ") + *emp + QStringLiteral(", ") +
           QStringLiteral("@labcode = '") + QLatin1String(kLabCode) + QStringLiteral("', ") +
           QStringLiteral("@testgrp = 'PrtCount', ") + QStringLiteral("@testaction = '") +
           sqlText(action) + QStringLiteral("' ");
}

// Only the lab number varies, and it is trimmed; every other parameter is fixed, including the
// PENDING status and the PrtCount group.
QString awaitingCounts(const QString& labNumber) {
    return QStringLiteral("exec labrack.dbo.Get_RackSample  @lab_number = '") +
           sqlText(conv::trim(labNumber)) + QStringLiteral("', @lab_code = '") +
           QLatin1String(kLabCode) +
           QStringLiteral(
               "', @lab_id = null, @test_group = 'PrtCount', @weight_required = 0, "
               "@showWeighed = 0, @status = 'PENDING', @test = 'n' ");
}

QString pcHistory(const QString& labNumber) {
    return QStringLiteral("exec labrack.dbo.get_PC_History @labCode = '") +
           QLatin1String(kLabCode) + QStringLiteral("', @labNumber = '") +
           sqlText(conv::trim(labNumber)) + QStringLiteral("'");
}

}  // namespace resultsql

// A blank or all-space lab number returns an empty ResultSet without querying the LIMS.
ResultSet PrtCount::Get_PC_History(const QString& Lab_Number) {
    if (conv::trim(Lab_Number).isEmpty()) return ResultSet();
    return app_.db().Run_SQL(resultsql::pcHistory(Lab_Number), true);
}

namespace {
// Runs a result operation's statement and notes what came back in `answer`; the first row's
// `column`, trimmed, is the status. The result is left at its first row.
ResultSet runNoting(AppState& app, const QString& sql, const QString& column,
                    PrtCount::Answer& answer) {
    // answer.status stays empty when the result has no row, so any comparison against a status
    // word fails.
    ResultSet rs = app.db().Run_SQL(sql, true);
    answer = {rs.isOpen(), !rs.eof(), rs.eof() ? QString() : conv::trim(rs.field(column).toText())};
    return rs;
}
}  // namespace

bool PrtCount::Redo_Sample(const QString& Lab_Number) {
    const QString sql = resultsql::redoSample(Lab_Number, emp::fullName(app_));
    // Cleared before the debug check, so a debug run leaves answered false even though the method
    // returns true.
    lastAnswer = {};
    if (app_.DebugMode) return true;
    ResultSet rs = runNoting(app_, sql, QStringLiteral("STATUS"), lastAnswer);
    if (rs.eof()) return false;
    rs.close();
    // Only READY counts as an ordered retest; any other word stays in lastAnswer.status for the
    // caller to show.
    return lastAnswer.status == QLatin1String("READY");
}

void PrtCount::Save_Results(const QString& Lab_Number, std::int16_t Emp_Num,
                            const Value& sample_Volume, const Value& PC2, const Value& PC5,
                            const Value& PC15, const Value& PC25, const Value& PC50,
                            const Value& PC100, const Value& PC200) {
    const QString sql = resultsql::saveResults(Lab_Number, Emp_Num, sample_Volume, PC2, PC5, PC15,
                                               PC25, PC50, PC100, PC200);
    lastAnswer = {};
    if (app_.DebugMode) {
        Status = QStringLiteral("DONE");
        Lab_Code = QLatin1String(resultsql::kLabCode);
        saveOk = true;
        return;
    }
    ResultSet rs = runNoting(app_, sql, QStringLiteral("STATUS"), lastAnswer);
    if (rs.eof()) {
        saveOk = false;
        return;
    }
    const QString& status = lastAnswer.status;
    // A PENDING answer is stored in Status as DONE. Any other word is kept as the LIMS wrote it
    // and makes saveOk false, while the LAB_ID, LAB_CODE, RUN_NO and OUTSTANDING_COUNT fields
    // below are still read from that row.
    const bool ok = status == QLatin1String("DONE") || status == QLatin1String("PENDING");
    Status = ok ? QStringLiteral("DONE") : status;
    Lab_Id = rs.field(QStringLiteral("LAB_ID")).toText();
    Lab_Code = rs.field(QStringLiteral("LAB_CODE")).toText();
    // A run number the LIMS cannot state as a 16-bit number keeps the one we had.
    if (const auto run = rs.field(QStringLiteral("RUN_NO")).toInt16()) Run_No = *run;
    OutStanding_Count = rs.field(QStringLiteral("OUTSTANDING_COUNT"));
    rs.close();
    saveOk = ok;
}

bool PrtCount::Remove_Sample(const QString& Lab_Number, const QString& Action) {
    const QString sql = resultsql::removeSample(Lab_Number, emp::empNum(app_), Action);
    lastAnswer = {};
    if (app_.DebugMode) return true;
    // Checked after the debug test, so debug mode returns true even when the employee number could
    // not be written.
    if (sql.isEmpty()) return false;
    ResultSet rs = runNoting(app_, sql, QStringLiteral("LAB_STATUS"), lastAnswer);
    if (rs.eof()) return false;
    rs.close();
    // Only DONE returns true; ResultSender::remove also reads IN PROGRESS from lastAnswer.status
    // as an applied action.
    return lastAnswer.status == QLatin1String("DONE");
}

}  // namespace pcb
