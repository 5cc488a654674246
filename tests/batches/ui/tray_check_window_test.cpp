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

#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "batches/ui/form_batch_pc.h"
#include "common/language.h"
#include "common/ui/modal.h"
#include "data/ui/waiting_picture.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_alertyesno.h"
#include "station/employee.h"
#include "support/application.h"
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

// The station's own alert on the screen, recorded as well.
void realAlerts(BatchStation& st) {
    st.app.ui.showAlert = [&st](const QString& text) {
        st.alerts.append(text);
        pcb::ui::showAlertDialog(st.app, text);
    };
}

// Starts a check in any order over the four vials, with PRCCTRL confirmed.
void checkStarted(BatchStation& st, Form_Batch_PC& w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    touch(w.cmd_CheckTray);
    touch(w.cmd_CheckOrder);
    scan(w, "PRCCTRL");
    EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n1 of 4"));
    EXPECT_TRUE(st.alerts.empty());
}

QWidget* button(QDialog& d, const char* name) {
    return child<QWidget>(d, S(name));
}

// Every dialog the batch window opens while a check runs: a scanner's letters and Enter answer
// nothing, and the scans are taken in order once the technician has answered by touch.
TEST(TrayCheckWindow, ScansNeverAnswerADialogAndAreTakenOnceItIsClosed) {
    const LineKey enter{Qt::Key_Return, Qt::NoModifier, "\r"};
    // While the dialog is open: a label holding only a lowercase y (the yes/no's Yes key),
    // then a vial of the batch; both ending in Enter.
    const auto scanInto = [&](QDialog& d) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        scanEnded(d.windowHandle(), "y", {enter});
        scanEnded(d.windowHandle(), "0012345", {enter});
        EXPECT_TRUE(d.isVisible());
    };
    // The scans into the open dialog, which stays open and unanswered until the touch on close.
    const auto scanThenTouch = [&](const char* close) -> ModalScript::Action {
        return [&scanInto, close](QDialog& d) {
            scanInto(d);
            if (auto* q = qobject_cast<pcb::ui::Form_AlertYesNo*>(&d)) {
                EXPECT_EQ(q->intInput, 0);
            }
            touch(button(d, close));
        };
    };
    struct Case {
        const char* name;
        std::function<void(Form_Batch_PC&)> open;
        std::vector<std::pair<const char*, ModalScript::Action>> dialogs;
    };
    const std::vector<Case> cases = {
        {"Save to File asks",
         [](Form_Batch_PC& w) { touch(w.cmd_saveNow); },
         {{"Form_AlertYesNo", scanThenTouch("lbl_No")}}},
        {"Restart check asks",
         [](Form_Batch_PC& w) { touch(w.cmd_CheckTray); },
         {{"Form_AlertYesNo", scanThenTouch("lbl_No")}}},
        {"the alert of Save to File",
         [](Form_Batch_PC& w) { touch(w.cmd_saveNow); },
         {{"Form_AlertYesNo", [](QDialog& d) { touch(button(d, "lbl_Yes")); }},
          {"Form_Alert", scanThenTouch("lbl_ok")}}},
        {"the alert of Tray map",
         [](Form_Batch_PC& w) { touch(w.cmd_TrayMap); },
         {{"Form_Alert", scanThenTouch("lbl_ok")}}},
        {"the pre-dilution dialog",
         [](Form_Batch_PC& w) { touch(w.lbl_Sample[4]); },
         {{"Form_Dil_Details", scanThenTouch("cmdAction(1)")}}},  // CANCEL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchStation st(S("EDIT"));
        fourVials(st);
        realAlerts(st);
        // Save to File finds no folder: its alert says so and nothing is written.
        st.driver.onStatement(
            S("select batchfile_location"),
            FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(S("/nonexistent/pc002/"))}}));
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        w.onTrayMap = [&st]() { pcb::Show_Alert(st.app, S("The tray map is saved.")); };
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            checkStarted(st, w);
            c.open(w);
            // Once it is closed: the y is a label like any other (refused: not in the batch),
            // and the vial is confirmed.
            QTRY_COMPARE(w.lbl_CheckCount->text(), S("Confirmed\n2 of 4"));
            EXPECT_TRUE(w.isVisible());
            w.accept();
        });
        for (const auto& [name, action] : c.dialogs) script.expect(S(name), action);
        script.expect(S("Form_Alert"), [&](QDialog& d) {
            EXPECT_EQ(static_cast<pcb::ui::Form_Alert&>(d).Message,
                      S("Vial Y is not in this batch. Keep it out of the tray."));
            touch(button(d, "lbl_ok"));
        });
        pcb::ui::showModal(w);
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        EXPECT_TRUE(script.allConsumed());
        EXPECT_TRUE(st.app.currentBatch().trayCheck.active());  // nothing was saved
        EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
    }
}

// A scan is the whole label or nothing: a key no label holds, or a line longer than a label,
// refuses the scan whole and says what was read; no key of a scanner closes or moves anything.
TEST(TrayCheckWindow, AScanIsTheWholeLabelOrNothing) {
    const LineKey enter{Qt::Key_Return, Qt::NoModifier, "\r"};
    const LineKey tab{Qt::Key_Tab, Qt::NoModifier, "\t"};
    const LineKey gs{Qt::Key_BracketRight, Qt::ControlModifier, "\x1d"};
    const LineKey escape{Qt::Key_Escape, Qt::NoModifier, "\x1b"};
    const LineKey escapeNoText{Qt::Key_Escape, Qt::NoModifier, ""};
    const LineKey f12{Qt::Key_F12, Qt::NoModifier, ""};
    const QString refused =
        S("A scan was refused: it holds what no label holds. Nothing was confirmed; check the "
          "scanner's set-up and scan the vial again.\r\n\r\nRead: ");
    const struct {
        const char* name;
        std::vector<std::pair<const char*, LineKey>> keys;  // text before each key
        QString alert;
    } cases[] = {
        {"a tab inside", {{"0041", tab}, {"0042", enter}}, refused + S("0041<Tab>0042")},
        {"a group separator", {{"0041", gs}, {"0021", enter}}, refused + S("0041<GS>0021")},
        {"an escape prefix", {{"", escape}, {"0012345", enter}}, refused + S("<Esc>0012345")},
        {"an escape typing nothing",
         {{"", escapeNoText}, {"0012345", enter}},
         refused + S("<Esc>0012345")},
        {"a function key suffix", {{"0012345", f12}, {"", enter}}, refused + S("0012345<F12>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchStation st(S("EDIT"));
        fourVials(st);
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            checkStarted(st, w);
            QWidget* focused = QApplication::focusWidget();
            for (const auto& [text, key] : c.keys) scanEnded(w.windowHandle(), text, {key});
            ASSERT_EQ(st.alerts.size(), 1);
            EXPECT_EQ(st.alerts[0], c.alert);
            EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n1 of 4"));  // nothing confirmed
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), focused);
            w.accept();
        });
        pcb::ui::showModal(w);
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
    }

    // A run-away scan of 10,000 characters that starts with a vial of the batch: refused, the
    // alert names its length and shows its start; nothing is confirmed.
    BatchStation st(S("EDIT"));
    fourVials(st);
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script.expect(S("Form_Batch_PC"), [&](QDialog&) {
        checkStarted(st, w);
        const std::string runAway = "0012345" + std::string(10000 - 7, '7');
        scanEnded(w.windowHandle(), runAway.c_str(), {enter});
        ASSERT_EQ(st.alerts.size(), 1);
        EXPECT_TRUE(st.alerts[0].startsWith(
            S("A scan of 10000 characters was refused: a label has 32 at most. Nothing was "
              "confirmed; scan the vial again.\r\n\r\nRead: 00123457777")))
            << st.alerts[0].toStdString();
        EXPECT_LT(st.alerts[0].size(), 300);
        EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n1 of 4"));
        // The next scan is read on its own.
        scan(w, "0012345");
        EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n2 of 4"));
        w.accept();
    });
    pcb::ui::showModal(w);
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
}

// A scanner left in continuous mode: 200 wrong scans give one alert, which counts them and shows
// the last few; a good scan among them is confirmed at once.
TEST(TrayCheckWindow, WrongScansPileIntoTheOneOpenAlert) {
    BatchStation st(S("EDIT"));
    fourVials(st);
    realAlerts(st);
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    int alertsOpen = 0;
    script
        .expect(S("Form_Batch_PC"),
                [&](QDialog&) {
                    checkStarted(st, w);
                    scan(w, "00999000");  // the alert below comes and goes in here
                    EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n2 of 4"));
                    w.accept();
                })
        .expect(S("Form_Alert"), [&](QDialog& d) {
            auto& alert = static_cast<pcb::ui::Form_Alert&>(d);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            QWindow* to = d.windowHandle();
            const LineKey enter{Qt::Key_Return, Qt::NoModifier, "\r"};
            for (int k = 1; k < 200; ++k) {
                const std::string label = std::to_string(99999000 + k);
                scanEnded(to, label.c_str(), {enter});
                if (k == 100) scanEnded(to, "0012345", {enter});
            }
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && qobject_cast<pcb::ui::Form_Alert*>(top)) ++alertsOpen;
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n2 of 4"));
            const QString text =
                S("Vial 00999000 is not in this batch. Keep it out of the tray.\r\n\r\n"
                  "199 more wrong scans while this message was open; the last: 99999197, "
                  "99999198, 99999199");
            EXPECT_EQ(alert.Message, text);
            // Shown whole on the screen, inside the alert.
            const QRectF lines = alert.lbl_Message->textRect();
            EXPECT_TRUE(QRectF(alert.lbl_Message->rect()).contains(lines));
            EXPECT_TRUE(d.rect().contains(alert.lbl_Message->geometry()));
            EXPECT_GE(alert.lbl_Message->font().pointSize(), pcb::ui::Form_Alert::kFloorPoints);
            grab(d, "tray_check_wrong_scans.png");
            touch(button(d, "lbl_ok"));
        });
    pcb::ui::showModal(w);
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(script.allConsumed());
    EXPECT_EQ(alertsOpen, 1);
    EXPECT_EQ(st.alerts.size(), 1);
}

// A LIMS statement that takes long while the tray is checked: the wait takes every key of the
// station, but the scanner's are held, read once the answer is in, in the order typed and
// before any key that comes after; a label the wait cut in two is one scan. A touch meanwhile
// is swallowed as ever.
TEST(TrayCheckWindow, ScansTypedWhileTheLimsIsWaitedForAreReadOnceItAnswers) {
    using namespace std::chrono_literals;
    const auto type = [](QWindow* window, const char* keys) {
        for (const char* c = keys; *c; ++c) {
            if (*c == '\r')
                QTest::keyClick(window, Qt::Key_Return);
            else
                QTest::keyClick(window, *c);
        }
    };
    const struct {
        const char* name;
        const char* before;  // typed before the statement
        const char* during;  // typed while the LIMS holds it, the waiting picture up
        const char* after;   // typed once it answered, before the held keys were read
        const char* count;
    } cases[] = {
        {"a whole scan", "", "0012345\r", "", "Confirmed\n2 of 4"},
        {"a label the wait cut in two", "0012", "345\r", "", "Confirmed\n2 of 4"},
        {"held keys before later ones", "", "0012345\r0012", "346\r", "Confirmed\n3 of 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchStation st(S("EDIT"));
        fourVials(st);
        pcb::ui::LimsWait wait(&st.app);
        wait.showAfter = 0ms;
        st.gateway.setWaiter(&wait);
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            checkStarted(st, w);
            type(w.windowHandle(), c.before);
            const auto gate = st.driver.holdExecutions();
            bool typed = false;
            wait.onPass = [&](pcb::ui::WaitingPicture& picture) {
                if (typed || !picture.isVisible()) return;
                typed = true;
                type(w.windowHandle(), c.during);
                EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n1 of 4"));
                EXPECT_EQ(wait.swallowed(), 0);  // held, not swallowed
                touch(w.cmd_CheckTray);          // a touch still is (no question to restart opens)
                EXPECT_GT(wait.swallowed(), 0);
                gate->release();
            };
            st.app.db().Run_SQL(S("exec labrack.dbo.get_batch_samples @batch_id = 41"), true);
            ASSERT_TRUE(typed);
            EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n1 of 4"));  // not while it waits
            type(w.windowHandle(), c.after);
            QTRY_COMPARE(w.lbl_CheckCount->text(), S(c.count));
            EXPECT_TRUE(st.alerts.empty()) << st.alerts.join(S(" / ")).toStdString();
            w.accept();
        });
        pcb::ui::showModal(w);
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        EXPECT_TRUE(script.allConsumed());
        st.gateway.setWaiter(nullptr);
    }
}

// In another language the alerts of the batch window and of a placement are shown translated,
// while the station log keeps them in English.
TEST(TrayCheckWindow, AlertsAreShownTranslatedAndLoggedInEnglish) {
    testsupport::application();  // a translator is installed in the application
    ASSERT_TRUE(pcb::i18n::useLanguage(pcb::i18n::kPseudo));
    struct English {
        ~English() { pcb::i18n::useLanguage(pcb::i18n::kEnglish); }
    } english;
    const struct {
        const char* name;
        std::function<void(BatchStation&, Form_Batch_PC&)> act;
        QString logged;
    } cases[] = {
        {"a wrong scan",
         [](BatchStation&, Form_Batch_PC& w) {
             touch(w.cmd_CheckTray);
             scan(w, "00999000");
         },
         S("Vial 00999000 is not in this batch. Keep it out of the tray.")},
        {"a sample line the run file cannot carry",
         [](BatchStation&, Form_Batch_PC& w) { touch(w.cmd_saveNow); },
         S("Nothing was written; the batch stays open.\r\n\r\nThe sample line of position 6 "
           "cannot go into the run file: its viscosity codes are not 1,1 / 2,1 / 2,2 / "
           "2,3.\r\n\r\nOpen the position and confirm its details again (or delete it), then "
           "save again.")},
        {"a placement the LIMS refused without a reason",
         [](BatchStation& st, Form_Batch_PC&) {
             st.driver.onStatement(S("exec labrack.dbo.set_PC_D76457_10_Bath"),
                                   FakeAnswer::outcome(4));
             pcb::Placement placement;
             placement.sampleId = S("12345");
             placement.batchPosition = Value(7);
             placement.kind = S("SAMPLE");
             placement.mode = S("DEFAULT");
             EXPECT_TRUE(pcb::Add_To_Batch(st.app, placement).refused());
         },
         S("The LIMS refused the change (error 4) without saying why.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BatchStation st(S("EDIT"));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        st.driver.onStatement(
            S("select batchfile_location"),
            FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(dir.path() + QLatin1Char('/'))}}));
        st.batchRows(
            {batchtest::batchRow(41, 3, T("PRCCTRL"), T("STANDARD"), T("3,PRCCTRL,1,1,15")),
             batchtest::batchRow(41, 4, T("0012345"), T("SAMPLE"), T("4,0012345,2,1,15")),
             batchtest::batchRow(41, 5, T("0012346"), T("SAMPLE"), T("5,0012346,2,2,10")),
             batchtest::batchRow(41, 6, T("0012347"), T("SAMPLE"), T("6,0012347,1,2,15"))});
        QStringList shown, logged;
        st.app.ui.showTranslatedAlert = [&](const QString& s, const QString& l) {
            shown.append(s);
            logged.append(l);
        };
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        ModalScript script;
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
            c.act(st, w);
            w.accept();
        });
        pcb::ui::showModal(w);
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        // Nothing went the way that logs the text as shown.
        EXPECT_TRUE(st.alerts.isEmpty()) << st.alerts.join(S(" | ")).toStdString();
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged[0], c.logged);
        EXPECT_TRUE(shown[0].startsWith(QLatin1Char('['))) << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains(c.logged.left(20))) << shown[0].toStdString();
    }
}
