// The search window on its own: the list, the automatic choice, the PREV/NEXT neighbour rule,
// the number pad and the sample search, refresh and exit, and its panel picture.
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include "common/ui/modal.h"
#include "rack_ui_support.h"
#include "racks/ui/form_search.h"

using namespace racktest;
using pcb::ui::Form_Search;

namespace {

// Each test gets a fresh modal script and fake LIMS. SetUp puts the app in the PrtCount test group
// at the PARTICLE COUNT BATCH station with status ACTIVE. Tests can then check that the status
// reads IDLE while the window is up and ACTIVE again after it closes.
struct Search : ::testing::Test {
    testsupport::ModalScript modals;
    testsupport::FakeLims lims;

    void SetUp() override {
        application();
        pcb::Init_Palette(lims.app);
        lims.app.ActiveTestGroup = QStringLiteral("PrtCount");
        lims.app.currentEmployee().Station = QStringLiteral("PARTICLE COUNT BATCH");
        lims.app.AppStatus = QStringLiteral("ACTIVE");
    }
    // Any failure the modal script recorded fails the test; only the first one's text is printed.
    void TearDown() override {
        EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    }

    // The integer fields start at -2, which differs from the -1 the window reports when no rack is
    // chosen.
    struct Outcome {
        QString desc;
        int index = -2;
        int itemCurrent = -2;
        int items = -2;
        bool shown = false;
    };
    // Scripts the list query with `racks` rows and sets the current rack's description. It then
    // loads the form with the action and opens it modally, and copies the chosen rack and counts
    // after Form_Unload. A window no wider than 100 pixels counts as not shown, which is how the
    // automatic choices are told apart from the visible list.
    Outcome run(
        const QString& action, int racks, const QString& current = {},
        Form_Search::TouchArea* = nullptr, testsupport::ModalScript::Action act = [](QDialog&) {}) {
        lims.driver.script(rackList(racks));  // the list statement of the load
        lims.app.currentRack().Rack_Desc = current;
        Form_Search s(lims.app);
        s.strAction = action;
        s.Form_Load();
        Outcome o;
        // The expectation is registered before showModal so that the callback runs while the
        // dialog is open; `act` then drives it.
        modals.expect(QStringLiteral("Form_Search"), [&](QDialog& d) {
            o.shown = d.width() > 100;
            EXPECT_EQ(lims.app.AppStatus, QStringLiteral("IDLE"));
            act(d);
        });
        pcb::ui::showModal(s);
        s.Form_Unload();
        o.desc = s.strRackDesc;
        o.index = s.intRackIndex;
        o.itemCurrent = s.ItemCurrent;
        o.items = s.Items;
        return o;
    }
};

// A 16-character rack description is shown whole: its rendered width at the list's font lies
// inside the item's visible place in the list.
TEST_F(Search, LongRackDescriptionsAreShownWhole) {
    // Three racks; a 16-character run of 'W' is among the widest strings of that length in a
    // proportional font.
    lims.driver.script(testsupport::FakeAnswer::rows(
        {"RACK_DESC", "RACK_ID"}, {{Value(QStringLiteral("R1")), Value(101)},
                                   {Value(QStringLiteral("AM-02-LONG-RACKW")), Value(102)},
                                   {Value(QStringLiteral("WWWWWWWWWWWWWWWW")), Value(103)}}));
    Form_Search s(lims.app);
    s.strAction = QStringLiteral("FIND");
    s.Form_Load();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lst_os"));
        // The widget rectangle is the twips figures divided by 15: 360/15 = 24, 600/15 = 40,
        // 4080/15 = 272, 3540/15 = 236.
        EXPECT_EQ(list->geometry(), QRect(24, 40, 272, 236));  // 360, 600, 4080 x 3540 twips
        EXPECT_GE(list->font().pointSize(), 10);
        const QFontMetrics fm(list->font());
        const QRect visible = list->viewport()->rect();
        // Every item must start inside the visible viewport, and its text must fit its rectangle
        // with 4 pixels to spare without running past the viewport's right edge.
        for (int i = 0; i < list->count(); ++i) {
            const QRect place = list->visualItemRect(list->item(i));
            EXPECT_TRUE(visible.contains(place.left(), place.center().y()));
            EXPECT_LE(fm.horizontalAdvance(list->item(i)->text()), place.width() - 4)
                << list->item(i)->text().toStdString();
            EXPECT_LE(place.right(), visible.right());
        }
        d.reject();
    });
    pcb::ui::showModal(s);
    s.Form_Unload();
}

// Hundreds of racks: the list scrolls with a finger on its scroll bar, which is as wide as a
// fingertip (36 pixels, not the desktop's thin bar) and lies inside the list.
TEST_F(Search, LongListsScrollWithAFingerSizedBar) {
    // An empty action with 300 racks shows the list, so the callback can inspect the scroll bar.
    run(QString(), 300, {}, nullptr, [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lst_os"));
        ASSERT_EQ(list->count(), 300);
        QScrollBar* bar = list->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_GE(bar->width(), 36);
        // The bar's origin is mapped into list coordinates. This checks that the bar lies within
        // the list and wholly to the right of the viewport, so it never covers item text.
        const QRect barInList(bar->mapTo(list, QPoint(0, 0)), bar->size());
        EXPECT_TRUE(list->rect().contains(barInList));
        EXPECT_LT(list->viewport()->geometry().right(), barInList.left());
        // A touch low on the bar pages down.
        EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), 0);
        // The click lands 50 pixels above the bar's bottom, below the handle that sits at the top
        // while row 0 is first. The top-left row must therefore move past 0.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 50));
        EXPECT_GT(list->indexAt(QPoint(5, 5)).row(), 0);
        d.reject();
    });
}

TEST_F(Search, FindShowsTheListAndTakesTheDoubleClickedRack) {
    // The list starts with no selection, and each item carries its rack id in Qt::UserRole (103
    // for the third row). Double-clicking row 1 must give R2 at index 1 out of 3.
    const Outcome o = run(QString(), 3, {}, nullptr, [](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lst_os"));
        EXPECT_EQ(list->count(), 3);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(list->item(2)->data(Qt::UserRole).toLongLong(), 103);
        doubleClickRow(d, 1);
    });
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.desc, QStringLiteral("R2"));
    EXPECT_EQ(o.index, 1);
    EXPECT_EQ(o.itemCurrent, 1);
    EXPECT_EQ(o.items, 3);
    // Closing the window restores ACTIVE and leaves RacksFound set.
    EXPECT_EQ(lims.app.AppStatus, QStringLiteral("ACTIVE"));
    EXPECT_TRUE(lims.app.RacksFound);
}

// Cases for the automatic choice. NEXT wraps from the last rack (R4) to R1, but PREV does not wrap
// below R1. While results are saved, NEXT takes the first rack, and a current rack missing from
// the list also falls back to R1 at index 0.
TEST_F(Search, AutomaticChoices) {
    struct Case {
        const char* name;
        const char* action;
        int racks;
        const char* current;
        bool resultsSaved;
        const char* expected;
        int index;
    };
    const Case cases[] = {
        {"FIND with one rack", "FIND", 1, "", false, "R1", 0},
        {"NEXT from the second of four", "NEXT", 4, "R2", false, "R3", 2},
        {"NEXT from the last of four", "NEXT", 4, "R4", false, "R1", 0},
        {"PREV from the first", "PREV", 4, "R1", false, "R1", 0},
        {"PREV from the third", "PREV", 4, "R3", false, "R2", 1},
        {"NEXT while saved", "NEXT", 4, "R2", true, "R1", 0},
        {"NEXT with the rack no longer listed", "NEXT", 4, "R9", false, "R1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ResultsSaved is set in every case because the fixture's app carries it from one
        // iteration to the next.
        lims.app.ResultsSaved = c.resultsSaved;
        QElapsedTimer clock;
        clock.start();
        const Outcome o = run(QString::fromUtf8(c.action), c.racks, QString::fromUtf8(c.current));
        EXPECT_FALSE(o.shown);
        EXPECT_GE(clock.elapsed(), 900);  // the one-shot timer's second
        EXPECT_EQ(o.desc, QString::fromUtf8(c.expected));
        EXPECT_EQ(o.index, c.index);
        EXPECT_EQ(o.itemCurrent, c.index);
    }
}

TEST_F(Search, EmptyAndFailedLists) {
    // No racks for NEXT: the automatic choice finds nothing.
    Outcome o = run(QStringLiteral("NEXT"), 0, QStringLiteral("R1"));
    EXPECT_FALSE(o.shown);
    EXPECT_TRUE(o.desc.isEmpty());
    EXPECT_EQ(o.index, -1);
    // FIND with none: shown; taking a rack gives nothing.
    o = run(QStringLiteral("FIND"), 0, {}, nullptr, [](QDialog& d) {
        QTest::mouseClick(d.findChild<QWidget*>(QStringLiteral("lbl_getRack")), Qt::LeftButton);
    });
    EXPECT_TRUE(o.shown);
    EXPECT_TRUE(o.desc.isEmpty());
    EXPECT_EQ(o.index, -1);
    EXPECT_EQ(o.items, 0);
    // A failed list query: RacksFound false and the window shown even for NEXT.
    lims.driver.script(FakeAnswer::error());
    o = run(QStringLiteral("NEXT"), 0, {}, nullptr, [](QDialog& d) {
        QTest::mouseClick(d.findChild<QWidget*>(QStringLiteral("lbl_Exit")), Qt::LeftButton);
    });
    EXPECT_TRUE(o.shown);
    EXPECT_FALSE(lims.app.RacksFound);
}

TEST_F(Search, NumberPadAndSampleSearch) {
    // These answers are bound to statements by their text, so the sample lookup and every refresh
    // get them whenever they run.
    lims.driver.onStatement("Get_RackSample", FakeAnswer::rows({"RACK_DESC"}));  // not found
    lims.driver.onStatement("outstanding_racks", rackList(3));                   // the refresh
    QString typed;
    const Outcome o =
        run(QStringLiteral("FIND"), 3, QStringLiteral("R1"), nullptr, [&](QDialog& d) {
            auto key = [&d](const QString& name) {
                QTest::mouseClick(d.findChild<QWidget*>(name), Qt::LeftButton);
            };
            auto* box = d.findChild<QLineEdit*>(QStringLiteral("txt_wo"));
            // Typing 12345 and pressing Go fills the box with 00012345. The number is padded with
            // leading zeros to eight digits, as checked after the window closes.
            for (int digit : {1, 2, 3, 4, 5}) key(QStringLiteral("lbl_No(%1)").arg(digit));
            key(QStringLiteral("lbl_Go"));
            typed = box->text();  // not found: the window stays open with the padded number
            key(QStringLiteral("lbl_Clear"));
            EXPECT_TRUE(box->text().isEmpty());
            // Nine digits are pressed, but the box keeps only the first eight.
            for (int digit : {9, 8, 7, 6, 5, 4, 3, 2, 1})
                key(QStringLiteral("lbl_No(%1)").arg(digit));
            EXPECT_EQ(box->text(), QStringLiteral("98765432"));  // a ninth digit is not taken
            // Refresh keeps the count right.
            const qsizetype before = lims.driver.statements.size();
            key(QStringLiteral("lbl_Refresh"));
            EXPECT_EQ(lims.driver.statements.size(), before + 1);
            // The dialog under test is the form itself, so casting it gives access to Items.
            EXPECT_EQ(qobject_cast<Form_Search*>(&d)->Items, 3);
            EXPECT_EQ(d.findChild<QListWidget*>(QStringLiteral("lst_os"))->count(), 3);
            key(QStringLiteral("lbl_Exit"));
        });
    EXPECT_EQ(typed, QStringLiteral("00012345"));
    // The lookup statement carries the padded number as its @lab_number parameter.
    EXPECT_TRUE(lims.driver.statements.filter(QStringLiteral("Get_RackSample"))
                    .first()
                    .contains(QStringLiteral("@lab_number = '00012345'")));
    // Exiting after an unfound sample leaves no rack chosen and the three racks counted.
    EXPECT_TRUE(o.desc.isEmpty());
    EXPECT_EQ(o.items, 3);
}

// The lookup answers "R3 " with a trailing space, and the found rack's description comes back
// trimmed to R3.
TEST_F(Search, SampleOnAnotherRack) {
    lims.driver.onStatement("Get_RackSample",
                            FakeAnswer::rows({"RACK_DESC"}, {{Value(QStringLiteral("R3 "))}}));
    lims.driver.onStatement("outstanding_racks", rackList(3));
    lims.app.currentRack().Rack_Desc = QStringLiteral("R1");
    Form_Search s(lims.app);
    s.strAction = QStringLiteral("FIND");
    s.Form_Load();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto* box = d.findChild<QWidget*>(QStringLiteral("txt_wo"));
        // Only the digits of "4-5x6" are kept: 456 padded to eight digits gives 00000456. Enter in
        // the box starts the search, and bSampleFound and the fields are read right after
        // showModal.
        QTest::keyClicks(box, QStringLiteral("4-5x6"));
        QTest::keyClick(box, Qt::Key_Enter);
    });
    pcb::ui::showModal(s);
    EXPECT_TRUE(s.bSampleFound);
    EXPECT_EQ(s.strWo, QStringLiteral("00000456"));
    EXPECT_EQ(s.strRackDesc, QStringLiteral("R3"));
}

TEST_F(Search, PanelPictureMatchesTheTouchAreas) {
    // The panel picture is 630 by 375 pixels.
    const QImage picture = Form_Search::panelPicture().toImage();
    EXPECT_EQ(picture.size(), QSize(630, 375));
    lims.driver.onStatement("outstanding_racks", rackList(2));
    Form_Search s(lims.app);
    // Each touch area's widget is looked up by its array name when its index is 0 or more, and by
    // the plain name otherwise. Its geometry must equal the area's twips rectangle divided by 15
    // and rounded.
    for (const Form_Search::TouchArea& a : Form_Search::touchAreas()) {
        const QString name = a.index >= 0 ? pcb::ui::arrayName(QLatin1String(a.name), a.index)
                                          : QLatin1String(a.name);
        SCOPED_TRACE(name.toStdString());
        QWidget* area = s.findChild<QWidget*>(name);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->geometry(), QRect(QPoint(qRound(a.left / 15.0), qRound(a.top / 15.0)),
                                          QSize(qRound(a.width / 15.0), qRound(a.height / 15.0))));
        // Under every touch area the picture shows a key face, not the panel.
        const QColor corner = picture.pixelColor(area->geometry().topLeft() + QPoint(10, 10));
        EXPECT_LT(corner.lightness(), 200);
        // Every touch area must carry an accessible name.
        EXPECT_FALSE(area->accessibleName().isEmpty());
    }
}

}  // namespace
