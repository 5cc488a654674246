// The message dialog and the yes/no question: their keys and the station status they leave.
#include <gtest/gtest-spi.h>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "data/gateway.h"
#include "dialogs/ui/form_alertyesno.h"
#include "station/ui/form_login.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using testsupport::ModalScript;

namespace {

// Each test gets a fresh AppState with its palette set, and the app's showAlert hook opens the
// real alert through showAlertDialog, so the ModalScript can drive alerts that station code opens
// through the hook.
struct Alerts : ::testing::Test {
    Alerts() {
        // The application object must exist before any widget is built, so it comes before
        // Init_Palette and before any dialog.
        station_test::application();
        Init_Palette(app);
        // The lambda captures the fixture, so the hook always works on the same app member that
        // the tests inspect afterwards.
        app.ui.showAlert = [this](const QString& t) { showAlertDialog(app, t); };
    }
    AppState app;
    ModalScript script;
    // Checks that no handler recorded a failure and that every queued expectation was met by a
    // shown dialog. front() is only reached when the list is non-empty, because gtest streams the
    // message only when the assertion fails.
    void expectScriptDone() {
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
        EXPECT_TRUE(script.allConsumed());
    }
};

// The status starts as LOGIN so the test can see it change to IDLE while the alert is up and to
// ACTIVE once it closes. An alert does not put back the status it found, which the yes/no tests
// below do expect.
TEST_F(Alerts, AlertShowsTheMessageAndLeavesActive) {
    app.AppStatus = QStringLiteral("LOGIN");
    QString during;
    // The handler runs while the dialog is modal. It reads AppStatus at that moment and clicks OK,
    // which ends the modal loop so Show_Alert returns.
    script.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
        auto& a = static_cast<Form_Alert&>(d);
        during = app.AppStatus;
        EXPECT_EQ(a.lbl_Message->text(), QStringLiteral("Rack R03 is held by Lee Chan"));
        EXPECT_EQ(a.lbl_Message->font().pointSize(), 14);
        EXPECT_EQ(a.lbl_ok->accessibleName(), QStringLiteral("OK"));
        // These are the design sizes for a short message at 14 pt: a 531x209 dialog with the OK
        // touch area at (190,130), 153x65.
        EXPECT_EQ(a.size(), QSize(531, 209));
        EXPECT_EQ(a.lbl_ok->geometry(), QRect(190, 130, 153, 65));
        QTest::mouseClick(a.lbl_ok, Qt::LeftButton);
    });
    // Show_Alert is called directly here, not through app.ui.showAlert.
    Show_Alert(app, QStringLiteral("Rack R03 is held by Lee Chan"));
    EXPECT_EQ(during, QStringLiteral("IDLE"));
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
    // Null or blank texts open nothing.
    Show_Alert(app, Value::null());
    Show_Alert(app, QStringLiteral("  "));
    // Only the first call opened a dialog: a text of spaces alone counts as blank, the same as a
    // null value.
    EXPECT_EQ(script.shown().size(), 1u);
    expectScriptDone();
}

// Every text the station can put in an alert, with realistic long paths and driver reasons, is
// shown whole: the painted lines lie inside the label's visible part, the last line is drawn
// on the screen, the dialog stays inside the screen, centred, and its touch area stays over
// the pictured OK button. A text that fits keeps the design's size and font.
TEST_F(Alerts, EveryAlertTextIsShownWhole) {
    // The path has no spaces, so word wrapping finds no boundary inside it.
    const QString path = QStringLiteral(
        "/srv/laboratory/instruments/particle-counter-PC002/import-queue/2026/december/"
        "week-50/PC002_20261213_001_particle_count_batch_for_the_night_shift_of_the_oil_lab.run");
    // The driver reason carries its own \r\n, so the alert must handle line breaks inside a single
    // reason as well as between paragraphs.
    const QString driverReason = QStringLiteral(
        "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not "
        "exist\r\n[FreeTDS][SQL Server]Unable to connect to data source (host lims.lab.local, "
        "port 1433: Connection refused; the login timeout of 300 seconds expired)");
    const QString limsMessage = QStringLiteral(
        "Position 17 already holds sample 00123456 of rack AM-02-LONG-RACK placed by Dana "
        "Whitfield at PARTICLE COUNT BATCH; choose another position or remove that sample first.");
    // These two provider messages, codes 50001 and 50002, are joined into one alert by
    // Gateway::messagesText.
    const std::vector<pcb::DbDiag> providerMessages = {
        {QStringLiteral("01000"), 50001, limsMessage},
        {QStringLiteral("01000"), 50002,
         QStringLiteral("Batch PC002_20261213_001 is nearly full: "
                        "8 positions are left.")}};
    // The list mixes fixed texts, texts built by the Gateway helpers, and concatenations with
    // \r\n\r\n paragraph breaks. The last entry is long enough that shrinking the font alone is
    // not expected to make it fit.
    const QStringList texts = {
        QStringLiteral("Invalid login provided, please try again."),
        QString::fromLatin1(Form_Login::kLoginUnchecked) + QStringLiteral("\r\n\r\n") +
            pcb::Gateway::unreachableText(
                QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=secret;QuotedID=No"),
                {{QStringLiteral("08001"), 0, driverReason}}),
        pcb::Gateway::unreachableText(QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=x"),
                                      {{QStringLiteral("08001"), 0, driverReason}}),
        pcb::Gateway::messagesText(providerMessages),
        limsMessage,
        QStringLiteral("The LIMS refused the change (error 7) without saying why."),
        QStringLiteral("Error occured during save:\r\n\r\n") + limsMessage,
        QStringLiteral("Nothing was written; the batch stays open.\r\n\r\nThe batch name "
                       "\"../../PC002_20261213_001/escape\" cannot name a run file."),
        QStringLiteral("The run file could not be written. The batch stays open.\r\n\r\nNo "
                       "space left on device\r\n\r\n") +
            path,
        QStringLiteral("The batch stays open: press \"Save to File\" again. The run file was "
                       "written, but the LIMS did not confirm that the batch is closed.\r\n\r\n") +
            path,
        QStringLiteral("Rack AM-02-LONG-RACK could not be loaded: the LIMS answered a row that "
                       "cannot be read (RUN_NO 70000 is not a 16-bit number)."),
        QStringLiteral("The status picture ") + path.left(80) +
            QStringLiteral("/cs_s_ready.jpg cannot be read."),
        QStringLiteral("No records found!"),
        QStringLiteral("The tray map is saved beside the run file:\r\n\r\n") + path.chopped(4) +
            QStringLiteral(".pdf\r\n\r\nThe printer LAB-OFFICE-COLOUR-LASER-2 is "
                           "paused: the tray map waits in its queue as job 10482."),
        QStringLiteral("The tray map could not be saved: the run file's folder does not "
                       "exist.\r\n\r\n") +
            path.chopped(4) +
            QStringLiteral(".pdf\r\n\r\nThe print service of this computer does not answer: print "
                           "the file from another one."),
        // A provider's text far longer than any above: the dialog grows to what it needs.
        pcb::Gateway::messagesText({{QStringLiteral("01000"), 50001, limsMessage.repeated(6)}}),
    };
    // availableGeometry leaves out the areas the desktop reserves, such as task bars, so a dialog
    // inside it is not covered by them.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Each text queues one expectation and then makes one Show_Alert call, so the dialogs are
    // matched in order, one per text.
    for (const QString& text : texts) {
        // Any failure is labelled with the first 60 characters of the text that caused it.
        SCOPED_TRACE(text.left(60).toStdString());
        script.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
            auto& a = static_cast<Form_Alert&>(d);
            MessageLabel* label = a.lbl_Message;
            // textRect is what MessageLabel reports for its painted lines. Checking it against
            // rect() catches lines that run past the label, and checking it against visibleRegion
            // catches parts the dialog hides.
            const QRectF lines = label->textRect();
            EXPECT_TRUE(QRectF(label->rect()).contains(lines))
                << "lines " << lines.width() << "x" << lines.height() << " in label "
                << label->width() << "x" << label->height();
            EXPECT_TRUE(label->visibleRegion().boundingRect().contains(lines.toAlignedRect()));
            // The font may shrink to fit, but never below kFloorPoints.
            EXPECT_GE(label->font().pointSize(), Form_Alert::kFloorPoints);
            EXPECT_TRUE(screen.contains(a.geometry()));
            // A Manhattan distance of at most 2 px leaves one pixel of rounding on each axis when
            // odd sizes are halved.
            EXPECT_LE((a.geometry().center() - screen.center()).manhattanLength(), 2);
            // Only a text that kept kDesignPoints must also keep the design size; a shrunk or
            // grown dialog is checked only for fit and placement.
            const bool fitsAtDesign = label->font().pointSize() == Form_Alert::kDesignPoints;
            if (fitsAtDesign) {
                EXPECT_EQ(a.size(), QSize(531, 209));
            }

            // On the screen: the last line is drawn in white, and the OK area lies on the
            // pictured (green) button.
            const QFontMetrics fm(label->font());
            // A strip one font line high, ending where the painted lines end, shifted by the
            // label's position into the coordinates of the grabbed window. For example,
            // lines.bottom() of 118.4 rounds to 118, and with a 17 px line the strip starts at y
            // 101.
            const QRect lastLine =
                QRect(0, qRound(lines.bottom()) - fm.height(), label->width(), fm.height())
                    .translated(label->pos());
            // The button colour is sampled 40 px left of the OK area's centre.
            const QPoint ok = a.lbl_ok->geometry().center() + QPoint(-40, 0);
            QImage shown;
            // The check fails while the grab is still empty, or while the sample point is not
            // green by more than 40 over red and blue. It passes once any pixel in the last-line
            // strip has a lightness above 240.
            const auto drawn = [&]() {
                shown = QGuiApplication::primaryScreen()->grabWindow(a.winId()).toImage();
                if (shown.isNull()) return false;
                const QColor button = shown.pixelColor(ok);
                if (!(button.green() > button.red() + 40 && button.green() > button.blue() + 40))
                    return false;
                for (int y = lastLine.top(); y <= lastLine.bottom(); ++y)
                    for (int x = lastLine.left(); x <= lastLine.right(); ++x)
                        if (shown.pixelColor(x, y).lightness() > 240) return true;
                return false;
            };
            // qWaitFor reruns drawn, processing events between tries, until it holds or 2000 ms
            // pass, so a window that paints late still passes.
            EXPECT_TRUE(QTest::qWaitFor(drawn, 2000));
            // Closing the alert ends its modal loop, so Show_Alert returns and the loop queues the
            // next text.
            QTest::mouseClick(a.lbl_ok, Qt::LeftButton);
        });
        Show_Alert(app, text);
    }
    expectScriptDone();
}

TEST_F(Alerts, EnterClosesTheAlertButNotWithAModifier) {
    // The alert is built and shown directly, so the test still holds the object after showModal
    // returns and can check that it is hidden.
    Form_Alert alert(app);
    alert.Message = QStringLiteral("m");
    bool stillOpen = false;
    script.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
        // Both modified keys are sent before visibility is read, so stillOpen is true only if
        // neither of them closed the dialog.
        QTest::keyClick(&d, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&d, Qt::Key_Enter, Qt::ControlModifier);
        stillOpen = d.isVisible();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    showModal(alert);
    EXPECT_TRUE(stillOpen);
    // Only the plain Return closed the dialog.
    EXPECT_FALSE(alert.isVisible());
    expectScriptDone();
}

TEST_F(Alerts, YesNoKeysAndTouchAreas) {
    // Each case pairs an action with the intInput it must leave. The keys match the touch areas: Y
    // and Yes give 6, N and No give 7, O and the exit area give 2. Alt+Y counts as Y, but Shift+Y
    // and Ctrl+Y do not.
    struct Case {
        const char* what;
        std::function<void(Form_AlertYesNo&)> act;
        std::int16_t answer;  // 0: no answer, the dialog stays open
    } cases[] = {
        {"Y", [](Form_AlertYesNo& d) { QTest::keyClick(&d, Qt::Key_Y); }, 6},
        {"Alt+Y", [](Form_AlertYesNo& d) { QTest::keyClick(&d, Qt::Key_Y, Qt::AltModifier); }, 6},
        {"N", [](Form_AlertYesNo& d) { QTest::keyClick(&d, Qt::Key_N); }, 7},
        {"O", [](Form_AlertYesNo& d) { QTest::keyClick(&d, Qt::Key_O); }, 2},
        {"Shift+Y", [](Form_AlertYesNo& d) { QTest::keyClick(&d, Qt::Key_Y, Qt::ShiftModifier); },
         0},
        {"Ctrl+Y", [](Form_AlertYesNo& d) { QTest::keyClick(&d, Qt::Key_Y, Qt::ControlModifier); },
         0},
        {"X", [](Form_AlertYesNo& d) { QTest::keyClick(&d, Qt::Key_X); }, 0},
        {"Yes", [](Form_AlertYesNo& d) { QTest::mouseClick(d.lbl_Yes, Qt::LeftButton); }, 6},
        {"No", [](Form_AlertYesNo& d) { QTest::mouseClick(d.lbl_No, Qt::LeftButton); }, 7},
        {"exit", [](Form_AlertYesNo& d) { QTest::mouseClick(d.lbl_Exit, Qt::LeftButton); }, 2},
    };
    // A new dialog is built for each case, while the one script collects an expectation per case,
    // all checked at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form_AlertYesNo q(app);
        q.intInput = 99;  // kept until an answer
        q.Message = QStringLiteral("Save the results?");
        // The status LOGIN and an activity time 1000 s in the past are set before the dialog
        // opens, so afterwards the test can see the status put back and the activity time moved to
        // the present.
        app.AppStatus = QStringLiteral("LOGIN");
        app.LastActivity = QDateTime::currentDateTime().addSecs(-1000);
        bool open = false;
        QString during;
        script.expect(QStringLiteral("Form_AlertYesNo"), [&](QDialog& d) {
            during = app.AppStatus;
            c.act(static_cast<Form_AlertYesNo&>(d));
            open = d.isVisible();
            if (open) d.reject();  // a cancel, as the caller reads it
        });
        showModal(q);
        EXPECT_EQ(during, QStringLiteral("IDLE"));
        // The dialog is still open after the action exactly for the cases whose expected answer is
        // 0.
        EXPECT_EQ(open, c.answer == 0);
        // An answer overwrites intInput; a case with no answer is closed by reject(), which leaves
        // the 99 set before showing.
        EXPECT_EQ(q.intInput, c.answer == 0 ? 99 : c.answer);
        // The status found at load is put back; closing counts as activity.
        EXPECT_EQ(app.AppStatus, QStringLiteral("LOGIN"));
        // LastActivity began 1000 s in the past, so a gap of 5 s or less means closing the dialog
        // set it again.
        EXPECT_LE(app.LastActivity.secsTo(QDateTime::currentDateTime()), 5);
    }
    expectScriptDone();
}

TEST_F(Alerts, YesNoMessageStyle) {
    Form_AlertYesNo plain(app);
    Form_AlertYesNo right(app);
    right.Align = 1;
    right.iFontSize = 18;
    // Both dialogs are shown and rejected before any check, so the font, alignment and iFontSize
    // read below are the state left after loading.
    for (Form_AlertYesNo* q : {&plain, &right}) {
        q->Message = QStringLiteral("q");
        script.expect(QStringLiteral("Form_AlertYesNo"), [](QDialog& d) { d.reject(); });
        showModal(*q);
    }
    // With no size given, iFontSize reads 14 after the dialog is shown. Align 1 turns into right
    // alignment, and the default is left.
    EXPECT_EQ(plain.iFontSize, 14);
    EXPECT_EQ(plain.lbl_Message->font().pointSize(), 14);
    EXPECT_TRUE(plain.lbl_Message->alignment() & Qt::AlignLeft);
    EXPECT_EQ(right.lbl_Message->font().pointSize(), 18);
    EXPECT_TRUE(right.lbl_Message->alignment() & Qt::AlignRight);
    // The Yes area keeps its design geometry when the question is short.
    EXPECT_EQ(plain.lbl_Yes->geometry(), QRect(120, 139, 147, 58));
    EXPECT_EQ(plain.lbl_Exit->accessibleName(), QStringLiteral("Close"));
    expectScriptDone();
}

// A question longer than its room is shown whole, as an alert's message is: a little longer
// in a smaller font, a long one in a grown dialog whose Yes, No and close areas still lie on
// their pictured buttons and whose last line is drawn on the screen.
TEST_F(Alerts, YesNoLongQuestionIsShownWhole) {
    // A question of about 130 characters, used once and then repeated five times.
    const QString question = QStringLiteral(
        "Sample 00123456 of rack AM-02-LONG-RACK is already on batch PC002_20261213_001 at "
        "position 17. Place it once more as a repeat?");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QString& text : {question, question.repeated(5)}) {
        SCOPED_TRACE(text.size());
        Form_AlertYesNo q(app);
        q.Message = text;
        script.expect(QStringLiteral("Form_AlertYesNo"), [&](QDialog& d) {
            auto& a = static_cast<Form_AlertYesNo&>(d);
            Label* label = a.lbl_Message;
            // room is the label minus its margins. lines is the rectangle that the label's own
            // font, alignment and word wrap need for the text within that width; if the text is
            // too tall, that rectangle reaches below room.
            const QRect room = label->contentsRect();
            const QRect lines =
                QFontMetrics(label->font())
                    .boundingRect(room, static_cast<int>(label->alignment()) | Qt::TextWordWrap,
                                  text);
            EXPECT_TRUE(room.contains(lines));
            // The question dialog uses the alert's floor size as its lower limit.
            EXPECT_GE(label->font().pointSize(), Form_Alert::kFloorPoints);
            EXPECT_TRUE(screen.contains(a.geometry()));
            // Beside the buttons' words, and the cross of the close box.
            const auto colourAt = [](const QImage& img, QWidget* w, int dx) {
                return img.pixelColor(w->geometry().center() + QPoint(dx, 0));
            };
            // Unlike the alert test, the strip is a fixed 12 px tall, ending at the bottom of the
            // text's bounding rectangle.
            const QRect lastLine(label->x(), label->y() + lines.bottom() - 12, label->width(), 12);
            QImage shown;
            const auto drawn = [&]() {
                shown = QGuiApplication::primaryScreen()->grabWindow(a.winId()).toImage();
                if (shown.isNull()) return false;
                const QColor yes = colourAt(shown, a.lbl_Yes, -55);
                const QColor no = colourAt(shown, a.lbl_No, -55);
                const QColor close = colourAt(shown, a.lbl_Exit, 0);
                // The check waits until Yes is green, No is red (by more than 40 each), and the
                // close box is lighter than 80. Only then does it look in the strip for a pixel
                // with a lightness above 240.
                if (!(yes.green() > yes.red() + 40 && no.red() > no.green() + 40 &&
                      close.lightness() > 80))
                    return false;
                for (int y = lastLine.top(); y <= lastLine.bottom(); ++y)
                    for (int x = lastLine.left(); x <= lastLine.right(); ++x)
                        if (shown.pixelColor(x, y).lightness() > 240) return true;
                return false;
            };
            EXPECT_TRUE(QTest::qWaitFor(drawn, 2000));
            // Rejecting ends the modal loop so showModal returns and the next length is tried.
            d.reject();
        });
        showModal(q);
    }
    expectScriptDone();
}

}  // namespace

// The station's messages are its own touch alerts: a desktop message box or file dialog opened
// in a window test fails it.
TEST(DesktopDialogs, OneOpenedFailsTheTest) {
    testsupport::application();
    // EXPECT_NONFATAL_FAILURE passes only if the statement causes exactly one nonfatal failure
    // whose message contains the given text. The box's own text appears in that message.
    EXPECT_NONFATAL_FAILURE(
        {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("pcbench"),
                            QStringLiteral("saved beside the run file"), QMessageBox::Ok);
            box.show();
        },
        "the station opened a desktop message box: saved beside the run file");
    EXPECT_NONFATAL_FAILURE(
        {
            QFileDialog files;
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.show();
        },
        "the station opened a desktop file dialog");
}
