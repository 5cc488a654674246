// The batch window and the pre-dilution dialog on the offscreen screen, against a scripted
// LIMS: placing by touch and by Append, editing and deleting with reload, the run file.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "batches/batch.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"
#include "dialogs/ui/form_alert.h"
#include "racks/rack.h"
#include "station/employee.h"
#include "support/batch_station.h"

using batchtest::BatchStation;
using batchtest::child;
using batchtest::S;
using batchtest::T;
using batchtest::touch;
using pcb::Value;
using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using testsupport::FakeAnswer;
using testsupport::ModalScript;

namespace {

// Fill colours the window gives its places, as the checks below use them: orange for a sample
// place, red for a standard and dark grey for an empty one.
const QColor kOrange(255, 128, 0), kRed(192, 0, 0), kDarkGrey(64, 64, 64);

// Only called inside steps the script expects for "Form_Dil_Details", so the dialog handed in is
// that form and the static_cast matches it.
Form_Dil_Details& dil(QDialog& d) {
    return static_cast<Form_Dil_Details&>(d);
}
// Finds a button of the dialog by its object name, such as "cmdAction(0)"; the names carry the
// control's index in brackets.
QPushButton* button(QDialog& d, const char* name) {
    return child<QPushButton>(d, S(name));
}

// What the screen shows of a window: its pixels as last put on the screen (the platform's
// backing store), not a fresh rendering of its widgets.
QImage onScreen(QWidget& w) {
    // Converting to RGB32 lets pixelColor checks, and whole-image comparisons with a widget grab
    // converted the same way, compare like with like.
    return QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Saves a fresh rendering of the widget beside the test binary for a person to look at; no check
// depends on the saved file.
void grab(QWidget& w, const char* file) {
    w.grab().save(QStringLiteral(TEST_BINARY_DIR "/") + QString::fromLatin1(file));
}

// A rack sample in hand: work order 0012345 with KV40C 150 measured, 46 for the fluid.
void sampleInHand(BatchStation& st) {
    // The id here and the rack position's Sample_Desc are the same work order; with 150 measured,
    // the dialog proposes the line "n,0012345,2,1,15" checked below, where n is the place.
    st.app.CurrentSampleId = S("0012345");
    st.app.SampleKind = S("SAMPLE");
    st.app.currentEmployee().Emp_Num = 417;
    pcb::Rack& rack = st.app.currentRack();
    rack.Rack_Desc = S("R1");
    rack.Rack_id = S("88");
    pcb::RackPositions& p = rack.Pos.append();
    p.Sample_Desc = S("0012345");
    p.KV40C_Actual = T("150");
    p.KV40C_Fluid = T("46");
    p.Status = S("READY");
    rack.curr_Position = &p;
}

}  // namespace

// Indexes of lbl_Sample and shp_pos are the position minus one, so lbl_Sample[6] is position 7.
// The Form_Dil_Details steps run inside the touches that open the dialog, in order: position 7,
// position 8, then Append.
TEST(BatchWindow, DefaultModePlacesByTouchAndByAppend) {
    BatchStation st(S("DEFAULT"));
    sampleInHand(st);
    // Position 3's type is lower case, yet it is tagged STANDARD. Position 6 has an id but a null
    // type, which the window shows as an empty place.
    st.batchRows({testsupport::batchRow(41, 1, T("0011111"), T("SAMPLE"), T("1,0011111,1,1,15")),
                  testsupport::batchRow(41, 3, T("PRCCTRL"), T("standard"), T("3,PRCCTRL,1,1,15")),
                  testsupport::batchRow(41, 5, T("0012399"), T("SAMPLE"), T("5,0012399,2,2,15")),
                  testsupport::batchRow(41, 6, T("0012398"), Value::null())});
    // Every add statement is answered with outcome 0, which the window takes as accepted.
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"), FakeAnswer::outcome(0));

    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    // The width is in twips, the unit the geometry helper reports.
                    EXPECT_EQ(pcb::ui::twips(&w).width, 18084);
                    // Positions 1 and 2 are not shown at all, even though position 1 holds a
                    // sample.
                    EXPECT_TRUE(w.lbl_Sample[0]->isHidden() && w.shp_pos[1]->isHidden());
                    EXPECT_EQ(w.lbl_Num[2]->text(), S("3"));
                    EXPECT_EQ(w.caption(2), S("\r\nPRCCTRL"));
                    EXPECT_EQ(w.shp_pos[2]->tag, S("STANDARD"));
                    EXPECT_EQ(w.shp_pos[2]->fillColour(), kRed);
                    // Position 5, a sample loaded from the LIMS, is orange, like a marked place.
                    EXPECT_EQ(w.shp_pos[4]->fillColour(), kOrange);
                    EXPECT_EQ(w.shp_pos[5]->tag, S("EMPTY"));  // no type: empty, even with an id
                    EXPECT_EQ(w.caption(5), S(""));
                    // The batch holds 104 places in memory whatever rows came back, so the last
                    // index is 103.
                    EXPECT_EQ(st.app.currentBatch().count(), 104);
                    // Default mode hides "Save to File".
                    EXPECT_FALSE(w.cmd_saveNow->isVisible());

                    // The script has seen only the batch window, so no dialog was opened.
                    touch(w.lbl_Sample[4]);  // another sample's place: ignored
                    EXPECT_EQ(script.shown().size(), 1u);

                    // This marks position 7 and opens the pre-dilution dialog, which the first
                    // step cancels; the marker and its in-memory sample survive the cancel.
                    touch(w.lbl_Sample[6]);           // free place: marked, dialog (cancelled)
                    EXPECT_TRUE(w.updatesEnabled());  // painted again after a cancel too
                    EXPECT_EQ(w.markedIndex(), 6);
                    // A marked place shows a space before the id, where a loaded place such as
                    // position 3 shows none.
                    EXPECT_EQ(w.caption(6), S("\r\n 0012345"));
                    EXPECT_EQ(w.shp_pos[6]->fillColour(), kOrange);
                    EXPECT_EQ(w.shp_pos[6]->tag, S("SAMPLE"));
                    EXPECT_EQ(w.cmd_Append->text(), S("Undo"));
                    // BatchPosition holds the position number, that is, the index plus one.
                    EXPECT_EQ(st.app.BatchPosition, Value(7));
                    EXPECT_EQ(st.app.currentBatch().sample(7).Sample_ID, T("0012345"));
                    grab(w, "batch_window_marked.png");

                    // Touching position 8 opens the second dialog (also cancelled) and clears
                    // position 7 both on screen and in memory.
                    touch(w.lbl_Sample[7]);  // another free place: the marker moves
                    EXPECT_EQ(w.markedIndex(), 7);
                    EXPECT_EQ(w.caption(6), S(""));
                    EXPECT_EQ(w.shp_pos[6]->fillColour(), kDarkGrey);
                    EXPECT_EQ(w.shp_pos[6]->tag, S("EMPTY"));
                    EXPECT_EQ(st.app.currentBatch().sample(7).Sample_ID, T(""));

                    // The button reads "Undo" while a place is marked; pressing it drops the
                    // marker and nulls BatchPosition without opening a dialog.
                    touch(w.cmd_Append);  // "Undo"
                    EXPECT_EQ(w.markedIndex(), -1);
                    EXPECT_EQ(w.caption(7), S(""));
                    EXPECT_EQ(w.cmd_Append->text(), S("Append"));
                    EXPECT_TRUE(st.app.BatchPosition.isNull());

                    // Positions 1 and 2 are hidden and 3 is taken, so Append picks position 4; OK
                    // in the third dialog sends the add and closes the window.
                    touch(w.cmd_Append);  // first free place is position 4; OK closes
                })
        .expect(S("Form_Dil_Details"),
                [&](QDialog& d) {
                    // This step runs during the touch on lbl_Sample[6]; the dialog's first result
                    // label shows the measured 150.
                    EXPECT_EQ(dil(d).Sample_Position, S("7"));
                    EXPECT_EQ(child<QLabel>(d, S("lblKV40CResult(0)"))->text(), S("150"));
                    touch(button(d, "cmdAction(1)"));  // CANCEL
                })
        .expect(S("Form_Dil_Details"), [&](QDialog& d) { touch(button(d, "cmdAction(1)")); })
        .expect(S("Form_Dil_Details"), [&](QDialog& d) {
            // Sample_ID is the item's lab number, and the line starts with the position Append
            // chose.
            EXPECT_EQ(dil(d).Sample_ID, S("0012345"));  // the item's lab number
            EXPECT_EQ(dil(d).Sample_Position, S("4"));
            EXPECT_EQ(dil(d).DilutionString, S("4,0012345,2,1,15"));
            // DELETE is hidden when placing and shown only when editing.
            EXPECT_FALSE(button(d, "cmdAction(2)")->isVisible());  // no DELETE when placing
            grab(d, "dilution_dialog.png");
            touch(button(d, "cmdAction(0)"));
        });
    pcb::ui::showModal(w);

    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
    EXPECT_TRUE(script.allConsumed());
    EXPECT_TRUE(st.app.BatchUpdated);
    EXPECT_TRUE(w.updatesPerformed);
    // Cancelled dialogs send nothing, so the one add statement is the OK for position 4.
    const QStringList adds = st.driver.sent(S("exec labrack.dbo.set_PC_D76457_10_Bath"));
    ASSERT_EQ(adds.size(), 1);
    // @extra joins the rack's description and id as "RD=R1RID=88", @extra1 is the dilution line
    // and @position the chosen place.
    EXPECT_EQ(adds[0],
              S("exec labrack.dbo.set_PC_D76457_10_Bath @sampleId = '0012345', @extra = "
                "'RD=R1RID=88', @extra1 = '4,0012345,2,1,15', @empNum = 417, @position = 4, "
                "@sampleType = 'SAMPLE', @action = 'ADD', @test = 0"));
    // After outcome 0, the line is also written to the batch in memory.
    EXPECT_EQ(st.app.currentBatch().sample(4).Extra_1, S("4,0012345,2,1,15"));
}

// While the pre-dilution dialog is open, the screen shows the marked place in the item's colour
// and the "Undo" button, and the dialog stands over the middle of the batch window.
TEST(BatchWindow, TheMarkerIsOnScreenWhileThePreDilutionDialogIsOpen) {
    // item is the sample id in hand, colour the fill expected for it, and byAppend whether the
    // place is chosen with Append or by a touch.
    struct Case {
        const char* item;
        QColor colour;
        bool byAppend;
    };
    // The sample shows orange by either route, and the control standard PRCCTRL shows red.
    for (const Case c : {Case{"0012345", kOrange, true}, Case{"0012345", kOrange, false},
                         Case{"PRCCTRL", kRed, true}}) {
        SCOPED_TRACE(c.item);
        BatchStation st(S("DEFAULT"));
        sampleInHand(st);
        st.app.CurrentSampleId = S(c.item);
        // Only position 3 is taken, so Append and a touch on lbl_Sample[3] both mark position 4.
        st.batchRows({testsupport::batchRow(41, 3, T("0011111"), T("SAMPLE"))});
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script
            .expect(S("Form_Batch_PC"),
                    [&](QDialog&) {
                        // The Form_Dil_Details step runs inside this touch while the window is
                        // still open; reject then closes the window so showModal returns.
                        if (c.byAppend)
                            touch(w.cmd_Append);  // first free place: position 4
                        else
                            touch(w.lbl_Sample[3]);
                        w.reject();
                    })
            .expect(S("Form_Dil_Details"), [&](QDialog& d) {
                EXPECT_EQ(w.markedIndex(), 3);
                // The place's shapes sit on the tray, so their rectangles are moved by the tray's
                // offset into window coordinates.
                const QRect place = w.shp_pos[3]->rect().translated(w.tray->pos());
                const QPoint inside = place.topLeft() + QPoint(4, 4);  // inside the black border
                // The point must not lie under the dialog, or the screen would show the dialog
                // there instead of the place.
                EXPECT_FALSE(d.geometry().contains(w.mapToGlobal(inside)));
                QImage screen;
                // Painting reaches the screen later than the state change, so the pixel is polled
                // until it shows the item's colour; on a timeout, the last colour seen is printed.
                EXPECT_TRUE(QTest::qWaitFor([&]() {
                    screen = onScreen(w);
                    return screen.pixelColor(inside) == c.colour;
                })) << screen.pixelColor(inside).name().toStdString();
                // "Undo" is what the screen shows on the button.
                const QRect undo(w.cmd_Append->mapTo(&w, QPoint(0, 0)), w.cmd_Append->size());
                EXPECT_EQ(w.cmd_Append->text(), S("Undo"));
                // Comparing the screen's pixels with a fresh grab of the button shows that "Undo"
                // was actually painted, not only set as text.
                EXPECT_EQ(screen.copy(undo),
                          w.cmd_Append->grab().toImage().convertToFormat(QImage::Format_RGB32));
                // Centred on the batch window (its owner).
                EXPECT_LE((d.geometry().center() - w.geometry().center()).manhattanLength(), 2);
                touch(button(d, "cmdAction(1)"));
            });
        pcb::ui::showModal(w);
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
        EXPECT_TRUE(script.allConsumed());
    }
}

// Each of the two dialogs replaces the scripted rows before its button is pressed, so the reload
// that follows sees what the LIMS would then hold.
TEST(BatchWindow, EditModeChangesAndDeletesWithReloadThenSavesTheFile) {
    BatchStation st(S("EDIT"));
    st.app.currentEmployee().Emp_Num = 417;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trailing slash matters: the run file is looked for at the folder plus the file name.
    const QString folder = dir.path() + QLatin1Char('/');
    st.driver.onStatement(S("select batchfile_location"),
                          FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(folder)}}));
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"), FakeAnswer::outcome(0));
    st.driver.onStatement(S("exec labrack.dbo.set_Batch_Sample_del"), FakeAnswer::outcome(0));
    st.driver.onStatement(S("exec labrack.dbo.Set_Batch_Closed"), FakeAnswer::outcome(0));
    // Position 3 holds the first line, and position 4 holds the second, with a 10 mls volume.
    st.batchRows({testsupport::batchRow(41, 3, T("0012345"), T("SAMPLE"), T("3,0012345,2,1,15")),
                  testsupport::batchRow(41, 4, T("0012346"), T("SAMPLE"), T("4,0012346,2,3,10"))});

    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    // Edit mode shows "Save to File" and the second action frame, and hides the
                    // lab number label.
                    EXPECT_TRUE(w.cmd_saveNow->isVisible());
                    EXPECT_TRUE(w.frame_actions[1]->isVisible());
                    EXPECT_FALSE(w.lbl_LabNumber->isVisible());
                    grab(w, "batch_window_edit.png");
                    // lbl_Sample[10] is position 11, which holds nothing; in edit mode, touching
                    // it opens no dialog.
                    touch(w.lbl_Sample[10]);  // empty place: nothing in edit mode
                    EXPECT_EQ(script.shown().size(), 1u);

                    // Opens the first dialog, which picks HIGH and confirms; the window then
                    // reloads, shows the sample's id for deletion and hides Append.
                    touch(w.lbl_Sample[2]);           // change position 3 to HIGH
                    EXPECT_TRUE(w.updatesEnabled());  // painted again once reloaded
                    EXPECT_EQ(w.lbl_woDel->text(), S("0012345"));
                    EXPECT_TRUE(w.cmd_Append->isHidden());
                    EXPECT_EQ(w.caption(2), S("\r\n0012345"));

                    // Opens the second dialog, which deletes; after the reload, the place shows no
                    // caption.
                    touch(w.lbl_Sample[3]);  // empty position 4
                    EXPECT_EQ(w.caption(3), S(""));
                    // Three requests for the batch's samples have gone out by now, including the
                    // reloads after the change and after the delete.
                    EXPECT_EQ(st.driver.sent(S("exec labrack.dbo.get_batch_samples")).size(), 3);

                    // Writing the file also closes the batch, which is checked once the window is
                    // gone.
                    touch(w.cmd_saveNow);
                })
        .expect(
            S("Form_Dil_Details"),
            [&](QDialog& d) {
                EXPECT_TRUE(button(d, "cmdAction(2)")->isVisible());
                EXPECT_TRUE(d.updatesEnabled());  // the dialog paints while the places wait
                // White marks the current choice: the line's fourth field, 1, matches cmdVisc(1),
                // and touching cmdVisc(2) turns the line into "3,0012345,2,2,15".
                EXPECT_EQ(Form_Dil_Details::backColour(button(d, "cmdVisc(1)")), QColor(Qt::white));
                touch(button(d, "cmdVisc(2)"));
                // The rows are replaced before OK, so the reload after OK sees the changed line.
                st.batchRows(
                    {testsupport::batchRow(41, 3, T("0012345"), T("SAMPLE"), T("3,0012345,2,2,15")),
                     testsupport::batchRow(41, 4, T("0012346"), T("SAMPLE"),
                                           T("4,0012346,2,3,10"))});
                touch(button(d, "cmdAction(0)"));
            })
        .expect(S("Form_Dil_Details"), [&](QDialog& d) {
            // For "4,0012346,2,3,10", cmdVisc(3) is white and, with a volume other than 15, the
            // dilution frame shows with cmdVolume(2) white for 10 mls.
            EXPECT_EQ(Form_Dil_Details::backColour(button(d, "cmdVisc(3)")), QColor(Qt::white));
            EXPECT_TRUE(child<QFrame>(d, S("frmDilution"))->isVisible());
            EXPECT_EQ(Form_Dil_Details::backColour(button(d, "cmdVolume(2)")), QColor(Qt::white));
            EXPECT_EQ(dil(d).DilutionString, S("4,0012346,2,3,10"));
            // Position 4 comes back with no id and no type, which the window shows as empty.
            st.batchRows(
                {testsupport::batchRow(41, 3, T("0012345"), T("SAMPLE"), T("3,0012345,2,2,15")),
                 testsupport::batchRow(41, 4, Value::null(), Value::null())});
            touch(button(d, "cmdAction(2)"));  // DELETE
        });
    pcb::ui::showModal(w);

    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
    EXPECT_TRUE(script.allConsumed());
    const QStringList adds = st.driver.sent(S("exec labrack.dbo.set_PC_D76457_10_Bath"));
    ASSERT_EQ(adds.size(), 1);
    // Only the change to position 3 is sent as an add; the delete goes out as its own statement,
    // with the batch and the position.
    EXPECT_TRUE(
        adds[0].contains(S("@extra1 = '3,0012345,2,2,15', @empNum = 417, @position = 3, "
                           "@sampleType = 'SAMPLE'")))
        << adds[0].toStdString();
    EXPECT_EQ(
        st.driver.sent(S("exec labrack.dbo.set_Batch_Sample_del")),
        QStringList{S("exec labrack.dbo.set_Batch_Sample_del @batch_id = 41, @position = 4")});
    // Position 4 was emptied, so the file holds just position 3's line, ended by CR LF.
    QFile file(folder + S("PC002-41.run"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("3,0012345,2,2,15\r\n"));
    EXPECT_EQ(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).size(), 1);
    // Closing the batch leaves an id of empty text, not null.
    EXPECT_EQ(st.app.ActiveBatchId, Value(QString()));
}

// Saving to a folder that does not exist raises one alert and sends no close; the batch id stays
// 41, and the window stays open until Exit.
TEST(BatchWindow, MissingFolderKeepsTheWindowAndTheBatch) {
    BatchStation st(S("EDIT"));
    st.batchRows({testsupport::batchRow(41, 3, T("0012345"), T("SAMPLE"), T("3,0012345,2,1,15"))});
    st.driver.onStatement(
        S("select batchfile_location"),
        FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(S("/nonexistent/pcbench/runs/"))}}));
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script.expect(S("Form_Batch_PC"), [&](QDialog&) {
        touch(w.cmd_saveNow);
        EXPECT_TRUE(w.isVisible());
        touch(w.cmd_Exit);
    });
    pcb::ui::showModal(w);
    EXPECT_TRUE(script.failures().empty());
    EXPECT_EQ(st.alerts, QStringList{S("folder does not exist!")});
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
}

// In the KF group, position 1 shows BLANK whatever row the LIMS holds there.
TEST(BatchWindow, KfBlankAndTheLastPlaceOutOfRange) {
    BatchStation st(S("DEFAULT"));
    st.app.ActiveTestGroup = S("KF");
    sampleInHand(st);
    st.batchRows({testsupport::batchRow(41, 1, T("x"), T("SAMPLE"))});
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    EXPECT_EQ(w.shp_pos[0]->tag, S("BLANK"));
                    EXPECT_EQ(w.caption(0), S("\r\nBLANK"));
                    // lbl_Sample[103] is position 104. The alert names 103, and the place keeps
                    // its dark grey fill, while the caption is still set and the dialog still
                    // opens.
                    touch(w.lbl_Sample[103]);
                    EXPECT_EQ(w.shp_pos[103]->fillColour(), kDarkGrey);  // colour left
                    EXPECT_EQ(w.caption(103), S("\r\n 0012345"));        // the rest goes on
                    w.reject();
                })
        .expect(S("Form_Dil_Details"), [&](QDialog& d) { touch(button(d, "cmdAction(1)")); });
    pcb::ui::showModal(w);
    EXPECT_TRUE(script.failures().empty());
    EXPECT_EQ(st.alerts, QStringList{S("Invalid rack position number (103)")});
}

// Viscosities as a LIMS may hold them (a computed mean, the largest measured values) are shown
// whole in their value labels, never cut off.
TEST(DilutionDialog, ViscosityValuesAreShownWhole) {
    // 138.25 / 3.0 gives a long mean, 99999.5 and 32767 are wide values, and 0.000123456789012 has
    // many digits; each must fit its label.
    BatchStation st(S("DEFAULT"));
    sampleInHand(st);
    const Value values[][2] = {{Value(138.25 / 3.0), Value(99999.5)},
                               {Value(32767), Value(0.000123456789012)}};
    for (const auto& v : values) {
        Form_Dil_Details d(st.app, st.windows);
        d.placement = batchtest::placementInHand(st.app);
        d.Sample_Position = S("17");
        d.Sample_ID = S("0012345");
        d.KV40C_Actual = v[0];
        d.KV40C_Fluid = v[1];
        ModalScript script;
        script.expect(S("Form_Dil_Details"), [&](QDialog&) {
            for (int i = 0; i < 2; ++i) {
                const QLabel* label = d.lblKV40CResult[static_cast<std::size_t>(i)];
                SCOPED_TRACE(label->text().toStdString());
                // The label shows Value::toText unchanged, its text's pixel width fits the label's
                // contents, and the label fits the dialog.
                EXPECT_EQ(label->text(), v[i].toText());
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                          label->contentsRect().width());
                EXPECT_LE(label->geometry().right(), d.width());
            }
            touch(button(d, "cmdAction(1)"));
        });
        pcb::ui::showModal(d);
        EXPECT_TRUE(script.failures().empty());
    }
}

TEST(DilutionDialog, ChoicesLineAndRefusal) {
    BatchStation st(S("DEFAULT"));
    sampleInHand(st);
    pcb::Batch& b = st.app.currentBatch();
    // Twenty empty places give positions 1 to 20, with position 17 then holding a line the LIMS
    // already has.
    for (int p = 1; p <= 20; ++p)
        b.Add_New_Batch_Sample(Value(41), Value(p), T(""), T(""), T(""), T(""), T(""), T(""), T(""),
                               T(""));
    b.sample(17).Extra_1 = S("17,0012345,1,1,15");
    st.app.BatchPosition = Value(17);
    // Every add is answered with outcome 1 and the message "no", which the dialog takes as a
    // refusal.
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"),
                          FakeAnswer::outcome(1, S("no")));

    Form_Dil_Details d(st.app, st.windows);
    d.placement = batchtest::placementInHand(st.app);
    d.Sample_Position = S("17");
    d.Sample_ID = S("0012345");
    // There is no measured value, so the proposed choice comes from the fluid's 320.
    d.KV40C_Actual = T("");
    d.KV40C_Fluid = Value(320);
    ModalScript script;
    script.expect(S("Form_Dil_Details"), [&](QDialog&) {
        QPushButton* ok = button(d, "cmdAction(0)");
        EXPECT_EQ(d.DilutionString, S("17,0012345,2,2,15"));  // HIGH from the fluid's value
        EXPECT_EQ(d.lblKV40CResult[0]->text(), S(""));
        EXPECT_EQ(d.lblKV40CResult[1]->text(), S("320"));
        // NON-STANDARD with no volume chosen keeps OK disabled until a volume button is touched;
        // cmdVolume(3) stands for 30 mls.
        touch(button(d, "cmdDilution(1)"));  // NON-STANDARD: no volume yet
        EXPECT_TRUE(d.frmDilution->isVisible());
        EXPECT_FALSE(ok->isEnabled());
        touch(button(d, "cmdVolume(3)"));
        EXPECT_EQ(d.DilutionString, S("17,0012345,2,2,30"));
        EXPECT_TRUE(ok->isEnabled());
        // Back on STANDARD, the line returns to 15 and the frame hides, though the 30 mls button
        // stays white.
        touch(button(d, "cmdDilution(0)"));  // STANDARD again: 15 though 30 mls stays white
        EXPECT_FALSE(d.frmDilution->isVisible());
        EXPECT_EQ(d.DilutionString, S("17,0012345,2,2,15"));
        touch(ok);
    });
    pcb::ui::showModal(d);
    EXPECT_TRUE(script.failures().empty());
    // The add is sent once, but outcome 1 is a refusal, so nothing counts as updated.
    EXPECT_FALSE(d.updatesPerformed);
    EXPECT_EQ(st.driver.sent(S("exec labrack.dbo.set_PC_D76457_10_Bath")).size(), 1);
    // Refused: memory keeps the line the LIMS holds.
    EXPECT_EQ(b.sample(17).Extra_1, S("17,0012345,1,1,15"));
}

// In the first block, a batch name with parent-directory parts is refused before any file is
// written: an alert names it, the folder stays empty, no close is sent and the batch stays 41.
TEST(BatchWindow, UnsafeBatchNameIsRefusedWithAnAlertAndNoLinesHideSaveToFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        BatchStation st(S("EDIT"));
        st.app.ActiveBatchName = Value(S("../../escape"));
        st.batchRows(
            {testsupport::batchRow(41, 3, T("0012345"), T("SAMPLE"), T("3,0012345,2,1,15"))});
        st.driver.onStatement(
            S("select batchfile_location"),
            FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(dir.path() + S("/"))}}));
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            touch(w.cmd_saveNow);
            EXPECT_TRUE(w.isVisible());  // the window stays for another try
            w.reject();
        });
        pcb::ui::showModal(w);
        EXPECT_TRUE(script.failures().empty());
        ASSERT_EQ(st.alerts.size(), 1u);
        EXPECT_TRUE(st.alerts[0].contains(S("../../escape")));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
        EXPECT_EQ(st.app.ActiveBatchId, Value(41));
    }
    {
        BatchStation st(S("EDIT"));
        // The only row has an empty line, so there is nothing to write and "Save to File" stays
        // hidden.
        st.batchRows({testsupport::batchRow(41, 3, T("0012345"), T("SAMPLE"), T(""))});
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            EXPECT_FALSE(w.cmd_saveNow->isVisible());
            w.reject();
        });
        pcb::ui::showModal(w);
        EXPECT_TRUE(script.allConsumed());
    }
}

// With every shown place taken, Append and a touch on a taken place tell the technician holding
// a vial that the batch is full and what to do; nothing is marked. The alert is on the screen,
// its text whole.
TEST(BatchWindow, AFullBatchSaysSo) {
    // Positions 3 to 104 are all filled, with ids "0020003" to "0020104" and lines such as
    // "3,0020003,2,1,15", so no shown place is free.
    BatchStation st(S("DEFAULT"));
    sampleInHand(st);
    std::vector<std::vector<Value>> rows;
    for (int p = 3; p <= 104; ++p) {
        const QString id = QStringLiteral("00%1").arg(20000 + p);
        rows.push_back(testsupport::batchRow(41, p, Value(id), T("SAMPLE"),
                                             Value(QStringLiteral("%1,%2,2,1,15").arg(p).arg(id))));
    }
    st.batchRows(std::move(rows));
    // Alerts are also shown as dialogs so the Form_Alert steps can check them; each of the two
    // attempts below raises one.
    st.app.ui.showAlert = [&st](const QString& text) {
        st.alerts.append(text);
        pcb::ui::showAlertDialog(st.app, text);
    };
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    const auto fullAlert = [&](QDialog& d) {
        auto& alert = static_cast<pcb::ui::Form_Alert&>(d);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        // The text must fit inside the label, and at least 200 white pixels where the lines lie
        // show the text was painted.
        EXPECT_EQ(alert.Message, Form_Batch_PC::batchFullText().shown());
        const QRectF lines = alert.lbl_Message->textRect();
        EXPECT_TRUE(QRectF(alert.lbl_Message->rect()).contains(lines));
        // The text is painted: white letters on the alert's frame, where the lines are.
        const QImage image = d.grab().toImage();
        const QRect where = lines.toAlignedRect().translated(alert.lbl_Message->pos());
        int white = 0;
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::white)) ++white;
        EXPECT_GT(white, 200);
        grab(d, "batch_full_alert.png");
        touch(child<QWidget>(d, S("lbl_ok")));
    };
    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
                    // Append and a touch on position 41 each bring up the full alert and mark
                    // nothing; the place keeps the orange it was loaded with.
                    touch(w.cmd_Append);
                    touch(w.lbl_Sample[40]);
                    EXPECT_EQ(w.markedIndex(), -1);
                    EXPECT_EQ(w.cmd_Append->text(), S("Append"));
                    EXPECT_EQ(
                        onScreen(w).pixelColor(w.shp_pos[40]->rect().topLeft() + QPoint(4, 4)),
                        kOrange);
                    w.accept();
                })
        .expect(S("Form_Alert"), fullAlert)
        .expect(S("Form_Alert"), fullAlert);
    pcb::ui::showModal(w);
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(script.allConsumed());
    EXPECT_EQ(st.alerts.size(), 2);
    // No add statement goes out for a full batch.
    EXPECT_TRUE(st.driver.sent(S("set_PC_D76457_10_Bath")).isEmpty());
}

// A placement the LIMS did not answer keeps its marker; once the LIMS answers again the batch's
// places are asked for, and a place that holds the vial after all ends the placement as placed.
TEST(BatchWindow, APlacementLeftUnansweredIsPlacedWhenTheLimsSaysSo) {
    // Position 3 holds the standard, so Append marks position 4.
    BatchStation st(S("DEFAULT"));
    sampleInHand(st);
    st.batchRows(
        {testsupport::batchRow(41, 3, T("PRCCTRL"), T("STANDARD"), T("3,PRCCTRL,1,1,15"))});
    // No row comes back: the LIMS did not say.
    st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"),
                          FakeAnswer::rows({S("ERROR"), S("MESSAGE")}));
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    // The dialog's OK runs inside this touch; the add gets no row back, so the
                    // marker stays and nothing is placed yet.
                    touch(w.cmd_Append);  // position 4
                    EXPECT_EQ(w.markedIndex(), 3);
                    EXPECT_FALSE(w.outcome().placed());
                    // Meanwhile the LIMS took it.
                    st.batchRows({testsupport::batchRow(41, 3, T("PRCCTRL"), T("STANDARD"),
                                                        T("3,PRCCTRL,1,1,15")),
                                  testsupport::batchRow(41, 4, T("0012345"), T("SAMPLE"),
                                                        T("4,0012345,2,1,15"))});
                    // On its next request for the places, the window finds position 4 holding the
                    // vial and closes; QTRY_VERIFY waits for that.
                    QTRY_VERIFY(!w.isVisible());
                })
        .expect(S("Form_Dil_Details"), [&](QDialog& d) { touch(button(d, "cmdAction(0)")); })  // OK
        .expect(S("Form_Alert"), [&](QDialog& d) {
            // Position 4 is given as column 1, row 4.
            EXPECT_EQ(static_cast<pcb::ui::Form_Alert&>(d).Message,
                      S("The LIMS has answered: vial 0012345 is placed in position 4 (column 1, "
                        "row 4)."));
            touch(child<QWidget>(d, S("lbl_ok")));
        });
    // Set before showModal, so the alert raised while the window is open is shown as a dialog and
    // meets the Form_Alert step.
    st.app.ui.showAlert = [&st](const QString& text) {
        st.alerts.append(text);
        pcb::ui::showAlertDialog(st.app, text);
    };
    pcb::ui::showModal(w);
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(script.allConsumed());
    EXPECT_TRUE(w.outcome().placed());
    EXPECT_TRUE(st.app.BatchUpdated);
    EXPECT_TRUE(w.updatesPerformed);
}
