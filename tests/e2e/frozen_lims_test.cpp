// A LIMS that accepts connections but does not answer (lims-sim stopped with SIGSTOP, or a
// statement held in a fault delay), through the real road: the first picture at start-up, the
// waiting picture that repaints and counts, "Stop waiting", and what the LIMS and the station
// hold afterwards.
#include <gtest/gtest.h>
#include <QTest>

#include <chrono>

#include "app/startup_screen.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "data/ui/waiting_picture.h"
#include "racks/ui/form_search.h"
#include "support/sim_station.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using pcb::ui::Form_Rack;
using pcb::ui::Form_Search;
using pcb::ui::Form_Test;
using pcb::ui::WaitingPicture;
using namespace testsupport;

struct FrozenLims : ::testing::Test, StationOnSim {};

// What the technician saw of the waiting picture, and the touch on "Stop waiting" as soon as
// it is offered.
struct Watch {
    QStringList seconds;  // the counts shown, in order
    QString source;
    QWidget* over = nullptr;  // the window the picture belongs to
    int stops = 0;
    bool painted = false;

    void install(SimStation& st) {
        st.station->limsWait().stopAfter = 1000ms;
        st.station->limsWait().onPass = [this](WaitingPicture& p) {
            if (!p.isVisible()) return;
            if (source.isEmpty()) {
                source = p.lbl_Source->text();
                over = p.parentWidget();
                const QImage image = p.grab().toImage();
                painted = image.pixelColor(5, 5) != image.pixelColor(1, 1);  // panel in border
            }
            if (seconds.isEmpty() || seconds.back() != p.lbl_Seconds->text())
                seconds.append(p.lbl_Seconds->text());
            if (p.stopOffered()) {
                ++stops;
                QTest::mouseClick(p.cmd_StopWaiting, Qt::LeftButton);
            }
        };
    }
};

TEST_F(FrozenLims, StartUpShowsItsFirstPictureAtOnceAndTheTechnicianCanStopWaiting) {
    sim.freeze();
    modals.deadlineMs = 30000;
    modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));  // the outage, once
    modals.expect(QStringLiteral("Form_Search"),
                  [](QDialog& d) { click(static_cast<Form_Search&>(d).lbl_Exit); });
    Watch watch;
    watch.install(st);
    const auto launched = Clock::now();
    Clock::duration firstPicture{};
    bool firstShown = false;
    st.station->onFirstPicture = [&](pcb::ui::StartupScreen& s) {
        firstPicture = Clock::now() - launched;
        firstShown = s.isVisible();
    };
    pcb::ui::Form_Login& login = st.start();

    EXPECT_LT(firstPicture, 3s);
    EXPECT_TRUE(firstShown);
    EXPECT_TRUE(login.isVisible());
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_GE(watch.stops, 1);
    EXPECT_EQ(watch.source, QStringLiteral("Data source LIMSLINK_ODBC"));
    EXPECT_TRUE(watch.painted);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("LIMSLINK_ODBC")));
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("stopped waiting")));
    EXPECT_FALSE(alerts[0].contains(kConnectionPassword));

    // The LIMS comes back: the abandoned connections are let go, and the login works.
    sim.thaw();
    modals.expect(QStringLiteral("Form_KeyInput"), typePassword(kTechPassword));
    click(login.cmd_Login);
    EXPECT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
    QTRY_COMPARE_WITH_TIMEOUT(st.gateway().attemptsRunning(), 0, 20000);
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

// The LIMS freezes as the placement is sent: the waiting picture comes over the dilution
// dialog and counts; "Stop waiting" ends it as a failed placement (the position stays READY,
// the batch window stays open), and once the LIMS resumes, the placement that was never sent
// is not run, and placing again places once.
TEST_F(FrozenLims, AFrozenPlacementIsStoppedNotCountedAndNeverDoubled) {
    modals.deadlineMs = 30000;
    startAndLogin(st, modals);
    Watch watch;
    watch.install(st);
    pcb::AppState& app = st.app;
    Form_Rack& rack = st.get<Form_Rack>();
    const int index = firstReady(app);
    ASSERT_GE(index, 0);
    const QString wo = app.currentRack().Pos(index + 1).Sample_Desc;

    QWidget* dilution = nullptr;
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), [&](QDialog& dd) {
            dilution = &dd;
            sim.freeze();
            modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
            okHigh10(dd);
        });
        click(batch.cmd_Append);
        EXPECT_TRUE(batch.isVisible());  // not placed: open for another try
        click(batch.cmd_saveFile);       // "Close"
    });
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(watch.stops, 1);
    EXPECT_EQ(watch.over, dilution);
    EXPECT_TRUE(watch.seconds.contains(QStringLiteral("0 s")));
    EXPECT_TRUE(watch.seconds.contains(QStringLiteral("1 s")));  // it repainted as it counted
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("stopped waiting")));
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("READY"));

    sim.thaw();
    QTRY_COMPARE_WITH_TIMEOUT(st.gateway().attemptsRunning(), 0, 20000);
    EXPECT_EQ(placedCount(sim, wo), "0");
    EXPECT_EQ(sent(sim, "set_PC_D76457_10_Bath"), 0);

    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), okHigh10);
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("DONE"));
    EXPECT_EQ(placedCount(sim, wo), "1");
    EXPECT_EQ(sent(sim, "set_PC_D76457_10_Bath"), 1);
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

// A statement that reached the LIMS and is held there (a fault delay): "Stop waiting" cancels
// it, so the LIMS never runs it; the station counts it as not done. For a placement and for
// the batch close of "Save to File".
TEST_F(FrozenLims, AStatementStoppedWhileTheLimsHoldsItIsNotRunThere) {
    modals.deadlineMs = 30000;
    startAndLogin(st, modals);
    Watch watch;
    watch.install(st);
    pcb::AppState& app = st.app;
    Form_Rack& rack = st.get<Form_Rack>();
    const int index = firstReady(app);
    ASSERT_GE(index, 0);
    const QString wo = app.currentRack().Pos(index + 1).Sample_Desc;

    sim.setFaults(
        "match=set_PC_D76457_10_Bath delay=60000 times=1\n"
        "match=Set_Batch_Closed delay=60000 times=1\n");
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), [&](QDialog& dd) {
            modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
            okHigh10(dd);
        });
        click(batch.cmd_Append);
        click(batch.cmd_saveFile);  // "Close"
    });
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Pos(index + 1).Status, QStringLiteral("READY"));
    QTRY_COMPARE_WITH_TIMEOUT(st.gateway().attemptsRunning(), 0, 5000);  // cancelled at once
    EXPECT_EQ(sent(sim, "set_PC_D76457_10_Bath"), 1);
    EXPECT_EQ(placedCount(sim, wo), "0");

    // Placed again (no delay now): once.
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), okHigh10);
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_EQ(placedCount(sim, wo), "1");

    // "Save to File": the file is written, the close is held and stopped: the technician is
    // told (the outage, then that the batch is not confirmed closed), and the batch stays open
    // in the LIMS and in the station.
    const QString name = app.ActiveBatchName.toText();
    ASSERT_FALSE(name.isEmpty());
    std::vector<QString> closeAlerts;
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(closeAlerts));
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(closeAlerts));
        click(batch.cmd_saveNow);
        click(batch.cmd_Exit);
    });
    click(st.get<Form_Test>().img_Batch);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(watch.stops, 2);
    EXPECT_EQ(app.ActiveBatchName.toText(), name);
    QTRY_COMPARE_WITH_TIMEOUT(st.gateway().attemptsRunning(), 0, 5000);
    EXPECT_EQ(sent(sim, "Set_Batch_Closed"), 1);
    EXPECT_EQ(cell(sim,
                   "select coalesce(date_completed, 'open') from batches where "
                   "batch_name = '" +
                       name.toStdString() + "'"),
              "open");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("stopped waiting")));
    ASSERT_EQ(closeAlerts.size(), 2u);
    EXPECT_TRUE(closeAlerts[0].contains(QStringLiteral("stopped waiting")));
    EXPECT_TRUE(closeAlerts[1].contains(QStringLiteral("did not confirm")));
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

}  // namespace

namespace {

int heldRacks(const testsupport::SimProcess& sim) {
    return std::stoi(cell(sim, "select count(*) from racks where curr_user is not null"));
}

}  // namespace

// On a stop signal the station releases its rack as a best effort, with at most a few seconds
// for the LIMS, and shows nothing: with the LIMS up the rack is free again; stopped or frozen,
// the station still leaves within the limit.
TEST(StationStop, TheRackIsReleasedWithinTheLimitAndNothingIsShown) {
    for (const char* lims : {"up", "stopped", "frozen"}) {
        SCOPED_TRACE(lims);
        const std::string how = lims;
        StationOnSim s;
        const int before = heldRacks(s.sim);
        startAndLogin(s.st, s.modals);
        ASSERT_EQ(heldRacks(s.sim), before + 1);
        if (how == "stopped") s.sim.stop();
        if (how == "frozen") s.sim.freeze();
        const std::size_t shown = s.modals.shown().size();
        const auto began = Clock::now();
        s.st.station->stop();
        s.st.windows().unloadAll();  // what the program does once its event loop has ended
        const auto took = Clock::now() - began;
        EXPECT_LT(took, 4s);
        EXPECT_EQ(s.modals.shown().size(), shown);  // no alert, no question
        for (const auto& f : s.modals.failures()) ADD_FAILURE() << f;
        if (how == "frozen") s.sim.thaw();
        if (how == "stopped") s.sim.restart();
        EXPECT_EQ(heldRacks(s.sim), how == "up" ? before : before + 1);
    }
}
