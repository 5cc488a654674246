// The header strip: its texts, its layout arithmetic and its two picture buttons.
#include "app/station_app.h"
#include "common/ui/twip_geometry.h"
#include "station/employee.h"
#include "station/ui/form_header.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;

namespace {

struct Header : ::testing::Test {
    Header() {
        pcb::wireWindows(windows);
        station_test::application();
        Init_Palette(app);
    }
    AppState app;
    Windows windows{app};
};

TEST_F(Header, LoadLaysOutTheStripAcrossTheScreen) {
    app.ActiveTestGroup = QStringLiteral("PrtCount");
    app.currentEmployee().Station = QStringLiteral("BATCH");
    Form_Header& h = windows.get<Form_Header>();
    EXPECT_EQ(h.geometry(), QRect(0, 0, 1920, 75));
    EXPECT_EQ(h.lbl_Station->text(), QStringLiteral("BATCH STATION [ PrtCount ]"));
    EXPECT_EQ(h.lbl_UserDesc->text(), QString());
    // Centred in the panel's height: 855 / 2 + 240 - 315 = 352.5, halves to even.
    EXPECT_EQ(twips(h.img_Login).top, 352);
    EXPECT_EQ(twips(h.lbl_Station).left, 630 + 240 + 75);
    EXPECT_EQ(twips(h.lbl_UserDesc).left, 945);
    EXPECT_EQ(h.shp_mainPanel->fillColour(), toQColor(app.Palette[3]));
    EXPECT_EQ(h.shp_mainPanel->borderColour(), toQColor(app.Palette[4]));
    EXPECT_EQ(h.lbl_Station->font().pointSize(), 22);
    EXPECT_EQ(h.lbl_Station->palette().color(QPalette::WindowText), QColor(233, 176, 25));
    EXPECT_EQ(h.lbl_Status->font().pointSize(), 8);
    EXPECT_FALSE(h.img_Login->picture().isNull());
    EXPECT_FALSE(h.img_iso->picture().isNull());
    EXPECT_EQ(h.img_iso->accessibleName(), QStringLiteral("Work instruction"));
}

TEST_F(Header, StationAndUserTexts) {
    Form_Header& h = windows.get<Form_Header>();
    app.currentEmployee().Station = QStringLiteral("PARTICLE COUNT BATCH");
    for (const char* group : {"", "   "}) {
        app.ActiveTestGroup = QString::fromLatin1(group);
        h.showStation();
        EXPECT_EQ(h.lbl_Station->text(), QStringLiteral("PARTICLE COUNT BATCH STATION "));
    }
    app.ActiveTestGroup = QStringLiteral(" PrtCount ");
    h.showStation();
    EXPECT_EQ(h.lbl_Station->text(), QStringLiteral("PARTICLE COUNT BATCH STATION [ PrtCount ]"));
    app.currentEmployee().Full_name = Value(QStringLiteral("Ann Lee"));
    h.showUser();
    EXPECT_EQ(h.lbl_UserDesc->text(), QStringLiteral("ann lee"));
}

// A long name is read in full: the label takes the room up to the status line and the font
// gives way (never below 7 pt) rather than the name being cut; a short one keeps 10 pt.
TEST_F(Header, LongTechnicianNamesAreShownWholeBeforeTheStatusLine) {
    app.ActiveTestGroup = QStringLiteral("PrtCount");
    app.currentEmployee().Station = QStringLiteral("BATCH");
    Form_Header& h = windows.get<Form_Header>();
    h.Resize_Panel(12480);  // as the test panel's layout sets it on a 1920-pixel screen
    struct Case {
        const char* name;
        int points;  // the font the name must keep, 0: any from 7 up
    } const cases[] = {
        {"Ann Lee", 10},
        {"Anne-Kathrin Åsa Bénédicte Ødegård-O'Sullivan von Württemberg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.currentEmployee().Full_name = Value(QString::fromUtf8(c.name));
        h.showUser();
        const QString shown = QString::fromUtf8(c.name).toLower();
        EXPECT_EQ(h.lbl_UserDesc->text(), shown);
        const QFont font = h.lbl_UserDesc->font();
        if (c.points) {
            EXPECT_EQ(font.pointSize(), c.points);
        }
        EXPECT_GE(font.pointSize(), 7);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown),
                  h.lbl_UserDesc->contentsRect().width());
        EXPECT_LE(h.lbl_UserDesc->geometry().right(), h.lbl_Status->geometry().left());
    }
}

TEST_F(Header, ResizePanelPlacesTheIsoPictureAndTheStatusAtItsEnd) {
    Form_Header& h = windows.get<Form_Header>();
    h.Resize_Panel(12000);
    EXPECT_EQ(twips(h.shp_mainPanel).width, 12000);
    EXPECT_EQ(twips(h.img_iso).left, 12090 - 756);
    EXPECT_EQ(twips(h.lbl_Status).right(), 11334 - 63);
}

TEST_F(Header, IsoPictureOpensTheWorkInstruction) {
    testsupport::FakeDriver driver;
    Gateway gateway(driver, app.ConnectionString, [](const QString&) {});
    app.setGateway(&gateway);
    app.ActiveTestGroup = QStringLiteral("PrtCount");
    app.settings.documentServerHost = QStringLiteral("docserver");
    // The desktop opener is never reached: the configured browser is a program that exits.
    app.settings.browserCommand = {QStringLiteral("/bin/true")};
    driver.onStatement("sop.dbo.documents",
                       testsupport::FakeAnswer::rows(
                           {"DOC_ID", "DOC_TYPE"},
                           {{Value(QStringLiteral("LWI-017")), Value(QStringLiteral("pdf"))}}));
    app.LastActivity = QDateTime::currentDateTime().addSecs(-100);
    Form_Header& h = windows.get<Form_Header>();
    QTest::mouseClick(h.img_iso, Qt::LeftButton);
    EXPECT_LE(app.LastActivity.secsTo(QDateTime::currentDateTime()), 5);
    ASSERT_EQ(driver.statements.size(), 1);
    EXPECT_EQ(driver.statements[0], QStringLiteral("select * from sop.dbo.documents (nolock) where "
                                                   "charindex('PrtCount;', Test_Group) > 0"));
    app.setGateway(nullptr);
}

}  // namespace
