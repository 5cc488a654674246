/*
 * Builds the LIMS statements for batches as text in batchsql, and Batch sends them through
 * app_.db().Run_SQL, keeping samples_ as the in-memory list of batch positions. Get_Batch_Samples
 * fills that list from the LIMS, Del_Sample_Position resets a record of the current batch, and
 * Save_Batch sends the whole list as comma-separated columns. An answer row whose ERROR reads as 0
 * is an acceptance; any other row is a refusal, turned into an alert through refusalMessage. Texts
 * go through sqlText inside quotes and numbers through sqlNumber, and a statement that cannot be
 * built is not sent.
 */
#include "batches/batch.h"

#include <QCoreApplication>

#include "batches/station_link.h"
#include "common/app_state.h"
#include "data/gateway.h"
#include "data/sql_text.h"
#include "station/employee_fields.h"

namespace pcb {

namespace {

// The lab code used in the filters of the batch lookups and in the save statement.
const QString kLab = QStringLiteral("KESTRA");

QString trimmed(const Value& v) {
    return conv::trim(v.toText());
}

// ERROR of the current row as a 16-bit integer; nullopt when it does not read as one.
std::optional<std::int16_t> outcome(const ResultSet& rs) {
    // Callers compare the result with 0; an ERROR that does not read as a number gives nullopt,
    // which is not equal to 0, so it counts as a refusal.
    return rs.field(QStringLiteral("ERROR")).toInt16();
}

Said message(const ResultSet& rs) {
    return refusalMessage(rs);
}

}  // namespace

Said refusalMessage(const ResultSet& rs) {
    // MESSAGE is trimmed, so a message made only of blanks counts as missing.
    const QString text = trimmed(rs.field(QStringLiteral("MESSAGE")));
    if (!text.isEmpty()) return Said::plain(text);
    // A refusal without a MESSAGE would otherwise pass unseen (an empty alert is not shown).
    return refusedWithoutReason(trimmed(rs.field(QStringLiteral("ERROR"))));
}

// The error text is put into the sentence: "12" gives "(error 12)", and an empty error gives the
// translated word "unknown" instead.
Said refusedWithoutReason(const QString& error) {
    return Said(QT_TRANSLATE_NOOP("Batch",
                                  "The LIMS refused the change (error %1) without saying why."),
                "Batch")
        .arg(error.isEmpty() ? Said(QT_TRANSLATE_NOOP("Batch", "unknown"), "Batch")
                             : Said::plain(error));
}

namespace {

// Batch-id text of the statements that accept none: the word null unless the value is given
// and numeric; then its decimal text (nullopt when numeric but not a whole number).
std::optional<QString> batchIdOrNull(const Value& id) {
    // A value that is not numeric, such as "abc", gives null rather than nullopt, so the statement
    // is still built; only a numeric value that sqlNumber rejects stops it.
    if (id.isEmpty() || id.isNull() || !id.isNumeric() || trimmed(id).isEmpty())
        return QStringLiteral("null");
    return sqlNumber(id);
}

// The text of a value with every apostrophe removed (the lists of set_batch_samples).
QString listText(const Value& v) {
    // Apostrophes are dropped, so a value cannot close the quoted list it is put into.
    return v.toText().remove(QLatin1Char('\''));
}

}  // namespace

// ---------------------------------------------------------------- Samples

void Samples::Reset_Values() {
    // The fields become empty text, not null, and Position is kept, so the record then counts as
    // an empty position.
    const Value blank{QString()};
    Sample_ID = blank;
    Batch_Id = blank;
    Weight = blank;
    Sample_Type.clear();
    Emp_Num = blank;
    Extra.clear();
    Detail_Id = blank;
    Run_No = blank;
    Priority.clear();
    KV40C_Actual = blank;
    KV40C_Fluid = blank;
    Extra_1.clear();
}

bool Samples::isEmptyPosition() const {
    // A null id, or one that is blank once trimmed, marks the position as empty.
    return Sample_ID.isNull() || trimmed(Sample_ID).isEmpty();
}

// ---------------------------------------------------------------- statements

namespace batchsql {

QString activeBatch(const QString& testGroup) {
    // An open batch is one with neither a completion date nor a file name, for the given test
    // group in this lab.
    return QStringLiteral("select  ibl.* ") +
           QStringLiteral("from    labrack.dbo.instrument_batch_log ibl (nolock) ") +
           QStringLiteral("Where   ibl.Date_Completed is null ") +
           QStringLiteral("and     ibl.[fileName] is null ") +
           QStringLiteral("and     test_group = '") + sqlText(conv::trim(testGroup)) +
           QStringLiteral("' ") + QStringLiteral("and     lab_code = '") + kLab +
           QStringLiteral("' ");
}

QString batchByName(const QString& batchName, const QString& testGroup) {
    return QStringLiteral("select  ibl.* ") +
           QStringLiteral("from    labrack.dbo.instrument_batch_log ibl (nolock) ") +
           QStringLiteral("Where   ibl.BATCH = '") + sqlText(conv::trim(batchName)) +
           QStringLiteral("' ") + QStringLiteral("and     test_group = '") +
           sqlText(conv::trim(testGroup)) + QStringLiteral("' ") +
           QStringLiteral("and     lab_code = '") + kLab + QStringLiteral("' ");
}

std::optional<QString> batchSamples(const Value& batchId, const QString& instrumentId,
                                    const QString& labCode, const QString& testGroup) {
    // A batch id that batchIdOrNull cannot turn into text stops the statement; any other id, even
    // a non-numeric one, is sent as null.
    const auto id = batchIdOrNull(batchId);
    if (!id) return std::nullopt;
    return QStringLiteral("exec labrack.dbo.get_batch_samples @batch_id = ") + *id +
           QStringLiteral(", ") + QStringLiteral("@lab_code = ") + QStringLiteral("'") +
           sqlText(conv::trim(labCode)) + QStringLiteral("'") + QStringLiteral(", ") +
           QStringLiteral("@instrument_id = ") + QStringLiteral("'") +
           sqlText(conv::trim(instrumentId)) + QStringLiteral("'") + QStringLiteral(", ") +
           QStringLiteral("@test_group = ") + QStringLiteral("'") + sqlText(conv::trim(testGroup)) +
           QStringLiteral("'");
}

std::optional<QString> deletePosition(const Value& batchId, const Value& position) {
    // Both the batch id and the position must be numbers, or nothing is sent.
    const auto id = sqlNumber(batchId);
    const auto pos = sqlNumber(position);
    if (!id || !pos) return std::nullopt;
    return QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = ") + *id +
           QStringLiteral(", @position = ") + *pos;
}

std::optional<QString> closeBatch(const Value& batchId, const Value& fileName) {
    // The id must be numeric and the file name neither null nor blank once trimmed; sqlNumber can
    // still reject the id after that.
    if (fileName.isNull() || !batchId.isNumeric()) return std::nullopt;
    const QString name = trimmed(fileName);
    if (name.isEmpty()) return std::nullopt;
    const auto id = sqlNumber(batchId);
    if (!id) return std::nullopt;
    return QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = ") + *id +
           QStringLiteral(", ") + QStringLiteral("@file_name = '") + sqlText(name) +
           QStringLiteral("', ") + QStringLiteral("@completedBy = 'VB:Set_Batch_Closed'");
}

QString batchFileLocation(const QString& instrumentId, const QString& testGroup) {
    // The function's result is named batchfile_location, the column Set_BatchFile_Location reads
    // back.
    return QStringLiteral("select batchfile_location = labrack.dbo.get_batchfile_directory('") +
           sqlText(conv::trim(instrumentId)) + QStringLiteral("', '") +
           sqlText(conv::trim(testGroup)) + QStringLiteral("')");
}

QString availableRacks(const QString& instrumentId, const QString& testGroup) {
    return QStringLiteral("exec labrack.dbo.get_BatchRacks_Available @instrument_id = '") +
           sqlText(conv::trim(instrumentId)) + QStringLiteral("', @test_group = '") +
           sqlText(conv::trim(testGroup)) + QStringLiteral("'");
}

// Takes the records by reference because it sets a missing employee number on a weighed record.
// Each record adds a comma before its value to every list, so each list has one entry per record,
// empty where the value is null: ids "A1" and "B2" give ",A1,B2", wrapped as "',A1,B2,,'".
SaveLists saveLists(std::vector<Samples>& records) {
    SaveLists l;
    for (Samples& s : records) {
        l.sampleIds += QLatin1Char(',');
        l.sampleTypes += QLatin1Char(',');
        l.weights += QLatin1Char(',');
        l.empNums += QLatin1Char(',');
        // weighed counts only records whose weight is numeric and not empty text.
        if (s.Weight.isNumeric() && !s.Weight.toText().isEmpty()) ++l.weighed;
        // A weighed record without an employee gets empty text, so its employee entry is still
        // present in the list.
        if (!s.Weight.isNull() && s.Emp_Num.isNull()) s.Emp_Num = Value(QString());
        if (!s.Sample_ID.isNull()) l.sampleIds += listText(s.Sample_ID);
        l.sampleTypes += QString(s.Sample_Type).remove(QLatin1Char('\''));
        if (!s.Weight.isNull()) l.weights += listText(s.Weight);
        if (!s.Emp_Num.isNull()) l.empNums += listText(s.Emp_Num);
        if (s.isEmptyPosition()) ++l.emptyPositions;
    }
    // With no records the lists stay empty and are not wrapped, which makes saveBatch give
    // nullopt.
    if (!l.sampleIds.isEmpty()) {
        const auto wrap = [](QString& list) {
            list = QLatin1Char('\'') + list + QStringLiteral(",,'");
        };
        wrap(l.sampleIds);
        wrap(l.sampleTypes);
        wrap(l.weights);
        wrap(l.empNums);
    }
    return l;
}

std::optional<QString> saveBatch(const Value& batchId, const Value& batchName,
                                 const Value& instrumentId, const QString& testGroup,
                                 const SaveLists& lists) {
    // Empty lists mean there were no records, and nothing is sent.
    if (lists.sampleIds.isEmpty() || lists.sampleTypes.isEmpty()) return std::nullopt;
    const auto id = batchIdOrNull(batchId);
    if (!id) return std::nullopt;
    // The name is sent only when it is not blank once trimmed; otherwise the word null is sent.
    QString name = QStringLiteral("null");
    if (!batchName.isEmpty() && !batchName.isNull() && !trimmed(batchName).isEmpty())
        name = QLatin1Char('\'') + sqlText(trimmed(batchName)) + QLatin1Char('\'');
    return QStringLiteral("exec labrack.dbo.set_batch_samples    @batch_id = ") + *id +
           QStringLiteral(", ") + QStringLiteral("@batch_name = ") + name + QStringLiteral(", ") +
           QStringLiteral("@sample_id = ") + lists.sampleIds + QStringLiteral(", ") +
           QStringLiteral("@sample_type = ") + lists.sampleTypes + QStringLiteral(", ") +
           QStringLiteral("@weight = ") + lists.weights + QStringLiteral(", ") +
           QStringLiteral("@emp_num = ") + lists.empNums + QStringLiteral(", ") +
           QStringLiteral("@instrument_id = ") + QLatin1Char('\'') +
           sqlText(trimmed(instrumentId)) + QLatin1Char('\'') + QStringLiteral(", ") +
           QStringLiteral("@test_group = ") + QLatin1Char('\'') + sqlText(conv::trim(testGroup)) +
           QLatin1Char('\'') + QStringLiteral(", ") + QStringLiteral("@lab_code = '") + kLab +
           QStringLiteral("'");
}

}  // namespace batchsql

// ---------------------------------------------------------------- Batch

Value Batch::loggedInEmployee() const {
    return emp::empNum(app_);
}

void Batch::Add_New_Batch_Sample(const Value& vBatch_id, const Value& vPosition,
                                 const Value& vSample_Id, const Value& vSample_Type,
                                 const Value& vWeight, const Value& vKV40C_Actual,
                                 const Value& vKV40C_Fluid, const Value& vExtra,
                                 const Value& vExtra1, const Value& vEmpNum) {
    // Texts are stored trimmed; null stays null.
    const auto trimmedValue = [](const Value& v) { return v.isNull() ? v : Value(trimmed(v)); };
    const Value sampleId = trimmedValue(vSample_Id);
    const Value sampleType = trimmedValue(vSample_Type);
    const Value weight = trimmedValue(vWeight);
    const Value extra = trimmedValue(vExtra);
    const Value extra1 = trimmedValue(vExtra1);
    // Without a weight the employee number is stored as null, whatever was passed.
    const Value empNum = weight.isNull() ? Value::null() : vEmpNum;

    Samples s;
    s.Batch_Id = vBatch_id;
    // A value that a text or a 16-bit field cannot hold (null, a position that is not a
    // number) is skipped; the other fields are still set.
    if (const auto p = vPosition.toInt16()) s.Position = *p;
    s.Sample_ID = sampleId;
    if (!sampleType.isNull()) s.Sample_Type = sampleType.toText();
    s.Weight = weight;
    s.KV40C_Actual = vKV40C_Actual;
    s.KV40C_Fluid = vKV40C_Fluid;
    if (!extra.isNull()) s.Extra = extra.toText();
    if (!extra1.isNull()) s.Extra_1 = extra1.toText();
    s.Emp_Num = empNum;
    samples_.push_back(std::move(s));
}

ResultSet Batch::get_active_batch(const QString& vtest_group) {
    return app_.db().Run_SQL(batchsql::activeBatch(vtest_group), true);
}

ResultSet Batch::Get_Batch_Samples(const Value& vBatch_id, const QString& vInstrument_Id,
                                   const QString& vLab_Code, const QString& vtest_group) {
    const auto sql = batchsql::batchSamples(vBatch_id, vInstrument_Id, vLab_Code, vtest_group);
    // No statement could be built: an empty ResultSet comes back and the list is not touched.
    if (!sql) return ResultSet();
    ResultSet rs = app_.db().Run_SQL(*sql, true);
    if (rs.eof()) return rs;  // no row: the collection stays as it was
    // The list is replaced only when rows came back; refused rows are skipped and accepted ones
    // are appended in the order the LIMS sends them.
    samples_.clear();
    // Every record takes the logged-in employee, not a value from the row.
    const Value emp = loggedInEmployee();
    while (!rs.eof()) {
        if (outcome(rs) == std::int16_t{0}) {
            const Value id = rs.field(QStringLiteral("SAMPLE_ID"));
            Add_New_Batch_Sample(
                rs.field(QStringLiteral("BATCH_ID")), rs.field(QStringLiteral("POSITION")),
                id.isNull() ? id : Value(trimmed(id)), rs.field(QStringLiteral("SAMPLE_TYPE")),
                rs.field(QStringLiteral("WEIGHT")), rs.field(QStringLiteral("KV40_ACTUAL")),
                rs.field(QStringLiteral("KV40_FLUID")), rs.field(QStringLiteral("EXTRA")),
                rs.field(QStringLiteral("EXTRA_1")), emp);
        }
        rs.moveNext();
    }
    // Rewound so the caller can read the same rows again, for example the batch name and refusal
    // messages.
    rs.moveFirst();
    return rs;
}

bool Batch::Del_Sample_Position(const Value& vBatch_id, const Value& vPosition) {
    const auto sql = batchsql::deletePosition(vBatch_id, vPosition);
    if (!sql) return false;
    ResultSet rs = app_.db().Run_SQL(*sql, true);
    // An answer without columns is a failure, and the result set is left as it is.
    if (rs.columnCount() == 0) return false;
    bool ok = false;
    if (!rs.eof()) {
        if (outcome(rs) == std::int16_t{0}) {
            // The reset goes to the application's current batch, which need not be this object.
            Batch& current = app_.currentBatch();
            // A position that does not read as a 16-bit index, or that has no record, leaves the
            // list unchanged; the deletion still counts as done.
            if (const auto k = vPosition.toInt16(); k && current.hasRecord(*k))
                current.sample(*k).Reset_Values();
            ok = true;
        } else {
            Show_Alert(app_, message(rs));
        }
    }
    rs.close();
    return ok;
}

bool Batch::Set_Batch_Closed(const Value& vBatchId, const Value& vFileName) {
    const auto sql = batchsql::closeBatch(vBatchId, vFileName);
    if (!sql) return false;
    ResultSet rs = app_.db().Run_SQL(*sql, true);
    bool ok = false;
    // Set only when the statement was sent: whether any row came back, accepted or refused.
    closeAnswered = !rs.eof();
    if (!rs.eof()) {
        if (outcome(rs) == std::int16_t{0}) {
            ok = true;
        } else {
            Show_Alert(app_, message(rs));
        }
    }
    rs.close();
    return ok;
}

bool Batch::Set_BatchFile_Location(const QString& vInstrumentId, const QString& vTestGroup) {
    ResultSet rs = app_.db().Run_SQL(batchsql::batchFileLocation(vInstrumentId, vTestGroup), false);
    // No row: Export_Dir keeps its earlier value.
    if (rs.eof()) return false;
    Export_Dir = rs.field(QStringLiteral("BATCHFILE_LOCATION")).toText();
    rs.close();
    return true;
}

ResultSet Batch::Get_Available_Racks(const QString& InstrumentId, const QString& TestGroup) {
    return app_.db().Run_SQL(batchsql::availableRacks(InstrumentId, TestGroup), true);
}

bool Batch::Is_Batch_Test_Group(const QString& testGroup) {
    // Exact, case-sensitive match: "kf" or "TBN " is not a batch test group.
    return testGroup == QStringLiteral("KF") || testGroup == QStringLiteral("PrtCount") ||
           testGroup == QStringLiteral("TBN") || testGroup == QStringLiteral("TAN Auto");
}

bool Batch::Save_Batch(const Value& vBatch_id, const Value& vBatch_Name,
                       const Value& vInstrument_Id, const QString& vtest_group) {
    // Cleared first, so every early return leaves the rack marked as not full.
    is_RackFull = false;
    bool result = false;
    if (vInstrument_Id.isNull() || conv::trim(vtest_group).isEmpty() ||
        !Is_Batch_Test_Group(vtest_group))
        return false;
    const batchsql::SaveLists lists = batchsql::saveLists(samples_);
    // An empty batch is not "all weighed": that would hide the batch window.
    if (!samples_.empty() && lists.weighed == count()) app_.AllSamplesWeighed = true;
    const auto sql =
        batchsql::saveBatch(vBatch_id, vBatch_Name, vInstrument_Id, vtest_group, lists);
    if (!sql) return false;
    ResultSet rs = app_.db().Run_SQL(*sql, true);
    if (!rs.eof()) {
        if (outcome(rs) == std::int16_t{0}) {
            // The LIMS's own id and name replace the stored ones only on acceptance.
            Batch_Id = rs.field(QStringLiteral("BATCH_ID"));
            Batch_Name = rs.field(QStringLiteral("BATCH_NAME")).toText();
            result = true;
        } else {
            Show_Alert(
                app_,
                Said(QT_TRANSLATE_NOOP("Batch", "Error occured during save:\r\n\r\n%1"), "Batch")
                    .arg(message(rs)));
        }
    }
    rs.close();
    // Set whenever the statement was sent, accepted or refused: the rack is full when none of the
    // records is an empty position.
    is_RackFull = (lists.emptyPositions == 0);
    return result;
}

}  // namespace pcb
