// Faults survived, through the real road: the LIMS down or stopped in the middle of work,
// statements timing out, connections dropped, provider messages and procedure errors, a slow
// LIMS under repeated touches. Each test says what the technician sees and what the LIMS
// holds afterwards.
#include <gtest/gtest.h>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "racks/ui/form_search.h"
#include "support/sim_station.h"

namespace {

using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using pcb::ui::Form_Rack;
using pcb::ui::Form_Search;
using pcb::ui::Form_Test;
using namespace testsupport;
namespace fs = std::filesystem;

// The rack shows no sample (its 20 places are empty).
bool noSample(pcb::AppState& app) {
    const pcb::RackPosList& pos = app.currentRack().Pos;
    for (int k = 1; k <= pos.count(); ++k)
        if (!pos(k).Status.isEmpty()) return false;
    return true;
}

std::string openBatchCompleted(const SimProcess& sim) {
    return cell(sim, "select coalesce(date_completed, 'open') from batches where batch_id = 2");
}

struct Faults : ::testing::Test, StationOnSim {};

bool mentionsSecret(const QString& text) {
    return text.contains(kConnectionPassword) || text.contains(kTechPassword);
}

TEST_F(Faults, LimsDownAtStartUpIsSaidOnceAndTheStationWorksWhenItReturns) {
    sim.stop();
    modals.deadlineMs = 20000;
    // The rack list cannot be read: one alert, then the (empty) search window for the
    // technician, who leaves it.
    modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
    modals.expect(QStringLiteral("Form_Search"),
                  [](QDialog& d) { click(static_cast<Form_Search&>(d).lbl_Exit); });
    pcb::ui::Form_Login& login = st.start();
    EXPECT_TRUE(modals.allConsumed());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral(
        "The LIMS database cannot be reached through the data source LIMSLINK_ODBC.")))
        << alerts[0].toStdString();
    EXPECT_FALSE(mentionsSecret(alerts[0]));
    EXPECT_TRUE(st.app.currentRack().Rack_Desc.isEmpty());
    EXPECT_TRUE(login.isVisible());

    // The LIMS is back: the login is checked, and FIND lists and loads a rack.
    sim.restart();
    modals.expect(QStringLiteral("Form_KeyInput"), typePassword(kTechPassword));
    click(login.cmd_Login);
    EXPECT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
    EXPECT_EQ(st.app.currentEmployee().Emp_Num, 417);
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto& search = static_cast<Form_Search&>(d);
        ASSERT_GT(search.lst_os->count(), 1);
        search.lst_os->setCurrentRow(0);
        click(search.lbl_getRack);
    });
    st.get<Form_Rack>().bttn_Nav_Click(2);  // FIND
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(st.app.currentRack().Rack_Desc, QStringLiteral("R01"));
    EXPECT_GT(st.app.currentRack().Pos.count(), 0);
    EXPECT_EQ(alerts.size(), 1u);
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(Faults, LimsStoppedDuringAPlacementLosesNothingAndThePlacementWorksAfterwards) {
    modals.deadlineMs = 30000;
    startAndLogin(st, modals);
    pcb::AppState& app = st.app;
    Form_Rack& rack = st.get<Form_Rack>();
    const int index = firstReady(app);
    ASSERT_GE(index, 0);
    const QString wo = app.currentRack().Pos(index + 1).Sample_Desc;

    // The simulator dies while the placement statement is on its way.
    sim.setFaults("match=set_PC_D76457_10_Bath delay=3000\n");
    auto watcher = std::make_unique<StopWhenSent>(sim, "set_PC_D76457_10_Bath");
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), okHigh10);
        click(batch.cmd_Append);
        // Not placed: the batch window stays open for another try; the technician closes it.
        EXPECT_TRUE(batch.isVisible());
        click(batch.cmd_saveFile);  // "Close"
    });
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    watcher->join();
    EXPECT_TRUE(watcher->stopped());
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("READY"));

    // Back again: the LIMS holds nothing of the lost placement, and the placement works once.
    sim.setFaults("");
    sim.restart();
    EXPECT_EQ(placedCount(sim, wo), "0");
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), okHigh10);
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("DONE"));
    EXPECT_EQ(placedCount(sim, wo), "1");
    EXPECT_TRUE(alerts.empty());
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(Faults, LimsStoppedDuringARackLoadLeavesAnEmptyRackAndTheNextLoadWorks) {
    modals.deadlineMs = 30000;
    startAndLogin(st, modals);
    pcb::AppState& app = st.app;
    Form_Rack& rack = st.get<Form_Rack>();
    ASSERT_EQ(app.currentRack().Rack_Desc, QStringLiteral("R01"));

    // The rack's positions are read on the connection kept from the list before them; the
    // LIMS dies while it runs. A read is asked again on a new connection, which cannot be
    // opened: the outage is said then, once. The rack shows no sample and no identifier, so
    // no acquisition is sent.
    st.gateway().setConnectionReuse(std::chrono::seconds(60));
    sim.setFaults("match=outstanding_rackTests delay=3000\n");
    sim.clearStatementLog();
    auto watcher = std::make_unique<StopWhenSent>(sim, "outstanding_rackTests");
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
    click(rack.bttn_Nav[1]);  // NEXT
    watcher->join();
    EXPECT_TRUE(watcher->stopped());
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_TRUE(noSample(app));
    EXPECT_TRUE(app.currentRack().Rack_id.isEmpty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("cannot be reached")));

    // The next action while the LIMS is still down says nothing more.
    modals.expect(QStringLiteral("Form_Search"),
                  [](QDialog& d) { click(static_cast<Form_Search&>(d).lbl_Exit); });
    st.get<Form_Rack>().bttn_Nav_Click(2);  // FIND
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(alerts.size(), 1u);

    sim.setFaults("");
    sim.restart();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto& search = static_cast<Form_Search&>(d);
        search.lst_os->setCurrentRow(1);
        click(search.lbl_getRack);
    });
    st.get<Form_Rack>().bttn_Nav_Click(2);  // FIND
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Rack_Desc, QStringLiteral("R02"));
    EXPECT_GT(app.currentRack().Pos.count(), 0);
    EXPECT_EQ(cell(sim, "select curr_user from racks where rack_id = 102"), "417");
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(Faults, LimsStoppedDuringSaveToFileKeepsTheBatchOpenAndASecondSaveClosesIt) {
    modals.deadlineMs = 30000;
    startAndLogin(st, modals);
    pcb::AppState& app = st.app;
    Form_Test& test = st.get<Form_Test>();
    const QString name = app.ActiveBatchName.toText();
    ASSERT_FALSE(name.isEmpty());
    const fs::path file = sim.runFolder() / (name.toStdString() + ".run");

    // The file is written, then the LIMS dies while the batch is being closed: the technician
    // is told the batch is still open, and it stays open in the LIMS and in the station.
    sim.setFaults("match=Set_Batch_Closed delay=3000\n");
    auto watcher = std::make_unique<StopWhenSent>(sim, "Set_Batch_Closed");
    std::vector<QString> closeAlerts;
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(closeAlerts));
        click(batch.cmd_saveNow);
        EXPECT_TRUE(batch.isVisible());
        click(batch.cmd_Exit);
    });
    click(test.img_Batch);
    watcher->join();
    EXPECT_TRUE(watcher->stopped());
    EXPECT_TRUE(modals.allConsumed());
    ASSERT_EQ(closeAlerts.size(), 1u);
    EXPECT_TRUE(closeAlerts[0].contains(QStringLiteral("did not confirm")));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(app.ActiveBatchName.toText(), name);
    sim.setFaults("");
    sim.restart();
    EXPECT_EQ(openBatchCompleted(sim), "open");

    // With the LIMS stopped before "Save to File", the run folder cannot be asked for: the
    // designed message, nothing written, the batch open.
    fs::remove(file);
    sim.stop();
    modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));  // the outage, once
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        // The lines read before the outage are still held: "Save to File" is offered.
        ASSERT_TRUE(batch.cmd_saveNow->isVisible());
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
        click(batch.cmd_saveNow);
        click(batch.cmd_Exit);
    });
    click(test.img_Batch);
    EXPECT_TRUE(modals.allConsumed());
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("cannot be reached")));
    EXPECT_EQ(alerts[1], QStringLiteral("folder does not exist!"));
    sim.restart();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(openBatchCompleted(sim), "open");

    // A second "Save to File" with the LIMS back closes the batch.
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_saveNow); });
    click(test.img_Batch);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_NE(openBatchCompleted(sim), "open");
    for (const auto& a : alerts) EXPECT_FALSE(mentionsSecret(a));
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(Faults, AStatementTimingOutOnceIsRunTwiceAndItsResultUsed) {
    startAndLogin(st, modals);
    // A short statement limit, so a real timeout is quick (set after the login, whose
    // password hashing may take a while in a sanitizer build).
    st.gateway().setTimeouts(2, 10);
    sim.setFaults("match=outstanding_rackTests delay=5000 times=1\n");
    sim.clearStatementLog();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    click(st.get<Form_Rack>().bttn_Nav[1]);  // NEXT
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(sent(sim, "outstanding_rackTests"), 2);
    EXPECT_EQ(st.app.currentRack().Rack_Desc, QStringLiteral("R02"));
    EXPECT_GT(st.app.currentRack().Pos.count(), 0);
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;  // no alert either
}

TEST_F(Faults, AStatementAlwaysTimingOutRunsFiveTimesThenGivesTheEmptyResultWithoutAlert) {
    startAndLogin(st, modals);
    st.gateway().setTimeouts(1, 10);
    sim.setFaults("match=outstanding_rackTests delay=5000\n");
    sim.clearStatementLog();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    click(st.get<Form_Rack>().bttn_Nav[1]);  // NEXT
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(sent(sim, "outstanding_rackTests"), 5);
    EXPECT_TRUE(noSample(st.app));
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;  // no alert
}

TEST_F(Faults, ConnectionDroppedInTheMiddleOfAResult) {
    modals.deadlineMs = 20000;
    startAndLogin(st, modals);
    pcb::AppState& app = st.app;
    // One connection per statement: a read cut off on a kept connection would be asked again.
    st.gateway().setConnectionReuse(std::chrono::seconds(0));

    // The batch positions are cut off after their column list: an empty grid, no alert.
    sim.setFaults("match=get_batch_samples drop=1 times=1\n");
    modals.expect(QStringLiteral("Form_Batch_PC"), [](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        for (int i = 0; i < Form_Batch_PC::kPlaces; ++i)
            EXPECT_TRUE(batch.caption(i).trimmed().isEmpty()) << i;
        click(batch.cmd_Exit);
    });
    click(st.get<Form_Test>().img_Batch);
    EXPECT_TRUE(modals.allConsumed());

    // The placement is cut off after the LIMS ran it: whether it was placed is not known, so
    // the marker stays; the technician's next touch asks the LIMS first, which holds it, and
    // the placement ends as placed, once.
    const int index = firstReady(app);
    ASSERT_GE(index, 0);
    const QString wo = app.currentRack().Pos(index + 1).Sample_Desc;
    sim.setFaults("match=set_PC_D76457_10_Bath drop=1 times=1\n");
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), okHigh10);
        click(batch.cmd_Append);  // no answer
        ASSERT_TRUE(batch.isVisible());
        EXPECT_GE(batch.markedIndex(), 2);
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
        click(batch.cmd_Append);  // asks the LIMS: placed after all
        EXPECT_FALSE(batch.isVisible());
    });
    click(st.get<Form_Rack>().lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("DONE"));
    EXPECT_EQ(placedCount(sim, wo), "1");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("The LIMS has answered: vial ") + wo +
                                     QStringLiteral(" is placed in position ")))
        << alerts[0].toStdString();
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(Faults, ProviderMessagesAreShownInOneAlertAndTheResultIsStillUsed) {
    modals.deadlineMs = 20000;
    startAndLogin(st, modals);
    sim.setFaults(
        "match=get_batch_samples info=\"50001:10:Batch is nearly full\" "
        "info=\"50002:0:Second note\" times=1\n");
    modals.expect(QStringLiteral("Form_Batch_PC"), [](QDialog& d) {
        onceOnTop(d, [&d]() {
            auto& batch = static_cast<Form_Batch_PC&>(d);
            EXPECT_TRUE(batch.caption(2).contains(QStringLiteral("PRCCTRL")));  // rows read
            click(batch.cmd_Exit);
        });
    });
    modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
    click(st.get<Form_Test>().img_Batch);
    EXPECT_TRUE(modals.allConsumed());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("Error[50001]\r\n\r\n")));
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("Batch is nearly full")));
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("Error[50002]\r\n\r\n")));
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("Second note")));
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(Faults, ProcedureErrorsWithAndWithoutMessage) {
    modals.deadlineMs = 20000;
    startAndLogin(st, modals);
    Form_Test& test = st.get<Form_Test>();
    const QString name = st.app.ActiveBatchName.toText();

    // A raised error (no result row, no MESSAGE column): the file stays written, the batch
    // stays open in the LIMS, and the technician is told so instead of seeing it close.
    sim.setFaults(
        "match=\"exec labrack.dbo.Set_Batch_Closed*\" "
        "error=\"50000:16:Batch is locked by another station\" times=1\n");
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
        click(batch.cmd_saveNow);
        click(batch.cmd_Exit);
    });
    click(test.img_Batch);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_TRUE(fs::exists(sim.runFolder() / (name.toStdString() + ".run")));
    EXPECT_EQ(openBatchCompleted(sim), "open");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("did not confirm")));
    alerts.clear();

    // The procedure's own refusal (ERROR row with MESSAGE): the batch was closed behind the
    // station's back; its MESSAGE is shown.
    sim.setFaults("");
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        sim.query(
            "UPDATE batches SET date_completed = datetime('now'), file_name = 'x.run' "
            "WHERE batch_id = 2");
        click(static_cast<Form_Batch_PC&>(d).cmd_saveNow);
    });
    modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
    click(test.img_Batch);
    EXPECT_TRUE(modals.allConsumed());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].trimmed().isEmpty());
    EXPECT_EQ(alerts[0], alerts[0].trimmed());
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(Faults, SlowLimsAndRepeatedTouchesPlaceOnce) {
    modals.deadlineMs = 20000;
    startAndLogin(st, modals);
    st.gateway().setTimeouts(3, 10);
    pcb::AppState& app = st.app;
    Form_Rack& rack = st.get<Form_Rack>();
    const int index = firstReady(app);
    ASSERT_GE(index, 0);
    QWidget* position = rack.lbl_sample[static_cast<std::size_t>(index)];
    const QString wo = app.currentRack().Pos(index + 1).Sample_Desc;

    // The batch load and the placement answer late, inside the 3 s limit.
    sim.setFaults("match=get_batch_samples delay=2000\nmatch=set_PC_D76457_10_Bath delay=2000\n");
    const auto touch = [](QWidget* w) {
        const QPoint c = w->rect().center();
        QCoreApplication::postEvent(
            w, new QMouseEvent(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            w, new QMouseEvent(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier));
    };
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), [&](QDialog& dd) {
            auto& dil = static_cast<Form_Dil_Details&>(dd);
            // Impatient touches while the LIMS is slow: OK again, Append, the rack position.
            touch(dil.cmdAction[0]);
            touch(batch.cmd_Append);
            touch(position);
            okHigh10(dd);
        });
        click(batch.cmd_Append);
    });
    click(position);
    click(position);  // once more after it turned DONE: nothing opens
    QTest::qWait(0);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("DONE"));
    EXPECT_EQ(placedCount(sim, wo), "1");
    EXPECT_EQ(sent(sim, "set_PC_D76457_10_Bath"), 1);
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

}  // namespace
