// The message dialog and the yes/no question: their keys and the station status they leave.
#include "dialogs/ui/form_alertyesno.h"
#include "station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using testsupport::ModalScript;

namespace {

struct Alerts : ::testing::Test {
    Alerts() {
        station_test::application();
        Init_Palette(app);
        app.ui.showAlert = [this](const QString& t) { showAlertDialog(app, t); };
    }
    AppState app;
    ModalScript script;
    void expectScriptDone() {
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
        EXPECT_TRUE(script.allConsumed());
    }
};

TEST_F(Alerts, AlertShowsTheMessageAndLeavesActive) {
    app.AppStatus = QStringLiteral("LOGIN");
    QString during;
    script.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
        auto& a = static_cast<Form_Alert&>(d);
        during = app.AppStatus;
        EXPECT_EQ(a.lbl_Message->text(), QStringLiteral("Rack R03 is held by Lee Chan"));
        EXPECT_EQ(a.lbl_Message->font().pointSize(), 14);
        EXPECT_EQ(a.lbl_ok->accessibleName(), QStringLiteral("OK"));
        EXPECT_EQ(a.size(), QSize(531, 209));
        EXPECT_EQ(a.lbl_ok->geometry(), QRect(190, 130, 153, 65));
        QTest::mouseClick(a.lbl_ok, Qt::LeftButton);
    });
    Show_Alert(app, QStringLiteral("Rack R03 is held by Lee Chan"));
    EXPECT_EQ(during, QStringLiteral("IDLE"));
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
    // Null or blank texts open nothing.
    Show_Alert(app, Value::null());
    Show_Alert(app, QStringLiteral("  "));
    EXPECT_EQ(script.shown().size(), 1u);
    expectScriptDone();
}

TEST_F(Alerts, EnterClosesTheAlertButNotWithAModifier) {
    Form_Alert alert(app);
    alert.Message = QStringLiteral("m");
    bool stillOpen = false;
    script.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&d, Qt::Key_Enter, Qt::ControlModifier);
        stillOpen = d.isVisible();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    showModal(alert);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(alert.isVisible());
    expectScriptDone();
}

TEST_F(Alerts, YesNoKeysAndTouchAreas) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form_AlertYesNo q(app);
        q.intInput = 99;  // kept until an answer
        q.Message = QStringLiteral("Save the results?");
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
        EXPECT_EQ(open, c.answer == 0);
        EXPECT_EQ(q.intInput, c.answer == 0 ? 99 : c.answer);
        // The status found at load is put back; closing counts as activity.
        EXPECT_EQ(app.AppStatus, QStringLiteral("LOGIN"));
        EXPECT_LE(app.LastActivity.secsTo(QDateTime::currentDateTime()), 5);
    }
    expectScriptDone();
}

TEST_F(Alerts, YesNoMessageStyle) {
    Form_AlertYesNo plain(app);
    Form_AlertYesNo right(app);
    right.Align = 1;
    right.iFontSize = 18;
    for (Form_AlertYesNo* q : {&plain, &right}) {
        q->Message = QStringLiteral("q");
        script.expect(QStringLiteral("Form_AlertYesNo"), [](QDialog& d) { d.reject(); });
        showModal(*q);
    }
    EXPECT_EQ(plain.iFontSize, 14);
    EXPECT_EQ(plain.lbl_Message->font().pointSize(), 14);
    EXPECT_TRUE(plain.lbl_Message->alignment() & Qt::AlignLeft);
    EXPECT_EQ(right.lbl_Message->font().pointSize(), 18);
    EXPECT_TRUE(right.lbl_Message->alignment() & Qt::AlignRight);
    EXPECT_EQ(plain.lbl_Yes->geometry(), QRect(120, 139, 147, 58));
    EXPECT_EQ(plain.lbl_Exit->accessibleName(), QStringLiteral("Close"));
    expectScriptDone();
}

}  // namespace
