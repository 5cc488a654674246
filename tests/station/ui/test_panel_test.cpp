// The test panel's batch side: Process_Sample, the standard button and the batch button.
#include <QGuiApplication>
#include <QScreen>

#include "batches/ui/form_batch_pc.h"
#include "common/ui/twip_geometry.h"
#include "racks/rack.h"
#include "racks/ui/form_rack.h"
#include "station/employee.h"
#include "station/ui/form_header.h"
#include "station/ui/form_test_panel.h"
#include "support/batch_station.h"

using batchtest::BatchStation;
using batchtest::S;
using batchtest::touch;
using pcb::Value;
using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Test;
using testsupport::FakeAnswer;
using testsupport::ModalScript;

// For a sample already DONE, Process_Sample returns false and no dialog is recorded as shown.
TEST(TestPanel, DoneSampleOpensNothing) {
    BatchStation st{QString()};
    Form_Test panel(st.app, st.windows);
    ModalScript script;
    EXPECT_FALSE(panel.Process_Sample(0, Value(S("0012345")), S("DONE")));
    EXPECT_TRUE(script.shown().empty());
}

TEST(TestPanel, StandardButtonCancelledThenPlacedAndTheBatchButtonFollows) {
    BatchStation st{QString()};
    // Clearing the active batch makes the panel start with no open batch, so the batch button
    // starts IDLE.
    st.app.ActiveBatchId = Value(QString());
    st.app.ActiveBatchName = Value(QString());
    // The select rule below reads this vector by reference at every call. Filling it in the
    // Form_Dil_Details handler makes the LIMS report batch 41 from then on.
    std::vector<std::vector<Value>> open;  // no open batch until the first placement
    // Drops the constructor's fixed answer, which would report batch 41 from the start, so the
    // rule below is the one used.
    st.driver.clearRules();
    st.driver.onStatement(S("select  ibl.*"), [&](const QString&) {
        return FakeAnswer::rows({S("BATCH_ID"), S("BATCH")}, open);
    });
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"), FakeAnswer::outcome(0));
    st.batchRows({testsupport::batchRow(41, 1, Value(S("")), Value(S("")))});
    // A READY rack position that must still be READY at the end, because a standard never touches
    // rack positions.
    pcb::RackPositions& p = st.app.currentRack().Pos.append();
    p.Status = S("READY");

    Form_Test panel(st.app, st.windows);
    EXPECT_EQ(panel.img_Batch->tag, S("IDLE"));
    {
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [](QDialog& d) {
            // Closing without placing clears the sample kind, sample id and window mode, and
            // returns the status to ACTIVE.
            touch(static_cast<Form_Batch_PC&>(d).cmd_saveFile);  // Close, nothing placed
        });
        touch(panel.img_std);
        EXPECT_TRUE(script.failures().empty());
        EXPECT_TRUE(script.allConsumed());
        EXPECT_EQ(st.app.SampleKind, S(""));
        EXPECT_EQ(st.app.CurrentSampleId, S(""));
        EXPECT_EQ(st.app.BatchWindowMode, S(""));
        EXPECT_EQ(st.app.AppStatus, S("ACTIVE"));
    }
    // Nothing is expected here: with no open batch the touch must open no window.
    touch(panel.img_Batch);  // no open batch: the batch button does nothing
    {
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [](QDialog& d) {
            // The standard's lab number is shown as " PRCCTRL", with the leading space.
            EXPECT_EQ(static_cast<Form_Batch_PC&>(d).lbl_LabNumber->text(), S(" PRCCTRL"));
            touch(static_cast<Form_Batch_PC&>(d).cmd_Append);
        });
        script.expect(S("Form_Dil_Details"), [&](QDialog& d) {
            open = {{Value(41), Value(S("PC002-41"))}};  // the LIMS opened a batch
            touch(d.findChild<QPushButton*>(S("cmdAction(0)")));
        });
        touch(panel.img_std);
        EXPECT_TRUE(script.failures().empty());
        EXPECT_TRUE(script.allConsumed());
    }
    // The first placement statement sent names PRCCTRL as its sample id.
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.set_PC_D76457_10_Bath"))
                    .value(0)
                    .contains(S("@sampleId = 'PRCCTRL'")));
    EXPECT_EQ(st.app.SampleKind, S("STANDARD"));
    EXPECT_EQ(p.Status, S("READY"));  // the standard touches no rack position
    // The new batch shows on the button and the button answers at once.
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
    EXPECT_EQ(panel.img_Batch->tag, S("ON"));
    EXPECT_EQ(panel.img_Batch->picturePath(), S(":/art/batch_open.svg"));
    panel.grab().save(QStringLiteral(TEST_BINARY_DIR "/test_panel.png"));
    {
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog& d) {
            // Opened from the batch button, the batch window runs in EDIT mode. It is rejected, so
            // nothing more happens.
            EXPECT_EQ(st.app.BatchWindowMode, S("EDIT"));
            d.reject();
        });
        touch(panel.img_Batch);
        EXPECT_TRUE(script.allConsumed());
    }
}

TEST(TestPanel, RackSamplePlacedBecomesDone) {
    BatchStation st{QString()};
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"), FakeAnswer::outcome(0));
    st.batchRows({testsupport::batchRow(41, 1, Value(S("")), Value(S("")))});
    pcb::Rack& rack = st.app.currentRack();
    // A READY filler position is appended ahead of p, so p is the second position of the rack.
    rack.Pos.append().Status = S("READY");
    pcb::RackPositions& p = rack.Pos.append();
    p.Status = S("READY");
    p.Sample_Desc = S("0012345");
    p.KV40C_Actual = Value(S("150"));
    // With curr_Position set, the placement is taken from the rack position, including its
    // KV40C_Actual and Sample_Desc.
    rack.curr_Position = &p;
    st.app.CurrentSampleId = S("0012345");
    st.app.SampleKind = S("SAMPLE");

    Form_Test panel(st.app, st.windows);
    ModalScript script;
    script.expect(S("Form_Batch_PC"),
                  [](QDialog& d) { touch(static_cast<Form_Batch_PC&>(d).lbl_Sample[2]); });
    script.expect(S("Form_Dil_Details"),
                  [](QDialog& d) { touch(d.findChild<QPushButton*>(S("cmdAction(0)"))); });
    EXPECT_TRUE(panel.Process_Sample(1, Value(S("0012345")), S("READY")));
    EXPECT_TRUE(script.allConsumed());
    EXPECT_EQ(p.Status, S("DONE"));
    // The position becomes DONE in memory but is not marked saved.
    EXPECT_FALSE(p.isSaved);
    EXPECT_EQ(rack.Pos(1).Status, S("READY"));
    // The expected extra1 text carries the sample id among its fields.
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.set_PC_D76457_10_Bath"))
                    .value(0)
                    .contains(S("@extra1 = '3,0012345,2,1,15'")));
}

TEST(TestPanel, LoadArrangesRackHeaderAndPanelToTheTwip) {
    BatchStation st{QString()};
    pcb::Init_Palette(st.app);
    // Kept in scope so that a start-up search window, if it opens, is handled by the script.
    ModalScript script;  // the rack window's start-up search may open and is closed
    Form_Test& panel = st.windows.get<Form_Test>();
    auto& rack = st.windows.get<pcb::ui::Form_Rack>();
    auto& header = st.windows.get<pcb::ui::Form_Header>();
    using pcb::ui::twips;
    EXPECT_EQ(st.app.ActiveTestGroup, S("PrtCount"));
    EXPECT_EQ(st.app.currentEmployee().Station, S("PARTICLE COUNT BATCH"));
    EXPECT_EQ(st.app.ImagesFolder, st.app.settings.imagesFolder);
    const auto me = twips(&panel);
    // Heights are in twips at 15 per screen pixel. A 1080-pixel screen gives 16200.
    EXPECT_EQ(me.height, QGuiApplication::primaryScreen()->geometry().height() * 15);
    // The panel starts right under the header, and the rack window starts at the same top.
    EXPECT_EQ(me.top, twips(&header).top + twips(&header).height);
    EXPECT_EQ(me.left, st.app.TestPanelLeft);
    EXPECT_EQ(twips(&rack).top, me.top);
    // The panel's right edge meets the right edge of the header's main panel.
    EXPECT_EQ(twips(header.shp_mainPanel).left + twips(header.shp_mainPanel).width,
              me.left + me.width);
    const auto rackPanel = twips(rack.shp_rackPanel);
    const auto exitPic = twips(rack.img_Exit);
    // The exit picture sits below the rack panel, separated by twice the exit label's height.
    EXPECT_EQ(exitPic.top, rackPanel.top + rackPanel.height + 2 * twips(rack.lbl_Exit).height);
    EXPECT_EQ(exitPic.left, rackPanel.left);
    // The exit label stands 150 twips, 10 pixels, above and to the left of the exit picture.
    EXPECT_EQ(twips(rack.lbl_Exit).top, exitPic.top - 150);
    EXPECT_EQ(twips(rack.lbl_Exit).left, exitPic.left - 150);
    // The constructor's select answer reports batch 41 open, so both buttons load ON.
    EXPECT_EQ(panel.img_Batch->tag, S("ON"));  // batch 41 is open
    EXPECT_EQ(panel.img_std->tag, S("ON"));
    EXPECT_TRUE(rack.isVisible());
    panel.show();
    panel.grab().save(QStringLiteral(TEST_BINARY_DIR "/test_panel_loaded.png"));
    // Unloads every window while the station still exists.
    st.windows.unloadAll();
}
