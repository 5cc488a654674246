// The batch window's tray check on the offscreen screen, against a scripted LIMS: the check
// and tray map buttons in the free column, scans lighting and confirming places (screen
// pixels), alerts for a wrong scan, Save to File asking while places are unconfirmed, and the
// check kept for its batch across openings.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "batches/batch.h"
#include "batches/ui/form_batch_pc.h"
#include "common/ui/modal.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_alertyesno.h"
#include "station/employee.h"
#include "support/batch_station.h"

using batchtest::BatchStation;
using batchtest::child;
using batchtest::FakeAnswer;
using batchtest::S;
using batchtest::T;
using batchtest::touch;
using pcb::Value;
using pcb::ui::Form_Batch_PC;
using testsupport::ModalScript;

namespace {

void grab(QWidget& w, const char* file) {
    w.grab().save(QStringLiteral(TEST_BINARY_DIR "/") + QString::fromLatin1(file));
}

QImage onScreen(QWidget& w) {
    return QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// A widget's place in its window.
QRect inWindow(QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// What a scanner does: the label's characters and Enter, as key presses to the window.
void scan(QWidget& w, const char* label) {
    QWindow* window = w.windowHandle();
    ASSERT_NE(window, nullptr);
    for (const char* c = label; *c; ++c) QTest::keyClick(window, *c);
    QTest::keyClick(window, Qt::Key_Return);
}

// One key of a scanner's line end, as the keyboard layout gives it.
struct LineKey {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* text;
};

// A label typed into a window, ended as a scanner set up that way ends it.
void scanEnded(QWindow* window, const char* label, const std::vector<LineKey>& end) {
    ASSERT_NE(window, nullptr);
    for (const char* c = label; *c; ++c) QTest::keyClick(window, *c);
    for (const LineKey& k : end)
        QTest::sendKeyEvent(QTest::Click, window, k.key, QString::fromLatin1(k.text), k.mods);
}

// The colour of a place inside its border, away from its text; the colour of the ring just
// outside the place's left edge.
QColor fillOf(const QImage& screen, Form_Batch_PC& w, int i) {
    const QRect r = w.shp_pos[i]->rect();
    return screen.pixelColor(r.left() + 4, r.top() + 4);
}
QColor ringOf(const QImage& screen, Form_Batch_PC& w, int i) {
    const QRect r = w.shp_pos[i]->rect();
    return screen.pixelColor(r.left() - 4, r.center().y());
}

const QColor kOrange(255, 128, 0), kRed(192, 0, 0);

// Batch 41: the standard at 3, samples at 4, 5 and 6.
void fourVials(BatchStation& st) {
    st.batchRows({batchtest::batchRow(41, 3, T("PRCCTRL"), T("STANDARD"), T("3,PRCCTRL,1,1,15")),
                  batchtest::batchRow(41, 4, T("0012345"), T("SAMPLE"), T("4,0012345,2,1,15")),
                  batchtest::batchRow(41, 5, T("0012346"), T("SAMPLE"), T("5,0012346,2,2,10")),
                  batchtest::batchRow(41, 6, T("0012347"), T("SAMPLE"), T("6,0012347,1,1,15"))});
}

}  // namespace

TEST(TrayCheckWindow, CheckAndMapButtonsSitInTheFreeColumnInEditModeOnly) {
    for (const char* mode : {"EDIT", "DEFAULT"}) {
        SCOPED_TRACE(mode);
        const bool edit = S(mode) == S("EDIT");
        BatchStation st(S(mode));
        st.app.CurrentSampleId = S("PRCCTRL");
        fourVials(st);
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        int mapped = 0;
        w.onTrayMap = [&mapped]() { ++mapped; };
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            EXPECT_EQ(w.cmd_TrayMap->isVisible(), edit);
            EXPECT_EQ(w.cmd_CheckTray->isVisible(), edit);
            // A scan with no check running changes nothing and closes nothing.
            scan(w, "0012345");
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(st.alerts.empty());
            EXPECT_FALSE(st.app.currentBatch().trayCheck.active());
            if (edit) {
                // Below the edit panel's last button, left of the grid, inside the window.
                const QRect close = inWindow(w.cmd_Exit);
                const QRect grid = w.shp_pos[2]->rect();
                for (QPushButton* b : {w.cmd_TrayMap, w.cmd_CheckTray}) {
                    const QRect r = inWindow(b);
                    EXPECT_GT(r.top(), close.bottom());
                    EXPECT_LT(r.right(), grid.left());
                    EXPECT_TRUE(w.rect().contains(r));
                }
                touch(w.cmd_TrayMap);
                EXPECT_EQ(mapped, 1);
            }
            w.accept();
        });
        pcb::ui::showModal(w);
        EXPECT_TRUE(script.failures().empty());
    }
}

TEST(TrayCheckWindow, ScansLightAndConfirmPlacesAndSaveAsksWhileSomeAreOpen) {
    BatchStation st(S("EDIT"));
    st.app.currentEmployee().Emp_Num = 417;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    st.driver.onStatement(S("select batchfile_location"),
                          FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(folder)}}));
    st.driver.onStatement(S("exec labrack.dbo.Set_Batch_Closed"), FakeAnswer::outcome(0));
    fourVials(st);

    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
                    touch(w.cmd_CheckTray);
                    EXPECT_TRUE(w.cmd_CheckOrder->isVisible());
                    EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n0 of 4"));
                    scan(w, "PRCCTRL");
                    scan(w, "12345");  // as the search takes it: padded to 00012345
                    scan(w, "0012346");
                    EXPECT_TRUE(st.alerts.empty());
                    EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n3 of 4"));
                    EXPECT_EQ(w.lbl_CheckScan->text(),
                              S("Vial 0012346: position 5 (column 1, row 5)\n"
                                "Next: position 6 (vial 0012347)"));
                    w.repaint();
                    QImage screen = onScreen(w);
                    screen.save(QStringLiteral(TEST_BINARY_DIR "/tray_check_scanned.png"));
                    for (int i : {2, 3, 4}) {
                        SCOPED_TRACE(i);
                        EXPECT_EQ(fillOf(screen, w, i), Form_Batch_PC::kConfirmed);
                    }
                    EXPECT_EQ(fillOf(screen, w, 5), kOrange);              // not scanned yet
                    EXPECT_EQ(ringOf(screen, w, 4), Form_Batch_PC::kLit);  // the last scan
                    EXPECT_NE(ringOf(screen, w, 3), Form_Batch_PC::kLit);
                    // The lit place still shows its sample id, readable on the new colour.
                    EXPECT_EQ(w.lbl_Sample[4]->text(), S("\n0012346"));

                    // A vial of another batch: said so, nothing changes.
                    scan(w, "00999999");
                    ASSERT_EQ(st.alerts.size(), 1u);
                    EXPECT_EQ(st.alerts[0],
                              S("Vial 00999999 is not in this batch. Keep it out of the tray."));
                    EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n3 of 4"));
                    screen = onScreen(w);
                    EXPECT_EQ(fillOf(screen, w, 5), kOrange);
                    EXPECT_EQ(ringOf(screen, w, 4), Form_Batch_PC::kLit);

                    touch(w.cmd_saveNow);  // No: nothing written
                    EXPECT_TRUE(st.driver.sent(S("select batchfile_location")).isEmpty());
                    EXPECT_TRUE(w.isVisible());
                    touch(w.cmd_saveNow);  // Yes: written and closed
                })
        .expect(S("Form_AlertYesNo"),
                [&](QDialog& d) {
                    EXPECT_EQ(static_cast<pcb::ui::Form_AlertYesNo&>(d).Message,
                              S("1 of the 4 filled places is not confirmed by a scan. Save to "
                                "File anyway?"));
                    grab(d, "tray_check_ask.png");
                    static_cast<pcb::ui::Form_AlertYesNo&>(d).lbl_No_Click();
                })
        .expect(S("Form_AlertYesNo"),
                [&](QDialog& d) { static_cast<pcb::ui::Form_AlertYesNo&>(d).lbl_Yes_Click(); });
    pcb::ui::showModal(w);
    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
    EXPECT_TRUE(script.allConsumed());
    EXPECT_TRUE(QFile::exists(folder + S("PC002-41.run")));
    EXPECT_EQ(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).size(), 1);
    EXPECT_FALSE(st.app.currentBatch().trayCheck.active());  // the batch is closed
    // The check is the station's own: nothing of it reached the LIMS.
    for (const QString& sent : st.driver.statements) EXPECT_FALSE(sent.contains(S("PRCCTRL'")));
}

TEST(TrayCheckWindow, TheCheckOutlivesTheWindowButNotTheBatch) {
    BatchStation st(S("EDIT"));
    fourVials(st);
    auto open = [&](const std::function<void(Form_Batch_PC&)>& look) {
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
            look(w);
            w.accept();
        });
        pcb::ui::showModal(w);
        EXPECT_TRUE(script.failures().empty());
    };
    open([&](Form_Batch_PC& w) {
        touch(w.cmd_CheckTray);
        touch(w.cmd_CheckOrder);  // any order
        EXPECT_EQ(w.cmd_CheckOrder->text(), S("In any order"));
        scan(w, "0012347");
        scan(w, "0012347");
        ASSERT_EQ(st.alerts.size(), 1u);
        EXPECT_EQ(st.alerts[0], S("Vial 00012347 was scanned twice: it is already confirmed in "
                                  "position 6 (column 1, row 6)."));
    });
    open([&](Form_Batch_PC& w) {
        EXPECT_EQ(w.cmd_CheckTray->text(), S("Restart check"));
        EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n1 of 4"));
        w.repaint();
        const QImage screen = onScreen(w);
        EXPECT_EQ(fillOf(screen, w, 5), Form_Batch_PC::kConfirmed);
        EXPECT_EQ(fillOf(screen, w, 2), kRed);
    });
    st.app.ActiveBatchId = Value(42);
    st.app.ActiveBatchName = T("PC002-42");
    open([&](Form_Batch_PC& w) {
        EXPECT_EQ(w.cmd_CheckTray->text(), S("Check tray"));
        EXPECT_FALSE(w.lbl_CheckCount->isVisible());
        w.repaint();
        EXPECT_EQ(fillOf(onScreen(w), w, 5), kOrange);
    });
}

TEST(TrayCheckWindow, EveryScannerLineEndTakesOneScan) {
    const LineKey enter{Qt::Key_Return, Qt::NoModifier, "\r"};
    const LineKey lineFeed{Qt::Key_J, Qt::ControlModifier, "\n"};
    const struct {
        const char* name;
        std::vector<LineKey> end;
    } cases[] = {
        {"Enter", {enter}},
        {"keypad Enter", {{Qt::Key_Enter, Qt::KeypadModifier, "\r"}}},
        {"line feed as Ctrl+J", {{Qt::Key_J, Qt::ControlModifier, "j"}}},
        {"line feed as its text", {lineFeed}},
        {"line feed from an unnamed key", {{Qt::Key_unknown, Qt::NoModifier, "\n"}}},
        {"carriage return as its text", {{Qt::Key_M, Qt::ControlModifier, "\r"}}},
        {"CR LF", {enter, lineFeed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchStation st(S("EDIT"));
        fourVials(st);
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
            touch(w.cmd_CheckTray);
            scanEnded(w.windowHandle(), "PRCCTRL", c.end);
            scanEnded(w.windowHandle(), "0012345", c.end);
            // Each label confirmed once: no line end lost, none taking a label twice.
            EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n2 of 4"));
            EXPECT_TRUE(st.alerts.empty()) << st.alerts.join(S(" | ")).toStdString();
            w.accept();
        });
        pcb::ui::showModal(w);
        EXPECT_TRUE(script.failures().empty());
    }
}

TEST(TrayCheckWindow, VialsScannedWhileAnAlertIsOpenAreTakenWhenItCloses) {
    BatchStation st(S("EDIT"));
    fourVials(st);
    // The station's own alert, on the screen.
    st.app.ui.showAlert = [&st](const QString& text) {
        st.alerts.append(text);
        pcb::ui::showAlertDialog(st.app, text);
    };
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
                    touch(w.cmd_CheckTray);
                    scan(w, "PRCCTRL");
                    scan(w, "00999999");  // the alerts below come and go in here
                    EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n2 of 4"));
                    w.repaint();
                    EXPECT_EQ(fillOf(onScreen(w), w, 3), Form_Batch_PC::kConfirmed);
                    w.accept();
                })
        .expect(S("Form_Alert"),
                [&](QDialog& d) {
                    EXPECT_EQ(st.alerts.back(),
                              S("Vial 00999999 is not in this batch. Keep it out of the tray."));
                    // The scanner types into the alert, the window that has the keyboard.
                    EXPECT_TRUE(QTest::qWaitForWindowActive(d.windowHandle()));
                    QWindow* alert = QGuiApplication::focusWindow();
                    EXPECT_EQ(alert, d.windowHandle());
                    scanEnded(alert, "0012345", {{Qt::Key_Return, Qt::NoModifier, "\r"}});
                    scanEnded(alert, "0012347", {{Qt::Key_J, Qt::ControlModifier, "\n"}});
                    // Held: the alert stays until the technician closes it.
                    EXPECT_TRUE(d.isVisible());
                    EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n1 of 4"));
                    QTest::keyClick(alert, Qt::Key_Return);  // Enter alone closes it
                    EXPECT_FALSE(d.isVisible());
                })
        .expect(S("Form_Alert"), [&](QDialog& d) {
            // The held vials in turn: 0012345 confirmed, 0012347 out of its place's order.
            EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n2 of 4"));
            EXPECT_EQ(st.alerts.back(), S("Vial 00012347 is out of order: it goes in position 6 "
                                          "(column 1, row 6), but position 5 (vial 00012346) "
                                          "comes first."));
            touch(child<QWidget>(d, S("lbl_ok")));
        });
    pcb::ui::showModal(w);
    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
    EXPECT_TRUE(script.allConsumed());
    EXPECT_EQ(st.alerts.size(), 2);
}
