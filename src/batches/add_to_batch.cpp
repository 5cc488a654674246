/*
 * Builds the LIMS statement that places a sample on a batch position, sends it, and turns the
 * answer into a PlacementOutcome, alerting on a refusal. Load_Active_Batch reads the open batch of
 * the test group into AppState. Both read the current batch and the station fields through
 * AppState.
 */
#include "batches/add_to_batch.h"

#include "batches/batch.h"
#include "batches/station_link.h"
#include "common/app_state.h"
#include "data/gateway.h"
#include "data/sql_text.h"
#include "station/employee_fields.h"

namespace pcb {

// Numbers go unquoted through sqlNumber, texts through sqlText inside quotes. The sample id, rack
// description, rack id and sample type are trimmed; extra1 is not. @extra joins both rack fields
// with no separator: description "R1" and id "7" give 'RD=R1RID=7'.
std::optional<QString> batchsql::addToBatch(const QString& sampleId, const QString& rackDesc,
                                            const QString& rackId, const QString& extra1,
                                            const Value& empNum, const Value& batchPosition,
                                            const QString& sampleType) {
    const auto emp = sqlNumber(empNum);
    const auto position = sqlNumber(batchPosition);
    if (!emp || !position) return std::nullopt;
    return QStringLiteral("exec labrack.dbo.set_PC_D76457_10_Bath ") +
           QStringLiteral("@sampleId = '") + sqlText(conv::trim(sampleId)) + QStringLiteral("', ") +
           QStringLiteral("@extra = 'RD=") + sqlText(conv::trim(rackDesc)) +
           QStringLiteral("RID=") + sqlText(conv::trim(rackId)) + QStringLiteral("', ") +
           QStringLiteral("@extra1 = '") + sqlText(extra1) + QStringLiteral("', ") +
           QStringLiteral("@empNum = ") + *emp + QStringLiteral(", ") +
           QStringLiteral("@position = ") + *position + QStringLiteral(", ") +
           QStringLiteral("@sampleType = '") + sqlText(conv::trim(sampleType)) +
           QStringLiteral("', ") + QStringLiteral("@action = 'ADD', ") +
           QStringLiteral("@test = 0");
}

PlacementOutcome Add_To_Batch(AppState& app, const Placement& placement) {
    Batch& batch = app.currentBatch();
    // A position that does not read as a 16-bit number becomes 0 and goes through hasRecord like
    // any index.
    const std::int16_t Index = placement.batchPosition.toInt16().value_or(0);
    const bool has = batch.hasRecord(Index);
    // New placement: the placement's kind. Editing: the record's own type, or empty text when
    // there is no record at that index.
    const QString type =
        placement.editing() ? (has ? batch.sample(Index).Sample_Type : QString()) : placement.kind;
    const QString extra1 = has ? batch.sample(Index).Extra_1 : QString();
    const auto sql =
        batchsql::addToBatch(placement.sampleId, link::rackDesc(app), link::rackId(app), extra1,
                             emp::empNum(app), placement.batchPosition, type);
    // No statement could be built, so nothing is sent and the outcome is Unanswered.
    if (!sql) return {PlacementOutcome::Kind::Unanswered, {}};
    ResultSet rs = app.db().Run_SQL(*sql, true);
    // An answer without rows counts as unanswered, with no ERROR or MESSAGE to read.
    const bool answered = !rs.eof();
    const PlacementOutcome out = answered
                                     ? placementOutcome(true, rs.field(QStringLiteral("ERROR")),
                                                        rs.field(QStringLiteral("MESSAGE")))
                                     : placementOutcome(false, Value(), Value());
    // A refusal says why (a place taken by another station, say): the technician would
    // otherwise see the dialog close and the sample not go in.
    if (out.refused()) Show_Alert(app, out.message);
    // The result set is closed only when a row came back.
    if (answered) rs.close();
    return out;
}

void Load_Active_Batch(AppState& app) {
    Batch lookup(app);
    ResultSet rs = lookup.get_active_batch(app.ActiveTestGroup);
    // No open batch: ActiveBatchName and ActiveBatchId keep their earlier values.
    if (rs.eof()) return;
    app.ActiveBatchName = rs.field(QStringLiteral("BATCH"));
    app.ActiveBatchId = rs.field(QStringLiteral("BATCH_ID"));
    // A second row means the open batch is ambiguous, so both are set to empty text.
    rs.moveNext();
    if (!rs.eof()) {
        app.ActiveBatchName = Value(QString());
        app.ActiveBatchId = Value(QString());
    }
    rs.close();
}

}  // namespace pcb
