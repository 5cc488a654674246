// libFuzzer target: LIMS answers of any shape (column values null, whole numbers, decimals,
// texts of any characters and length, date-times; rows missing or extra) fed through the
// scripted driver into the conversions that turn rows into records: the rack load with its
// positions, the rack acquisition answer, the batch load, the open-batch look-up and the
// technician's login. None may crash, whatever the row holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDateTime>
#include <cstddef>
#include <cstdint>

#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "common/app_state.h"
#include "racks/rack.h"
#include "station/employee.h"
#include "support/fake_lims.h"

namespace {

using pcb::Value;
using testsupport::FakeAnswer;

Value fuzzedValue(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
        case 0:
            return Value::null();
        case 1:
            return Value(in.ConsumeIntegral<int>());
        case 2:
            return Value(in.ConsumeFloatingPoint<double>());
        case 3: {
            const auto ms =
                in.ConsumeIntegralInRange<std::int64_t>(-5'000'000'000'000LL, 5'000'000'000'000LL);
            return Value(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        }
        case 4:
            return Value(QString::number(in.ConsumeIntegralInRange<int>(-70000, 70000)));
        default: {
            const std::string s = in.ConsumeRandomLengthString(300);
            return Value(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
        }
    }
}

FakeAnswer fuzzedRows(FuzzedDataProvider& in, std::initializer_list<const char*> columns) {
    std::vector<std::vector<Value>> rows;
    const int n = in.ConsumeIntegralInRange<int>(0, 25);
    for (int r = 0; r < n && in.remaining_bytes() > 0; ++r) {
        std::vector<Value> row;
        for (std::size_t c = 0; c < columns.size(); ++c) row.push_back(fuzzedValue(in));
        rows.push_back(std::move(row));
    }
    return FakeAnswer::rows(columns, std::move(rows));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    testsupport::FakeLims lims;
    pcb::AppState& app = lims.app;
    app.ActiveTestGroup = QStringLiteral("PrtCount");
    app.currentEmployee().Station = QStringLiteral("PARTICLE COUNT BATCH");

    // The technician's login answer.
    lims.driver.script(fuzzedRows(in, {"EMP_NUM", "ISADMIN", "FIRSTNAME", "LASTNAME", "VAQ_FUNC",
                                       "FULL_NAME", "LAB_CODE", "JOB_DESC"}));
    (void)app.currentEmployee().Login(Value(QStringLiteral("pw")));

    // A rack load and its acquisition.
    lims.driver.script(fuzzedRows(in, {"RACK_ID",    "RACK_DESC",        "CURRENT_RACK_STATUS",
                                       "CURR_USER",  "CURR_STATION",     "POSITION",
                                       "LAB_ID",     "WORK_ORDER_NO",    "SAMPLE_ID",
                                       "LAB_CODE",   "TEST_GROUP",       "STATUS",
                                       "PRIORITY",   "RUN_NO",           "KV40_ACTUAL",
                                       "KV40_FLUID", "DESIRED_WEIGHT",   "COMPONENT_CODE",
                                       "DOPICTURE",  "RECEIVED_DATETIME"}));
    pcb::Rack& rack = app.currentRack();
    rack.Rack_Load(QStringLiteral("R01"), QStringLiteral("PrtCount"));
    lims.driver.script(
        fuzzedRows(in, {"ERROR", "MESSAGE", "RACK_ID", "CURR_USER", "CURR_STATION"}));
    (void)rack.Rack_Status_Update(Value(QStringLiteral("GET")));

    // The open batch and its positions.
    lims.driver.script(fuzzedRows(
        in, {"BATCH_ID", "BATCH", "INSTRUMENT_ID", "TEST_GROUP", "LAB_CODE", "DATE_CREATED",
             "DATE_COMPLETED", "FILENAME", "COMPLETED_BY", "EMP_NUM", "SAMPLE_COUNT"}));
    pcb::Load_Active_Batch(app);
    lims.driver.script(fuzzedRows(
        in, {"ERROR", "MESSAGE", "BATCH_ID", "BATCH", "POSITION", "SAMPLE_ID", "SAMPLE_TYPE",
             "WEIGHT", "KV40_ACTUAL", "KV40_FLUID", "EXTRA", "EXTRA_1", "EMP_NUM"}));
    pcb::ResultSet rs =
        app.currentBatch().Get_Batch_Samples(app.ActiveBatchId, QStringLiteral("PC002"),
                                             QStringLiteral("KESTRA"), QStringLiteral("PrtCount"));
    rs.close();
    return 0;
}
