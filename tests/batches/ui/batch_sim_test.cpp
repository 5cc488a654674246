// The batch road end to end against a real lims-sim (ODBC, FreeTDS, TDS on loopback): a rack
// sample and the control standard placed with their dilution, a line edited, a position
// emptied, and "Save to File" writing the run file where the LIMS says, which closes the batch.
#include <QDir>
#include <QFile>

#include "app/station_app.h"
#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "batches/dilution.h"
#include "batches/sample_line.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "common/ui/modal.h"
#include "data/odbc/odbc_driver.h"
#include "racks/rack.h"
#include "station/employee.h"
#include "support/batch_station.h"
#include "support/sim_process.h"

using batchtest::child;
using batchtest::S;
using batchtest::touch;
using pcb::Value;
using pcb::ui::Form_Batch_PC;
using testsupport::ModalScript;

namespace {

struct SimStation {
    testsupport::SimProcess sim;
    pcb::AppState app;
    pcb::odbc::OdbcDriver driver;
    QStringList alerts;
    pcb::Gateway gateway{driver, app.ConnectionString,
                         [this](const QString& t) { alerts.append(t); }};
    pcb::ui::Windows windows{app};
    SimStation() {
        pcb::wireWindows(windows);
        testsupport::application();
        app.ConnectionString = QString::fromStdString(sim.connectionString());
        app.setGateway(&gateway);
        app.ui.showAlert = [this](const QString& t) { alerts.append(t); };
        app.ActiveTestGroup = S("PrtCount");
        app.currentEmployee().Emp_Num = 417;
    }
    std::vector<std::vector<std::string>> q(const std::string& sql) { return sim.query(sql); }
    // Opens the batch window in a mode and runs the script's steps on it.
    void open(const QString& mode, ModalScript& script) {
        app.BatchWindowMode = mode;
        pcb::Load_Active_Batch(app);
        Form_Batch_PC w(app, windows, batchtest::placementInHand(app));
        pcb::ui::showModal(w);
        app.BatchWindowMode.clear();
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
        EXPECT_TRUE(script.allConsumed());
    }
};

QPushButton* button(QDialog& d, const char* name) {
    return child<QPushButton>(d, S(name));
}

}  // namespace

TEST(BatchAgainstLims, PlaceEditDeleteAndSaveTheRunFile) {
    SimStation st;
    // A READY particle-count sample with a measured viscosity, and its rack.
    const auto pick = st.q(
        "select s.work_order_no, s.kv40_actual, coalesce(s.kv40_fluid, ''), r.rack_desc, "
        "r.rack_id from samples s join tests t on t.lab_id = s.lab_id join racks r on "
        "r.rack_id = s.rack_id where t.test_group = 'PrtCount' and t.status = 'READY' and "
        "s.kv40_actual is not null and r.curr_user is null and s.lab_code = 'KESTRA' "
        "order by s.work_order_no limit 1");
    ASSERT_EQ(pick.size(), 1u);
    const QString wo = QString::fromStdString(pick[0][0]);
    pcb::Rack& rack = st.app.currentRack();
    rack.Rack_Desc = QString::fromStdString(pick[0][3]);
    rack.Rack_id = QString::fromStdString(pick[0][4]);
    pcb::RackPositions& pos = rack.Pos.append();
    pos.Sample_Desc = wo;
    pos.KV40C_Actual = Value(QString::fromStdString(pick[0][1]));
    pos.KV40C_Fluid = Value(QString::fromStdString(pick[0][2]));
    rack.curr_Position = &pos;
    const int cls = pcb::dilution::viscosityClass(pos.KV40C_Actual, pos.KV40C_Fluid);

    // Place the rack sample with Append (first free place) and the proposed dilution.
    st.app.CurrentSampleId = wo;
    QString placedLine;
    {
        ModalScript script;
        script.expect(S("Form_Batch_PC"),
                      [&](QDialog& d) { touch(static_cast<Form_Batch_PC&>(d).cmd_Append); });
        script.expect(S("Form_Dil_Details"), [&](QDialog& d) {
            placedLine = static_cast<pcb::ui::Form_Dil_Details&>(d).DilutionString;
            touch(button(d, "cmdAction(0)"));
        });
        st.open(S("DEFAULT"), script);
    }
    EXPECT_TRUE(st.app.BatchUpdated);
    const std::string batchId = st.app.ActiveBatchId.toText().toStdString();
    ASSERT_FALSE(batchId.empty());
    auto row = st.q("select position, extra_1, sample_type from batch_positions where batch_id = " +
                    batchId + " and sample_id = '" + wo.toStdString() + "'");
    ASSERT_EQ(row.size(), 1u);
    const QString samplePos = QString::fromStdString(row[0][0]);
    EXPECT_EQ(placedLine, pcb::sampleline::compose(samplePos, wo, cls, S("15")));
    EXPECT_EQ(QString::fromStdString(row[0][1]), placedLine);
    EXPECT_EQ(row[0][2], "SAMPLE");

    // Place the control standard: LOW and the standard dilution.
    rack.curr_Position = nullptr;
    st.app.CurrentSampleId = S("PRCCTRL");
    {
        ModalScript script;
        script.expect(S("Form_Batch_PC"),
                      [&](QDialog& d) { touch(static_cast<Form_Batch_PC&>(d).cmd_Append); });
        script.expect(S("Form_Dil_Details"), [&](QDialog& d) { touch(button(d, "cmdAction(0)")); });
        st.open(S("DEFAULT"), script);
    }
    ASSERT_TRUE(st.app.BatchUpdated) << st.alerts.join(S(" | ")).toStdString();
    const int stdPos = samplePos.toInt() + 1;
    row = st.q("select sample_id, sample_type, extra_1 from batch_positions where batch_id = " +
               batchId + " and position = " + std::to_string(stdPos));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], "PRCCTRL");
    EXPECT_EQ(row[0][1], "STANDARD");
    EXPECT_EQ(QString::fromStdString(row[0][2]), QString::number(stdPos) + S(",PRCCTRL,1,1,15"));

    // Edit: the sample gets a non-standard dilution of 10 mls; the standard is taken out;
    // then the run file.
    st.app.CurrentSampleId.clear();
    const int sampleIdx = samplePos.toInt() - 1;
    {
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog& d) {
            auto& w = static_cast<Form_Batch_PC&>(d);
            touch(w.lbl_Sample[sampleIdx]);
            touch(w.lbl_Sample[sampleIdx + 1]);
            EXPECT_EQ(w.caption(sampleIdx + 1), S(""));
            touch(w.cmd_saveNow);
        });
        script.expect(S("Form_Dil_Details"), [&](QDialog& d) {
            touch(button(d, "cmdDilution(1)"));
            touch(button(d, "cmdVolume(2)"));
            touch(button(d, "cmdAction(0)"));
        });
        script.expect(S("Form_Dil_Details"), [&](QDialog& d) { touch(button(d, "cmdAction(2)")); });
        st.open(S("EDIT"), script);
    }
    const QString editedLine = pcb::sampleline::compose(samplePos, wo, cls, S("10"));
    row = st.q("select extra_1 from batch_positions where batch_id = " + batchId +
               " and sample_id = '" + wo.toStdString() + "'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(QString::fromStdString(row[0][0]), editedLine);
    EXPECT_TRUE(st.q("select 1 from batch_positions where batch_id = " + batchId +
                     " and position = " + std::to_string(stdPos) +
                     " and coalesce(sample_id, '') <> ''")
                    .empty());

    // The file: every line the LIMS holds from position 3 on, in position order, CR LF.
    const auto name = st.q(
        "select batch_name, file_name, date_completed is not null from batches "
        "where batch_id = " +
        batchId);
    ASSERT_EQ(name.size(), 1u);
    const QString path =
        QString::fromStdString((st.sim.runFolder() / (name[0][0] + ".run")).string());
    QByteArray expected;
    for (const auto& l : st.q("select extra_1 from batch_positions where batch_id = " + batchId +
                              " and position >= 3 and coalesce(extra_1, '') <> '' order by "
                              "position"))
        expected += QByteArray::fromStdString(l[0]) + "\r\n";
    EXPECT_TRUE(expected.contains(editedLine.toLatin1() + "\r\n"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(file.readAll(), expected);
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(name[0][1])), QDir::cleanPath(path));
    EXPECT_EQ(name[0][2], "1");
    EXPECT_EQ(st.app.ActiveBatchId, Value(QString()));
    EXPECT_TRUE(st.alerts.isEmpty()) << st.alerts.join(S(" | ")).toStdString();
}

// Two stations place on the same place: the one that comes second is refused by the LIMS. It
// is told why (the LIMS's message), the batch's places are loaded again so the place shows the
// other station's sample, the marker is off ("Append") and its window stays open for another
// choice.
TEST(BatchAgainstLims, APlaceTakenByAnotherStationIsRefusedAndSaid) {
    SimStation st;
    const auto picks = st.q(
        "select s.work_order_no, r.rack_desc, r.rack_id from samples s join tests t on "
        "t.lab_id = s.lab_id join racks r on r.rack_id = s.rack_id where t.test_group = "
        "'PrtCount' and t.status = 'READY' and r.curr_user is null and s.lab_code = 'KESTRA' "
        "order by s.work_order_no limit 2");
    ASSERT_EQ(picks.size(), 2u);
    const QString mine = QString::fromStdString(picks[0][0]);
    const QString theirs = QString::fromStdString(picks[1][0]);
    pcb::Rack& rack = st.app.currentRack();
    rack.Rack_Desc = QString::fromStdString(picks[0][1]);
    rack.Rack_id = QString::fromStdString(picks[0][2]);
    pcb::RackPositions& pos = rack.Pos.append();
    pos.Sample_Desc = mine;
    pos.Status = S("READY");
    rack.curr_Position = &pos;
    st.app.CurrentSampleId = mine;

    // The other station, on the same LIMS.
    pcb::AppState other;
    pcb::odbc::OdbcDriver otherDriver;
    pcb::Gateway otherGateway{otherDriver, other.ConnectionString, [](const QString&) {}};
    other.ConnectionString = st.app.ConnectionString;

    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog& d) {
                    auto& w = static_cast<Form_Batch_PC&>(d);
                    touch(w.cmd_Append);  // the dialog opens; the place is taken meanwhile
                    const int f = w.markedIndex();
                    EXPECT_EQ(f, -1);
                    EXPECT_EQ(w.cmd_Append->text(), S("Append"));
                    const int place = st.app.BatchPosition.toInt16().value_or(0) - 1;
                    ASSERT_GE(place, 2);
                    // The places were loaded again: the place shows the other station's sample.
                    EXPECT_EQ(w.caption(place), S("\r\n") + theirs);
                    EXPECT_EQ(w.shp_pos[place]->fillColour(), QColor(255, 128, 0));
                    EXPECT_EQ(w.shp_pos[place]->tag, S("SAMPLE"));
                    EXPECT_TRUE(w.isVisible());
                    w.reject();
                })
        .expect(S("Form_Dil_Details"), [&](QDialog& d) {
            const QString position = static_cast<pcb::ui::Form_Dil_Details&>(d).Sample_Position;
            const auto sql = pcb::batchsql::addToBatch(theirs, QString::fromStdString(picks[1][1]),
                                                       QString::fromStdString(picks[1][2]),
                                                       position + S(",") + theirs + S(",1,1,15"),
                                                       Value(417), Value(position), S("SAMPLE"));
            ASSERT_TRUE(sql.has_value());
            pcb::ResultSet rs = otherGateway.Run_SQL(*sql, true);
            ASSERT_FALSE(rs.eof());
            ASSERT_EQ(rs.field(S("ERROR")).toInt16(), std::int16_t{0});
            touch(button(d, "cmdAction(0)"));  // OK: refused
        });
    st.open(S("DEFAULT"), script);
    EXPECT_FALSE(st.app.BatchUpdated);
    ASSERT_EQ(st.alerts.size(), 1) << st.alerts.join(S(" | ")).toStdString();
    EXPECT_TRUE(st.alerts[0].contains(S("already holds sample ") + theirs))
        << st.alerts[0].toStdString();
    EXPECT_EQ(pos.Status, S("READY"));
}
