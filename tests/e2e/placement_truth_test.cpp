// What the batch window shows after a placement the LIMS did not take, through the real road:
// a place another station filled first shows that station's sample after the refusal, and a
// placement whose wait was stopped keeps its marker until the LIMS answers again, then shows
// what the LIMS holds.
#include <gtest/gtest.h>
#include <QTest>

#include <chrono>

#include "batches/tray_check.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "data/ui/waiting_picture.h"
#include "support/sim_station.h"

namespace {

using namespace std::chrono_literals;
using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Rack;
using namespace testsupport;

struct PlacementTruth : ::testing::Test, StationOnSim {};

// The colour of a place inside its border, as the window paints it.
QColor fillOf(Form_Batch_PC& w, int i) {
    const QRect r = w.shp_pos[static_cast<std::size_t>(i)]->rect();
    return w.grab().toImage().pixelColor(r.left() + 4, r.top() + 4);
}

TEST_F(PlacementTruth, APlaceAnotherStationFilledFirstShowsItsSampleAfterTheRefusal) {
    startAndLogin(st, modals);
    Form_Rack& rack = st.get<Form_Rack>();
    const int index = firstReady(st.app);
    ASSERT_GE(index, 0);
    const QString wo = st.app.currentRack().Pos(index + 1).Sample_Desc;
    int place = -1;
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), [&](QDialog& dd) {
            place = batch.markedIndex();
            // Another station puts the control standard there first.
            sim.query(
                "INSERT INTO batch_positions (batch_id, position, sample_id, sample_type) "
                "VALUES (2, " +
                std::to_string(place + 1) + ", 'PRCCTRL', 'STANDARD')");
            modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
            okHigh10(dd);
        });
        click(batch.cmd_Append);
        EXPECT_TRUE(batch.isVisible());  // not placed: open for another place
        EXPECT_EQ(batch.markedIndex(), -1);
        EXPECT_EQ(batch.caption(place), QStringLiteral("\r\nPRCCTRL"));
        EXPECT_EQ(batch.lbl_Sample[static_cast<std::size_t>(place)]->text(),
                  QStringLiteral("\nPRCCTRL"));
        EXPECT_EQ(fillOf(batch, place), QColor(192, 0, 0));  // the standard's red
        click(batch.cmd_saveFile);                           // "Close"
    });
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(modals.allConsumed());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              QStringLiteral("Position %1 already holds sample PRCCTRL.").arg(place + 1));
    EXPECT_EQ(st.app.currentRack().Pos(index + 1).Status, QStringLiteral("READY"));
    EXPECT_EQ(placedCount(sim, wo), "0");
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST_F(PlacementTruth, AfterStopWaitingThePlaceShowsWhatTheLimsSaysOnceItAnswers) {
    modals.deadlineMs = 30000;
    startAndLogin(st, modals);
    st.station->limsWait().stopAfter = 1000ms;
    int stops = 0;
    st.station->limsWait().onPass = [&stops](pcb::ui::WaitingPicture& p) {
        if (p.isVisible() && p.stopOffered()) {
            ++stops;
            QTest::mouseClick(p.cmd_StopWaiting, Qt::LeftButton);
        }
    };
    Form_Rack& rack = st.get<Form_Rack>();
    const int index = firstReady(st.app);
    ASSERT_GE(index, 0);
    const QString wo = st.app.currentRack().Pos(index + 1).Sample_Desc;
    int place = -1;
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Dil_Details"), [&](QDialog& dd) {
            place = batch.markedIndex();
            sim.freeze();
            modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));  // the outage
            okHigh10(dd);
        });
        click(batch.cmd_Append);
        EXPECT_EQ(stops, 1);
        // Not known yet: the marker stays, and a touch on it says why nothing happens.
        EXPECT_EQ(batch.markedIndex(), place);
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
        click(batch.lbl_Sample[static_cast<std::size_t>(place)]);
        ASSERT_EQ(alerts.size(), 2u);
        EXPECT_EQ(alerts[1], QStringLiteral("Waiting for the LIMS: it has not said yet whether "
                                            "vial %1 went into %2. The place shows the answer "
                                            "as soon as the LIMS gives it.")
                                 .arg(wo, pcb::TrayCheck::placeWords(place + 1).english()));
        // The LIMS answers again: the station asks it for the batch's places; the vial was
        // never placed, so the place is free again with the marker off.
        const int loads = sent(sim, "get_batch_samples");
        sim.thaw();
        QTRY_COMPARE_WITH_TIMEOUT(batch.markedIndex(), -1, 20000);
        EXPECT_EQ(sent(sim, "get_batch_samples"), loads + 1);
        EXPECT_EQ(batch.caption(place), QString());
        EXPECT_EQ(batch.cmd_Append->text(), QStringLiteral("Append"));
        EXPECT_EQ(fillOf(batch, place), QColor(64, 64, 64));
        click(batch.cmd_saveFile);  // "Close"
    });
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("stopped waiting")));
    EXPECT_EQ(st.app.currentRack().Pos(index + 1).Status, QStringLiteral("READY"));
    EXPECT_EQ(placedCount(sim, wo), "0");
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

}  // namespace
