// The print choice: what a finger finds on the screen (printers as large buttons, the default
// first and chosen, Print and Cancel the size of the alert's OK) and what the choice hands back.
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "dialogs/ui/form_print.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using testsupport::ModalScript;

namespace {

// Builds a printer that, by default, is not the default, not paused, and accepting jobs.
printing::Printer printer(const char* name, const char* description, bool isDefault = false,
                          bool paused = false, bool accepting = true) {
    printing::Printer p;
    p.name = QString::fromLatin1(name);
    p.description = QString::fromLatin1(description);
    p.isDefault = isDefault;
    p.paused = paused;
    p.accepting = accepting;
    return p;
}

// OFFICE is the default and has a description, PDF has an empty description, and LABELS is paused.
// The tests expect PDF's button to show its name, and the other details to name the default and
// the paused state.
const std::vector<printing::Printer> kThree = {
    printer("OFFICE", "Office laser", true),
    printer("PDF", ""),
    printer("LABELS", "Label printer", false, true),
};

struct PrintChoice : ::testing::Test {
    PrintChoice() {
        station_test::application();
        Init_Palette(app);
    }
    AppState app;
    ModalScript script;
    // Each script failure is reported on its own rather than only the first.
    void expectScriptDone() {
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        EXPECT_TRUE(script.allConsumed());
    }
};

// Colour tests for the grabbed pixels. Amber needs red above 180, green above 120 and blue below
// 90; green needs green 40 over both red and blue; slate needs blue 20 over red and a lightness
// below 140.
bool isAmber(const QColor& c) {
    return c.red() > 180 && c.green() > 120 && c.blue() < 90;
}
bool isGreen(const QColor& c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}
bool isSlate(const QColor& c) {
    return c.blue() > c.red() + 20 && c.lightness() < 140;
}

}  // namespace

// On the screen: the buttons' sizes against the alert's OK, the default printer first and lit,
// the others slate, Print green; all of it inside the screen and centred.
TEST_F(PrintChoice, AFingerSizedChoiceInTheAlertsLook) {
    // This alert is built only to read its OK size, which the print buttons are measured against.
    Form_Alert alert(app);
    const QSize ok = alert.lbl_ok->size();
    ASSERT_EQ(ok, QSize(153, 65));

    Form_Print choice(app, kThree);
    choice.Title = QStringLiteral("Print the tray map");
    script.expect(QStringLiteral("Form_Print"), [&](QDialog&) {
        EXPECT_EQ(choice.lbl_Title->text(), QStringLiteral("Print the tray map"));
        EXPECT_EQ(choice.cmd_Print->size(), ok);
        EXPECT_EQ(choice.cmd_Cancel->size(), ok);
        ASSERT_EQ(choice.cmd_Printer.size(), 3u);
        EXPECT_EQ(choice.cmd_Printer[0]->text(), QStringLiteral("Office laser"));
        EXPECT_EQ(choice.cmd_Printer[0]->detail(), QStringLiteral("OFFICE \u00b7 default"));
        EXPECT_EQ(choice.cmd_Printer[1]->text(), QStringLiteral("PDF"));
        EXPECT_EQ(choice.cmd_Printer[2]->detail(),
                  QStringLiteral("LABELS \u00b7 paused: jobs wait"));
        for (TouchButton* b : choice.cmd_Printer) {
            EXPECT_GE(b->height(), ok.height());
            // Each printer button must be at least 65 px tall and at least 459 px wide, three
            // times OK's 153.
            EXPECT_GE(b->width(), 3 * ok.width());
        }
        EXPECT_GE(choice.cmd_Fewer->height(), ok.height());
        EXPECT_GE(choice.cmd_More->width(), ok.height());
        // The default printer is already chosen when the dialog opens, and copies start at 1.
        EXPECT_EQ(choice.Printer, QStringLiteral("OFFICE"));
        EXPECT_EQ(choice.lbl_Copies->text(), QStringLiteral("1"));

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(choice.geometry()));
        EXPECT_LE((choice.geometry().center() - screen.center()).manhattanLength(), 2);

        const auto at = [&](QWidget* w, const QImage& shown) {
            // at samples the widget's middle column 8 px below its top, mapped into the dialog's
            // coordinates to match the grabbed image.
            return shown.pixelColor(w->mapTo(&choice, QPoint(w->width() / 2, 8)));
        };
        QImage shown;
        const auto drawn = [&]() {
            shown = QGuiApplication::primaryScreen()->grabWindow(choice.winId()).toImage();
            return !shown.isNull() && isAmber(at(choice.cmd_Printer[0], shown)) &&
                   isSlate(at(choice.cmd_Printer[1], shown)) &&
                   isGreen(at(choice.cmd_Print, shown));
        };
        EXPECT_TRUE(QTest::qWaitFor(drawn, 2000))
            << at(choice.cmd_Printer[0], shown).name().toStdString() << " "
            << at(choice.cmd_Printer[1], shown).name().toStdString() << " "
            << at(choice.cmd_Print, shown).name().toStdString();
        // A caption is drawn on each printer button: light pixels on the slate one.
        const QRect caption = choice.cmd_Printer[1]->geometry().adjusted(20, 10, -20, -30);
        const QRect onScreen(
            choice.cmd_Printer[1]->parentWidget()->mapTo(&choice, caption.topLeft()),
            caption.size());
        int light = 0;
        for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
            for (int x = onScreen.left(); x <= onScreen.right(); ++x)
                light += shown.pixelColor(x, y).lightness() > 200;
        // More than 20 pixels with a lightness above 200 are taken as drawn caption text.
        EXPECT_GT(light, 20);
        QTest::mouseClick(choice.cmd_Cancel, Qt::LeftButton);
    });
    EXPECT_EQ(showModal(choice), QDialog::Rejected);
    expectScriptDone();
}

// Touching a printer chooses it, the copies go from 1 to 20 and no further, Print hands back
// the choice; Enter (a scanner's last key) answers nothing, Escape cancels; the station status
// found at the start is put back.
TEST_F(PrintChoice, TheChoiceHandedBack) {
    // The status is ACTIVE before the dialog opens, IDLE while it is up, and ACTIVE again
    // afterwards.
    app.AppStatus = QStringLiteral("ACTIVE");
    Form_Print choice(app, kThree);
    QString during;
    script.expect(QStringLiteral("Form_Print"), [&](QDialog&) {
        during = app.AppStatus;
        // At one copy, Fewer is disabled.
        EXPECT_FALSE(choice.cmd_Fewer->isEnabled());
        QTest::mouseClick(choice.cmd_Printer[1], Qt::LeftButton);
        EXPECT_EQ(choice.Printer, QStringLiteral("PDF"));
        // The touched printer takes the chosen face colour (233,176,25), which passes isAmber, and
        // the former default loses it.
        EXPECT_EQ(choice.cmd_Printer[1]->faceColour(), QColor(0xe9, 0xb0, 0x19));
        EXPECT_NE(choice.cmd_Printer[0]->faceColour(), QColor(0xe9, 0xb0, 0x19));
        // The 25 clicks stop at kMaxCopies, and More is then disabled.
        for (int i = 0; i < 25; ++i) QTest::mouseClick(choice.cmd_More, Qt::LeftButton);
        EXPECT_EQ(choice.Copies, Form_Print::kMaxCopies);
        EXPECT_FALSE(choice.cmd_More->isEnabled());
        // From kMaxCopies, kMaxCopies minus 3 clicks on Fewer leave 3; with the 20 named above,
        // that is 17 clicks.
        for (int i = 0; i < Form_Print::kMaxCopies - 3; ++i)
            QTest::mouseClick(choice.cmd_Fewer, Qt::LeftButton);
        EXPECT_EQ(choice.lbl_Copies->text(), QStringLiteral("3"));
        // Both Return and Enter are sent, and the dialog must still be open after them.
        QTest::keyClick(&choice, Qt::Key_Return);
        QTest::keyClick(&choice, Qt::Key_Enter);
        EXPECT_TRUE(choice.isVisible());
        QTest::mouseClick(choice.cmd_Print, Qt::LeftButton);
    });
    EXPECT_EQ(showModal(choice), QDialog::Accepted);
    EXPECT_EQ(choice.Printer, QStringLiteral("PDF"));
    EXPECT_EQ(choice.Copies, 3);
    EXPECT_EQ(during, QStringLiteral("IDLE"));
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));

    // A second dialog is built because the first has already given its answer; Escape on it
    // returns Rejected.
    Form_Print again(app, kThree);
    script.expect(QStringLiteral("Form_Print"),
                  [&](QDialog&) { QTest::keyClick(&again, Qt::Key_Escape); });
    EXPECT_EQ(showModal(again), QDialog::Rejected);
    expectScriptDone();
}

// Many printers stay inside the screen: the list scrolls.
TEST_F(PrintChoice, ManyPrintersScroll) {
    // Fifteen printers named P0 to P14, all without descriptions.
    std::vector<printing::Printer> many;
    for (int i = 0; i < 15; ++i) {
        const QByteArray name = "P" + QByteArray::number(i);
        many.push_back(printer(name.constData(), ""));
    }
    Form_Print choice(app, many);
    script.expect(QStringLiteral("Form_Print"), [&](QDialog&) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(choice.geometry()));
        EXPECT_TRUE(choice.scr_Printers->verticalScrollBar()->isVisible());
        // The list holds 15 rows of 76 px and 14 gaps of 12 px: 1140 + 168 = 1308 px.
        EXPECT_EQ(choice.scr_Printers->widget()->height(), 15 * 76 + 14 * 12);
        QTest::mouseClick(choice.cmd_Cancel, Qt::LeftButton);
    });
    showModal(choice);
    expectScriptDone();
}
