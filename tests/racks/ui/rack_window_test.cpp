// The rack window on the offscreen screen against a scripted LIMS: start-up, layout, drawing,
// navigation, priority filters, the sample search and working a position.
#include <QDir>

#include "batches/ui/form_batch_pc.h"
#include "common/twips.h"
#include "common/ui/twip_geometry.h"
#include "rack_ui_support.h"
#include "racks/rack_rules.h"
#include "station/ui/form_login.h"

using namespace racktest;
using pcb::ui::Form_Rack;
using pcb::ui::twips;

namespace {

// Converts the widget's twip width to pixels by dividing by kTwipsPerPixelX; the int return drops
// any fraction.
int pxW(const QWidget* w) {
    return twips(w).width / pcb::kTwipsPerPixelX;
}
// Same conversion as pxW, for the height with the vertical twips-per-pixel factor.
int pxH(const QWidget* w) {
    return twips(w).height / pcb::kTwipsPerPixelY;
}

// Three outstanding racks; start() scripts one Form_Search answer for the automatic choice at
// start-up, and allConsumed proves the start-up used it.
TEST_F(Station, StartUpLandsOnTheFirstOutstandingRackAndHoldsIt) {
    stock(3);
    Form_Rack& w = start();
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(rack().Rack_Desc, QStringLiteral("R1"));
    EXPECT_EQ(w.lbl_rackDesc->text(), QStringLiteral("R1"));
    // The test panel's Init set the station before the rack list was asked for.
    const QStringList lists = sent(QStringLiteral("outstanding_racks"));
    ASSERT_FALSE(lists.isEmpty());
    // The whole tail is compared, so a change in the order or values of the weight parameters
    // fails here.
    EXPECT_TRUE(lists.first().endsWith(QStringLiteral(", @weight_required = 1, @isWeighed = 0 ")));
    // Exactly one GET is sent: rack 101 is R1 (rackList numbers rack k as 100 + k), 417 is the
    // employee set in Station::SetUp, and the station name comes from the test panel's Init.
    EXPECT_EQ(sent(QStringLiteral("@action = 'GET'")),
              QStringList{QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 101, "
                                         "@emp_num = 417, @station = 'PARTICLE COUNT BATCH', "
                                         "@action = 'GET'")});
    // The acquisition records this employee as the rack's current user.
    EXPECT_EQ(rack().Curr_User, Value(417));
    // First of three: no PREV, NEXT and FIND shown.
    EXPECT_FALSE(w.bttn_Nav[0]->isVisibleTo(&w));
    // NEXT and FIND show because two more racks follow R1.
    EXPECT_TRUE(w.bttn_Nav[1]->isVisibleTo(&w));
    EXPECT_TRUE(w.bttn_Nav[2]->isVisibleTo(&w));
    // Filter images: the priorities the LIMS reports, packed from the left, idle.
    EXPECT_TRUE(w.img_Priority->isVisibleTo(&w));
    // stock's default priorities are RUSH and URGENT, so only those two images show and retest and
    // critical stay hidden.
    EXPECT_TRUE(w.img_rush->isVisibleTo(&w));
    EXPECT_TRUE(w.img_urgent->isVisibleTo(&w));
    EXPECT_FALSE(w.img_retest->isVisibleTo(&w));
    EXPECT_FALSE(w.img_critical->isVisibleTo(&w));
    // Packed from the left: the first reported priority sits left of the second.
    EXPECT_LT(twips(w.img_rush).left, twips(w.img_urgent).left);
    EXPECT_EQ(w.img_rush->property("pictureState").toString(), QStringLiteral("idle"));
    // A start-up that raised any LIMS alert fails here; the joined alerts are printed.
    EXPECT_TRUE(lims.alerts.isEmpty()) << lims.alerts.join(QStringLiteral("|")).toStdString();
}

TEST_F(Station, LayoutAndDrawing) {
    stock(1);
    Form_Rack& w = start();
    // Sizes are checked in pixels after the truncating twip conversion, so the twips may differ
    // within one pixel.
    EXPECT_EQ(pxW(w.shp_holder[0]), 535);
    EXPECT_EQ(pxH(w.shp_holder[0]), 540);
    EXPECT_EQ(pxW(w.shp_rackPanel), 545);
    EXPECT_EQ(pxH(w.shp_rackPanel), 623);
    EXPECT_EQ(w.lbl_sample[0]->font().pointSize(), 11);
    // This width is compared in twips, with no rounding.
    EXPECT_EQ(twips(w.shp_sample[5]).width, 1725);
    // The test panel starts 45 × 15 = 675 twips right of the rack panel's right edge.
    EXPECT_EQ(lims.app.TestPanelLeft, twips(w.shp_rackPanel).right() + 45 * 15);
    // The test panel's second layout call moved everything down by 1.5 filter heights.
    EXPECT_EQ(twips(w.shp_rackPanel).top,
              static_cast<int>(std::nearbyint(1.5 * twips(w.img_Priority).height)));

    // Position 1 READY NORMAL run 1, position 2 RUSH retest, position 3 PENDING (done), 4 empty.
    EXPECT_EQ(w.lbl_sample[0]->text(), QStringLiteral("\n12034567"));
    // Index 0 is position 1 (12034567, READY, NORMAL, run 1); its label puts a newline before the
    // work order.
    EXPECT_EQ(w.lbl_sample[0]->tag, QStringLiteral("READY"));
    EXPECT_EQ(w.shp_sample[0]->borderColour(), QColor(65, 203, 81));
    EXPECT_EQ(w.shp_sample[0]->fillColour(), QColor(44, 61, 77));
    // The info label shows the DESIRED_WEIGHT column, "10.0" in rackRows.
    EXPECT_EQ(w.lbl_Info[0]->text(), QStringLiteral("10.0"));
    // Index 1 is position 2, RUSH with run 2, drawn with its own border colour.
    EXPECT_EQ(w.shp_sample[1]->borderColour(), QColor(250, 79, 176));
    // Index 2 is position 3, PENDING from the LIMS, yet tagged DONE and greyed in both border and
    // text.
    EXPECT_EQ(w.lbl_sample[2]->tag, QStringLiteral("DONE"));
    EXPECT_EQ(w.shp_sample[2]->borderColour(), QColor(187, 187, 187));
    EXPECT_EQ(w.lbl_sample[2]->palette().color(QPalette::WindowText), QColor(187, 187, 187));
    // Index 3 is position 4, which the script never sends (positions 1, 2, 3 and 7), so it stays
    // hidden with the empty fill and no info.
    EXPECT_FALSE(w.lbl_sample[3]->isVisibleTo(&w));
    EXPECT_EQ(w.shp_sample[3]->fillColour(), QColor(91, 101, 110));
    EXPECT_TRUE(w.lbl_Info[3]->text().isEmpty());

    // Descriptions: 15 characters in full, 16 shortened, the whole text as tool tip.
    rack().Rack_Desc = QStringLiteral("ABCDEFGHIJKLMNO");
    w.Show_Rack();
    EXPECT_EQ(w.lbl_rackDesc->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    rack().Rack_Desc = QStringLiteral("ABCDEFGHIJKLMNOP");
    w.Show_Rack();
    EXPECT_EQ(w.lbl_rackDesc->text(), QStringLiteral("ABCDEFGHIJKLMNO..."));
    EXPECT_EQ(w.lbl_rackDesc->toolTip(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Wide letters: the shortened text still ends before the navigation buttons (the font
    // gives way), while a narrow one keeps the design's size.
    const int designPoints = w.lbl_rackDesc->font().pointSize();
    // A short name, one with non-ASCII letters and 21 characters, and 20 wide letters.
    for (const char* desc : {"R1", "WÄRMETAUSCHER-MÜNCHEN", "MMMMMMMMMMMMMMMMMMMM"}) {
        SCOPED_TRACE(desc);
        rack().Rack_Desc = QString::fromUtf8(desc);
        w.Show_Rack();
        const QRect label = w.lbl_rackDesc->geometry();
        // The text's right edge is measured from the label's font, so a shrunk font is taken into
        // account.
        const int textRight =
            label.left() +
            QFontMetrics(w.lbl_rackDesc->font()).horizontalAdvance(w.lbl_rackDesc->text());
        EXPECT_LE(textRight, label.right());
        EXPECT_LT(label.right(), w.bttn_Nav[0]->geometry().left());
        // Only descriptions of at most 15 characters must keep the design's point size; longer
        // ones may shrink.
        if (rack().Rack_Desc.size() <= 15) {
            EXPECT_EQ(w.lbl_rackDesc->font().pointSize(), designPoints);
        }
    }

    // A rack of 23 records draws the first 20 and ignores the rest.
    for (int i = 0; i < 3; ++i) rack().Rack_Set(nullptr, static_cast<std::int16_t>(20 + i));
    w.Show_Rack();
    w.Init_Rack_Position(22);
    EXPECT_EQ(rack().Pos.count(), 23);

    // Reset_Interface empties the description, hides navigation and positions, and marks the
    // results saved.
    w.Reset_Interface();
    EXPECT_TRUE(rack().Rack_Desc.isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w.bttn_Nav[static_cast<std::size_t>(i)]->isVisibleTo(&w));
    EXPECT_FALSE(w.lbl_sample[0]->isVisibleTo(&w));
    EXPECT_TRUE(lims.app.ResultsSaved);
}

TEST_F(Station, ScreeningStationsShowTheStatusPictures) {
    stock(1);
    Form_Rack& w = start();
    // Status pictures are read from the images folder next to the build tree; a missing file would
    // raise an alert.
    lims.app.ImagesFolder = QStringLiteral(TEST_BINARY_DIR "/../images");
    lims.app.currentEmployee().Station = QStringLiteral("SCREENING");
    // Show_Rack is called again so the station change takes effect.
    w.Show_Rack();
    EXPECT_TRUE(lims.alerts.isEmpty()) << lims.alerts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(w.img_sample_status_screen[0]->isVisibleTo(&w));
    EXPECT_TRUE(w.img_sample_status_water[0]->isVisibleTo(&w));
    EXPECT_FALSE(w.img_sample_status_picture[0]->isVisibleTo(&w));
    // Position 3, shown as done, gets the "done" tag on its screen picture; index 3, with no
    // record, shows none.
    EXPECT_EQ(w.img_sample_status_screen[2]->tag, QStringLiteral("done"));
    EXPECT_FALSE(w.img_sample_status_screen[0]->picture().isNull());
    EXPECT_FALSE(w.img_sample_status_screen[3]->isVisibleTo(&w));
}

// Four racks so NEXT leads to R2; clearing the statements leaves only the navigation's traffic to
// count.
TEST_F(Station, NavigationReleasesTheOldRackAndHoldsTheNewOne) {
    stock(4);
    Form_Rack& w = start();
    lims.driver.statements.clear();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});  // NEXT chooses by itself
    QTest::mouseClick(w.bttn_Nav[1], Qt::LeftButton);
    EXPECT_EQ(rack().Rack_Desc, QStringLiteral("R2"));
    const QStringList acq = sent(QStringLiteral("rack_acquisition_upd"));
    // Exactly two acquisitions, in order: PUT releases 101, then GET holds 102.
    ASSERT_EQ(acq.size(), 2);
    EXPECT_TRUE(acq[0].contains(QStringLiteral("@rack_id = 101")) &&
                acq[0].endsWith(QStringLiteral("'PUT'")));
    EXPECT_TRUE(acq[1].contains(QStringLiteral("@rack_id = 102")) &&
                acq[1].endsWith(QStringLiteral("'GET'")));
    // On R2 of four both PREV and NEXT show.
    EXPECT_TRUE(w.bttn_Nav[0]->isVisibleTo(&w));
    EXPECT_TRUE(w.bttn_Nav[1]->isVisibleTo(&w));

    // FIND shows the list; the technician double-clicks the fourth rack.
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        // The search window opens wider than 600 pixels; row 3 of the list is R4.
        EXPECT_GT(d.width(), 600);
        doubleClickRow(d, 3);
    });
    QTest::mouseClick(w.bttn_Nav[2], Qt::LeftButton);
    EXPECT_EQ(rack().Rack_Desc, QStringLiteral("R4"));

    // Leaving the search without a choice keeps the rack on screen (released).
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        QTest::mouseClick(d.findChild<QWidget*>(QStringLiteral("lbl_Exit")), Qt::LeftButton);
    });
    lims.driver.statements.clear();
    QTest::mouseClick(w.bttn_Nav[2], Qt::LeftButton);
    EXPECT_EQ(rack().Rack_Desc, QStringLiteral("R4"));
    // Only one acquisition statement goes out and no new GET follows.
    EXPECT_EQ(sent(QStringLiteral("rack_acquisition_upd")).size(), 1);
    // Leaving the search asks for no rack tests.
    EXPECT_TRUE(sent(QStringLiteral("outstanding_rackTests")).isEmpty());
}

// With a single rack none of PREV, NEXT or FIND is shown.
TEST_F(Station, OneRackHidesTheNavigation) {
    stock(1);
    Form_Rack& w = start();
    EXPECT_EQ(rack().Rack_Desc, QStringLiteral("R1"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w.bttn_Nav[static_cast<std::size_t>(i)]->isVisibleTo(&w));
}

TEST_F(Station, PriorityFilters) {
    // Any statement with the CRITICAL priority answers an empty rack list.
    lims.driver.onStatement("@priority = 'CRITICAL'", FakeAnswer::rows({"RACK_DESC", "RACK_ID"}));
    stock(3);
    Form_Rack& w = start();

    // Every list answer is stock's R1..R3, so row 1 is R2 whatever the filter.
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) { doubleClickRow(d, 1); });
    QTest::mouseClick(w.img_rush, Qt::LeftButton);
    EXPECT_EQ(lims.app.PriorityFilter, QStringLiteral("RUSH"));
    EXPECT_EQ(w.currentPriorityImage(), w.img_rush);
    EXPECT_EQ(w.img_rush->property("pictureState").toString(), QStringLiteral("on"));
    EXPECT_EQ(rack().Rack_Desc, QStringLiteral("R2"));

    // URGENT while RUSH is on: rush idles, urgent on, the search runs FIND under URGENT.
    lims.driver.statements.clear();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) { doubleClickRow(d, 0); });
    QTest::mouseClick(w.img_urgent, Qt::LeftButton);
    EXPECT_EQ(w.img_rush->property("pictureState").toString(), QStringLiteral("idle"));
    EXPECT_EQ(w.img_urgent->property("pictureState").toString(), QStringLiteral("on"));
    // Two statements carry URGENT: the check for racks and the list itself.
    EXPECT_EQ(sent(QStringLiteral("@priority = 'URGENT'")).size(), 2);  // the check and the list

    // The same filter twice stays on.
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) { doubleClickRow(d, 0); });
    QTest::mouseClick(w.img_urgent, Qt::LeftButton);
    EXPECT_EQ(w.img_urgent->property("pictureState").toString(), QStringLiteral("on"));

    // A filter without racks: the alert, nothing changes.
    w.Filter_By_Priority(QStringLiteral("CRITICAL"));
    EXPECT_EQ(lims.alerts, QStringList{QStringLiteral("No records found!")});
    EXPECT_EQ(lims.app.PriorityFilter, QStringLiteral("URGENT"));
    EXPECT_EQ(w.currentPriorityImage(), w.img_urgent);

    // All racks: the filter clears, the images come back idle, PREV navigates.
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    // The all-racks image clears the filter and reopens the search with no choice.
    QTest::mouseClick(w.img_Priority, Qt::LeftButton);
    EXPECT_TRUE(lims.app.PriorityFilter.isEmpty());
    EXPECT_EQ(w.img_urgent->property("pictureState").toString(), QStringLiteral("idle"));
}

TEST_F(Station, SampleSearchOpensTheOtherRackAndSelectsTheSample) {
    stock(3);
    Form_Rack& w = start();
    // The sample lookup names R3 as the rack holding the sample.
    lims.driver.onStatement("Get_RackSample",
                            FakeAnswer::rows({"RACK_DESC"}, {{Value(QStringLiteral("R3"))}}));
    QStringList handed;
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto* box = d.findChild<QWidget*>(QStringLiteral("txt_wo"));
        // A scanner types like a keyboard: letters are ignored, Enter searches.
        QTest::keyClicks(box, QStringLiteral("12a345"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    modals.expect(QStringLiteral("Form_Batch_PC"), [this, &handed](QDialog& d) {
        handed << lims.app.CurrentSampleId << lims.app.SampleKind;
        qobject_cast<pcb::ui::Form_Batch_PC*>(&d)->setOutcome(
            {pcb::PlacementOutcome::Kind::Placed, {}});  // as if placed
        d.reject();
    });
    QTest::mouseClick(w.bttn_Nav[2], Qt::LeftButton);
    EXPECT_EQ(rack().Rack_Desc, QStringLiteral("R3"));
    EXPECT_TRUE(sent(QStringLiteral("Get_RackSample"))
                    .first()
                    .contains(QStringLiteral("@lab_number = '00012345'")));
    EXPECT_EQ(handed, (QStringList{QStringLiteral("00012345"), QStringLiteral("SAMPLE")}));
    // "00012345" is position 7's work order, which is index 6.
    EXPECT_EQ(lims.app.SelectedPosition, 6);
    // After a sample search PREV and NEXT stay hidden.
    EXPECT_FALSE(w.bttn_Nav[0]->isVisibleTo(&w));
    EXPECT_FALSE(w.bttn_Nav[1]->isVisibleTo(&w));
    EXPECT_EQ(w.shp_sample[6]->fillColour(), QColor(255, 255, 255));
}

TEST_F(Station, WorkingAPosition) {
    stock(1);
    Form_Rack& w = start();
    // -2 differs from both -1 and the index 0 expected, so an unset value fails.
    int handedIndex = -2;
    QString handedId;
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        handedIndex = qobject_cast<pcb::ui::Form_Batch_PC*>(&d)->intRackPosition;
        handedId = lims.app.CurrentSampleId;
        // While the batch window is open the current position is Pos(1), the record behind index
        // 0.
        EXPECT_EQ(rack().curr_Position, &rack().Pos(1));
        qobject_cast<pcb::ui::Form_Batch_PC*>(&d)->setOutcome(
            {pcb::PlacementOutcome::Kind::Placed, {}});  // as if placed
        d.reject();
    });
    // The info label is part of the position, so its click works the position like the sample
    // label.
    QTest::mouseClick(w.lbl_Info[0], Qt::LeftButton);  // any part of the position
    EXPECT_EQ(handedIndex, 0);
    EXPECT_EQ(handedId, QStringLiteral("12034567"));
    EXPECT_EQ(lims.app.SelectedPosition, 0);
    EXPECT_EQ(lims.app.EditedLabNumber, QStringLiteral("12034567"));  // the whole number
    EXPECT_EQ(lims.app.CurrentSampleId, QStringLiteral("12034567"));
    // Placing marks the results unsaved, clears the current position, marks it DONE and highlights
    // it white.
    EXPECT_FALSE(lims.app.ResultsSaved);
    EXPECT_EQ(rack().curr_Position, nullptr);
    EXPECT_EQ(rack().Pos(1).Status, QStringLiteral("DONE"));
    EXPECT_EQ(w.shp_sample[0]->fillColour(), QColor(255, 255, 255));
    EXPECT_EQ(w.lbl_sample[0]->palette().color(QPalette::WindowText), QColor(74, 80, 85));

    // Declined: the previous highlight goes, nothing is selected.
    modals.expect(QStringLiteral("Form_Batch_PC"), [](QDialog& d) { d.reject(); });
    QTest::mouseClick(w.lbl_sample[1], Qt::LeftButton);
    // A declined batch window leaves no selection and clears both numbers; index 0 loses its white
    // fill and its text turns white.
    EXPECT_EQ(lims.app.SelectedPosition, -1);
    EXPECT_TRUE(lims.app.EditedLabNumber.isEmpty());
    EXPECT_TRUE(lims.app.CurrentSampleId.isEmpty());
    EXPECT_NE(w.shp_sample[0]->fillColour(), QColor(255, 255, 255));
    EXPECT_EQ(w.lbl_sample[0]->palette().color(QPalette::WindowText), QColor(255, 255, 255));

    // A done position is declined without a batch window; an empty one is ignored.
    QTest::mouseClick(w.lbl_sample[2], Qt::LeftButton);
    EXPECT_EQ(lims.app.SelectedPosition, -1);
    w.lbl_sample_Click(3);
    EXPECT_TRUE(modals.allConsumed());

    // Next ready position: 0 and 2 are done now, 1 and 6 ready.
    EXPECT_EQ(w.Get_Next_Rack_Position(1), 6);
    EXPECT_EQ(w.Get_Next_Rack_Position(6), 1);
    EXPECT_EQ(w.Get_Next_Rack_Position(-1), -1);

    // At this station the save check never asks.
    lims.app.EditedLabNumber = QStringLiteral("12034567");
    lims.app.ResultsSaved = false;
    EXPECT_FALSE(w.Requires_saving());
}

TEST_F(Station, SaveQuestionOutsideTheParticleCountGroup) {
    stock(1);
    Form_Rack& w = start();
    // Outside the particle count group, with unsaved work on a lab number, the save question is
    // asked.
    lims.app.ActiveTestGroup = QStringLiteral("Visual");
    lims.app.EditedLabNumber = QStringLiteral("1");
    lims.app.ResultsSaved = false;
    int asked = 0;
    w.askYesNo = [&](const QString& message) {
        ++asked;
        EXPECT_EQ(message, QStringLiteral("One or more records have been modified.  Do you want to "
                                          "save the results?"));
        // The first answer, 6, makes Requires_saving false; the second, 2, makes it true.
        return asked == 1 ? 6 : 2;
    };
    EXPECT_FALSE(w.Requires_saving());
    EXPECT_TRUE(w.Requires_saving());
}

TEST_F(Station, UnloadReleasesTheRackAndClearsTheBatchState) {
    stock(1);
    start();
    lims.driver.statements.clear();
    // Unloading sends one PUT and clears the active test group.
    windows->unload<Form_Rack>();
    EXPECT_EQ(sent(QStringLiteral("@action = 'PUT'")).size(), 1);
    EXPECT_TRUE(lims.app.ActiveTestGroup.isEmpty());
}

TEST_F(Station, ExitReleasesTheRackOnceAndEndsTheProgram) {
    stock(1);
    Form_Rack& w = start();
    pcb::ui::Form_Login& login = windows->get<pcb::ui::Form_Login>();
    bool ended = false;
    // endProgram is replaced by a flag so the test process keeps running.
    login.endProgram = [&ended]() { ended = true; };
    lims.driver.statements.clear();
    QTest::mouseClick(w.img_Exit, Qt::LeftButton);
    // qWaitFor processes events for up to five seconds, so an ending queued on the event loop
    // still counts.
    EXPECT_TRUE(QTest::qWaitFor([&ended]() { return ended; }, 5000));
    // Destroying the windows after exit must not send a second release: only one PUT is expected
    // in all.
    windows.reset();
    EXPECT_EQ(sent(QStringLiteral("@action = 'PUT'")),
              QStringList{QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 101, "
                                         "@emp_num = 417, @station = 'PARTICLE COUNT BATCH', "
                                         "@action = 'PUT'")});
}

}  // namespace
