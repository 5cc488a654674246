// The whole road of one working session, through the real windows and the real LIMS link:
// the ODBC driver, unixODBC, FreeTDS and TCP to a lims-sim with its demo day. Start-up lands
// on the first outstanding rack, a technician logs in on the keyboard, places a rack sample
// and the control standard, edits the batch, writes the run file, locks and unlocks the
// station and leaves. The simulator's statement log must hold exactly the statements the
// station is designed to send, in order.
#include <QDate>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include <filesystem>

#include "batches/batch.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "racks/ui/form_search.h"
#include "station/ui/form_header.h"
#include "support/sim_station.h"

namespace {

using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using pcb::ui::Form_Login;
using pcb::ui::Form_Rack;
using pcb::ui::Form_Test;
using namespace testsupport;

QString workOrderAt(pcb::AppState& app, int index) {
    return app.currentRack().Pos(index + 1).Sample_Desc;
}

// The session; with `encrypted` lims-sim has a certificate and requires encryption, and the
// station's DSN requires it and checks the certificate (the road of scripts/demo).
void workingSession(bool encrypted) {
    SimOptions options;
    options.encrypted = encrypted;
    StationOnSim session(options);
    auto& [sim, modals, alerts, st] = session;
    modals.deadlineMs = 20000;

    // ---- start-up: the search window picks the first outstanding rack by itself
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    Form_Login& login = st.start();
    ASSERT_TRUE(modals.allConsumed());
    pcb::AppState& app = st.app;
    EXPECT_EQ(app.currentRack().Rack_Desc, QStringLiteral("R01"));
    EXPECT_EQ(app.currentRack().Rack_id, QStringLiteral("101"));
    EXPECT_EQ(app.AppStatus, QStringLiteral("IDLE"));
    EXPECT_TRUE(login.isVisible());

    // ---- login on the on-screen keyboard
    modals.expect(QStringLiteral("Form_KeyInput"), [](QDialog& d) {
        auto& kb = static_cast<pcb::ui::Form_KeyInput&>(d);
        for (const QChar c : kTechPassword.left(4)) kb.txt_Input->insert(QString(c));
        // On screen the typed password shows as stars only.
        EXPECT_EQ(kb.txt_Input->displayText(), QStringLiteral("****"));
        kb.txt_Input->clear();
        typeOnKeypad(kb, kTechPassword);
    });
    click(login.cmd_Login);
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
    EXPECT_EQ(app.currentEmployee().Emp_Num, 417);
    EXPECT_FALSE(login.isVisible());
    Form_Rack& rack = st.get<Form_Rack>();
    Form_Test& test = st.get<Form_Test>();
    EXPECT_TRUE(rack.isVisible());

    // ---- a READY rack position to the batch window, placed with its dilution
    const int index = firstReady(app);
    ASSERT_GE(index, 0);
    const QString wo = workOrderAt(app, index);
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), [](QDialog& d) {
        auto& dil = static_cast<Form_Dil_Details&>(d);
        click(dil.cmdVisc[2]);      // HIGH
        click(dil.cmdDilution[1]);  // NON-STANDARD
        click(dil.cmdVolume[2]);    // 10 mls
        click(dil.cmdAction[0]);    // OK
    });
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("DONE"));
    EXPECT_EQ(cell(sim,
                   "select t.status from tests t join samples s on s.lab_id = t.lab_id "
                   "where s.work_order_no = '" +
                       wo.toStdString() + "' and t.test_group = 'PrtCount' order by t.run_no desc"),
              "PENDING");

    // ---- the control standard
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), [](QDialog& d) {
        auto& dil = static_cast<Form_Dil_Details&>(d);
        click(dil.cmdVisc[0]);      // LOW
        click(dil.cmdDilution[0]);  // STANDARD
        click(dil.cmdAction[0]);    // OK
    });
    click(test.img_std);
    ASSERT_TRUE(modals.allConsumed());

    // ---- edit mode: position 6 changed, position 5 deleted, then "Save to File"
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), [](QDialog& dd) {
            auto& dil = static_cast<Form_Dil_Details&>(dd);
            click(dil.cmdVisc[3]);    // VERY HIGH
            click(dil.cmdAction[0]);  // OK
        });
        click(batch.lbl_Sample[5]);
        modals.expect(QStringLiteral("Form_Dil_Details"), [](QDialog& dd) {
            click(static_cast<Form_Dil_Details&>(dd).cmdAction[2]);  // DELETE
        });
        click(batch.lbl_Sample[4]);
        click(batch.cmd_saveNow);
    });
    click(test.img_Batch);
    ASSERT_TRUE(modals.allConsumed());

    const QString batchName =
        QStringLiteral("PC002_") +
        QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyyMMdd")) +
        QStringLiteral("_001");
    const std::string runFile = (sim.runFolder() / (batchName.toStdString() + ".run")).string();

    // ---- the run file, byte for byte: positions 3 to 7 in order, 5 deleted, CR LF ends
    const QByteArray expectedFile = QByteArrayLiteral(
        "3,PRCCTRL,1,1,15\r\n"
        "4,00410041,2,1,15\r\n"
        "6,00410021,2,3,10\r\n"
        "7,PRCCTRL,1,1,15\r\n");
    ASSERT_EQ(wo, QStringLiteral("00410021"));
    QFile written(QString::fromStdString(runFile));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << runFile;
    EXPECT_EQ(written.readAll(), expectedFile);
    written.close();
    // Nothing else in the run folder (no temporary file left).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sim.runFolder()),
                            std::filesystem::directory_iterator()),
              1);

    // ---- the LIMS closed the batch with the file's full path
    const auto closed = sim.query(
        "select file_name, completed_by, date_completed is not null from batches "
        "where batch_id = 2");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0][0], runFile);
    EXPECT_EQ(closed[0][1], "VB:Set_Batch_Closed");
    EXPECT_EQ(closed[0][2], "1");
    EXPECT_TRUE(app.ActiveBatchId.toText().isEmpty());
    EXPECT_EQ(cell(sim, "select count(*) from batch_positions where batch_id = 2"), "4");

    // ---- FIND picks R01 again: now the technician holds it in the LIMS
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto& search = static_cast<pcb::ui::Form_Search&>(d);
        search.lst_os->setCurrentRow(0);
        click(search.lbl_getRack);
    });
    click(rack.bttn_Nav[2]);
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Rack_Desc, QStringLiteral("R01"));
    EXPECT_EQ(cell(sim,
                   "select curr_user || ' ' || curr_station from racks "
                   "where rack_id = 101"),
              "417 PARTICLE COUNT BATCH");

    // ---- lock and unlock
    click(st.get<pcb::ui::Form_Header>().img_Login);
    EXPECT_EQ(app.AppStatus, QStringLiteral("HIBERNATE"));
    EXPECT_TRUE(login.isVisible());
    EXPECT_FALSE(rack.isVisible());
    modals.expect(QStringLiteral("Form_KeyInput"), typePassword(kTechPassword));
    click(login.cmd_Login);
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
    EXPECT_TRUE(rack.isVisible());

    // ---- exit from the rack window releases the rack and ends the program
    click(rack.lbl_Exit);
    QTRY_VERIFY_WITH_TIMEOUT(st.ended, 10000);
    EXPECT_FALSE(st.loaded<Form_Rack>());
    EXPECT_EQ(cell(sim, "select coalesce(curr_user, 'free') from racks where rack_id = 101"),
              "free");

    // ---- every statement, in order, exactly as designed
    const std::string lab = "KESTRA";
    const std::string group = "PrtCount";
    const std::string station = "PARTICLE COUNT BATCH";
    const std::string outstandingRacks = std::string("labrack.dbo.outstanding_racks ") +
                                         " @lab_code = '" + lab + "' " + ", @test_group = '" +
                                         group + "' " + ", @priority = null" +
                                         ", @weight_required = 1, @isWeighed = 0 ";
    const auto rackTests = [&](const std::string& desc) {
        return std::string("exec labrack.dbo.outstanding_rackTests ") + "@rack_desc = '" + desc +
               "', " + "@test_group = '" + group + "'" +
               ", @weight_required = 1, @showWeighed = 0 ";
    };
    const auto acquisition = [&](const std::string& empNum, const std::string& action) {
        return std::string("exec labrack.dbo.rack_acquisition_upd @rack_id = ") + "101" + ", " +
               "@emp_num = " + empNum + ", " + "@station = '" + station + "', " + "@action = '" +
               action + "'";
    };
    const std::string priorities = std::string("labrack.dbo.get_rack_priority ") + "'" + lab +
                                   "' " + ", '" + group + "' " + ", 0" + ", 0" + ", 0";
    const std::string openBatches =
        std::string("select  ibl.* ") + "from    labrack.dbo.instrument_batch_log ibl (nolock) " +
        "Where   ibl.Date_Completed is null " + "and     ibl.[fileName] is null " +
        "and     test_group = '" + group + "' " + "and     lab_code = '" + "KESTRA" + "' ";
    // The log shows the password as stars (the simulator masks @UserPassword).
    const std::string login1 = std::string("exec lab.dbo.validate_password @source = 'Vaq', ") +
                               "@UserPassword = '" + "*****" + "', " + "@labcode = '" + lab + "'";
    const std::string batchSamples =
        std::string("exec labrack.dbo.get_batch_samples @batch_id = ") + "2" + ", " +
        "@lab_code = " + "'KESTRA'" + ", " + "@instrument_id = " + "'PC002'" + ", " +
        "@test_group = " + "'PrtCount'";
    const auto place = [&](const std::string& id, const std::string& line, const std::string& pos,
                           const std::string& type) {
        return std::string("exec labrack.dbo.set_PC_D76457_10_Bath ") + "@sampleId = '" + id +
               "', " + "@extra = 'RD=" + "R01" + "RID=" + "101" + "', " + "@extra1 = '" + line +
               "', " + "@empNum = " + "417" + ", " + "@position = " + pos + ", " +
               "@sampleType = '" + type + "', " + "@action = 'ADD', " + "@test = 0";
    };
    const std::string expected[] = {
        // start-up: the rack list, the first rack, its acquisition (nobody is logged in yet:
        // the employee number is -1), the priority filters, the open batch
        outstandingRacks,
        rackTests("R01"),
        acquisition("-1", "GET"),
        priorities,
        openBatches,
        // login: the rack on screen acquired for the technician
        login1,
        acquisition("417", "GET"),
        // the rack sample: open batch, its positions, the placement at 6
        openBatches,
        batchSamples,
        place("00410021", "6,00410021,2,2,10", "6", "SAMPLE"),
        // the control standard at 7 (the open batch was known before each placement: it is
        // not looked up again after it)
        openBatches,
        batchSamples,
        place("PRCCTRL", "7,PRCCTRL,1,1,15", "7", "STANDARD"),
        // edit mode: position 6 changed, the grid reloaded; position 5 emptied, reloaded
        openBatches,
        batchSamples,
        place("00410021", "6,00410021,2,3,10", "6", "SAMPLE"),
        batchSamples,
        std::string("exec labrack.dbo.set_Batch_Sample_del @batch_id = ") + "2" +
            ", @position = " + "5",
        batchSamples,
        // "Save to File": the folder, then the batch closed with the file's full path
        std::string("select batchfile_location = labrack.dbo.get_batchfile_directory('") + "PC002" +
            "', '" + "PrtCount" + "')",
        std::string("exec labrack.dbo.Set_Batch_Closed @batch_id = ") + "2" + ", " +
            "@file_name = '" + runFile + "', " + "@completedBy = 'VB:Set_Batch_Closed'",
        // FIND: the rack released, the list, R01 loaded and acquired by the technician
        acquisition("417", "PUT"),
        outstandingRacks,
        rackTests("R01"),
        acquisition("417", "GET"),
        // unlock
        login1,
        // exit
        acquisition("417", "PUT"),
    };
    const std::vector<std::string> log = statements(sim);
    EXPECT_EQ(joined(log), joined({std::begin(expected), std::end(expected)}));

    // ---- no secret anywhere the technician or the log could show it
    for (const QString& a : alerts) {
        EXPECT_FALSE(a.contains(kConnectionPassword));
        EXPECT_FALSE(a.contains(kTechPassword));
    }
    for (const std::string& line : sim.statementLog()) {
        EXPECT_EQ(line.find(kConnectionPassword.toStdString()), std::string::npos);
        EXPECT_EQ(line.find(kTechPassword.toStdString()), std::string::npos);
    }
    EXPECT_TRUE(alerts.empty());
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST(EndToEnd, WorkingSessionThroughTheRealRoad) {
    workingSession(false);
}

TEST(EndToEnd, WorkingSessionThroughTheEncryptedRoad) {
    workingSession(true);
}

}  // namespace
