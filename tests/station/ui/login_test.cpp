// Start-up, login, lock, unlock and exit of the station, over a scripted LIMS.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "common/station_log.h"
#include "dialogs/ui/form_alertyesno.h"
#include "racks/ui/form_rack.h"
#include "station/employee.h"
#include "station/ui/form_header.h"
#include "station/ui/form_login.h"
#include "station/ui/form_test_panel.h"
#include "support/marking_translator.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using namespace station_test;
using testsupport::ModalScript;

namespace {

// Expected alert text after each rejected password. The translation test compares it marked on
// screen and plain in the station log.
const QString kInvalid = QStringLiteral("Invalid login provided, please try again.");

// Station fixture for the login tests. It adds a modal script, whose expectations are consumed in
// order as dialogs open, and a counter that stands in for ending the program.
struct Login : FakeStation {
    ModalScript script;
    int endCalls = 0;

    // The end-program hook is replaced only after start() returns, so endCalls counts only calls
    // made once the login window is up.
    Form_Login& start() {
        makeStation();
        Form_Login& login = station->start();
        login.endProgram = [this]() { ++endCalls; };
        return login;
    }
    // Passes only when no scripted dialog reported a failure and every expected dialog was opened.
    // front() is read only on failure, because gtest streams the message only then, so an empty
    // list is never dereferenced.
    void expectScriptDone() {
        EXPECT_TRUE(script.failures().empty()) << script.failures().front();
        EXPECT_TRUE(script.allConsumed());
    }
    // Each password that actually reaches the LIMS adds one statement matching validate_password.
    // Blank or cancelled entries leave the count unchanged.
    int passwordChecks() const {
        return static_cast<int>(
            driver.statements.filter(QStringLiteral("validate_password")).size());
    }
};

// Without debug mode no prompt opens by itself. The only dialog is the start-up search, which is
// closed.
TEST_F(Login, StartUpWithoutDebugWaitsAtTheFullScreenLoginWindow) {
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    // The settings' connection string must come through unchanged into app.ConnectionString.
    app.settings.connectionString = QStringLiteral("DSN=LIMSLINK_ODBC;UID=u;PWD=p;QuotedID=No");
    Form_Login& login = start();

    EXPECT_EQ(app.ActiveTestGroup, QStringLiteral("PrtCount"));
    EXPECT_EQ(app.ConnectionString, app.settings.connectionString);
    EXPECT_EQ(app.ColourAmber, rgb(233, 176, 25));  // the palette is filled
    EXPECT_EQ(app.AppStatus, QStringLiteral("IDLE"));
    // Five seconds of slack for a slow run.
    EXPECT_LE(app.LastActivity.secsTo(QDateTime::currentDateTime()), 5);
    EXPECT_FALSE(app.DebugMode);
    EXPECT_TRUE(windows().isLoaded<Form_Test>());
    EXPECT_TRUE(windows().isLoaded<Form_Header>());
    EXPECT_TRUE(windows().isLoaded<Form_Rack>());

    EXPECT_TRUE(login.isVisible());
    // Full screen means exactly the primary screen's geometry.
    EXPECT_EQ(login.geometry(), QGuiApplication::primaryScreen()->geometry());
    // The picture is centred; both buttons stand at its top, amber Eurostile 16 bold.
    const QRect pic = login.img_Login_->geometry();
    EXPECT_EQ(pic.center(), login.rect().center());
    EXPECT_EQ(login.cmd_Login->y(), pic.y());
    EXPECT_EQ(login.cmd_Exit->y(), pic.y());
    EXPECT_EQ(login.cmd_Login->font().pointSize(), 16);
    EXPECT_TRUE(login.cmd_Login->font().bold());
    EXPECT_EQ(login.cmd_Login->palette().color(QPalette::ButtonText), QColor(233, 176, 25));
    EXPECT_EQ(login.cmd_Login->accessibleName(), QStringLiteral("Login"));
    EXPECT_FALSE(login.img_Login_->picture().isNull());
    // With no idle lock set, the one-second timer exists but is not running. The idle test below
    // shows it running once a limit is given.
    EXPECT_FALSE(login.Timer1->isActive());
    EXPECT_EQ(login.Timer1->interval(), 1000);
    EXPECT_EQ(passwordChecks(), 0);
    expectScriptDone();
}

// In debug mode the password prompt opens during start() itself. Its text, mask and the status
// while it is open can therefore only be read inside the script handler.
TEST_F(Login, StartUpWithDebugOpensThePromptByItself) {
    // The test panel is loaded first so that its debug box can be ticked before the login
    // window's load reads it.
    makeStation();
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    windows().get<Form_Test>().chk_Debug->setChecked(true);
    QString prompt;
    QChar mask;
    script.expect(QStringLiteral("Form_KeyInput"), [&](QDialog& d) {
        auto& kb = static_cast<Form_KeyInput&>(d);
        prompt = kb.lbl_Desc->text();
        mask = kb.passwordChar();
        EXPECT_EQ(app.AppStatus, QStringLiteral("LOGIN"));
        cancelPrompt()(d);
    });
    // Called directly rather than through start(), because makeStation has already run and the
    // ticked box belongs to this station.
    Form_Login& login = station->start();
    EXPECT_TRUE(app.DebugMode);
    EXPECT_EQ(prompt, QStringLiteral("Enter Password"));
    EXPECT_EQ(mask, QLatin1Char('*'));
    // Cancel in the first prompt: the status before it, the login window stays.
    EXPECT_EQ(app.AppStatus, QStringLiteral("IDLE"));
    EXPECT_TRUE(login.isVisible());
    expectScriptDone();
}

TEST_F(Login, PasswordAcceptedOnTheThirdTry) {
    // The fake LIMS accepts "right" as employee 417 with first name "Ann " and last name "Lee".
    acceptPassword(QStringLiteral("right"), 417, "Ann ", "Lee");
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    Form_Login& login = start();
    script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("wrong1")))
        .expect(QStringLiteral("Form_Alert"), noteAlert(script))
        .expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("wrong2")))
        .expect(QStringLiteral("Form_Alert"), noteAlert(script))
        .expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("right")));
    // The whole chain of prompts and alerts runs inside this one click, since each dialog is
    // modal. The script order is the order they must open.
    QTest::mouseClick(login.cmd_Login, Qt::LeftButton);

    EXPECT_EQ(script.notes, (std::vector<QString>{kInvalid, kInvalid}));
    // Three checks, one for each non-blank entry, the two wrong ones included.
    EXPECT_EQ(passwordChecks(), 3);
    EXPECT_EQ(app.currentEmployee().Emp_Num, 417);
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
    EXPECT_LE(app.LastActivity.secsTo(QDateTime::currentDateTime()), 5);
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(windows().get<Form_Header>().isVisible());
    EXPECT_TRUE(windows().get<Form_Test>().isVisible());
    EXPECT_TRUE(windows().get<Form_Rack>().isVisible());
    // "Ann " and "Lee" come out as "ann lee": one space between the names and all lower case.
    EXPECT_EQ(windows().get<Form_Header>().lbl_UserDesc->text(), QStringLiteral("ann lee"));
    expectScriptDone();
}

// In another language the login's alerts are shown translated, the outage's held back with
// them as they come, and the station log keeps every one in English.
TEST_F(Login, AlertsAreShownTranslatedAndLoggedInEnglish) {
    // While this translator is in scope every shown text is marked; m gives the marked form of a
    // string for comparison.
    testsupport::MarkingTranslator translated;
    const auto m = &testsupport::MarkingTranslator::marked;
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("station.log"));
    // The log goes to a temporary file. The station is destroyed and the log uninstalled before
    // the file is read.
    ASSERT_TRUE(stationlog::installFile(logPath));
    app.settings.connectionString = QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=pw");
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    Form_Login& login = start();
    // With the LIMS unreachable, the first password cannot be checked and the alert reports that
    // instead of an invalid login.
    driver.setUnreachable(true);
    script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("pw1")))
        .expect(QStringLiteral("Form_Alert"), noteAlert(script))
        .expect(QStringLiteral("Form_KeyInput"),
                [this](QDialog& d) {
                    // Made reachable again inside the second prompt, so "pw2" is really checked
                    // and rejected with kInvalid.
                    driver.setUnreachable(false);
                    typeAndEnter(QStringLiteral("pw2"))(d);
                })
        .expect(QStringLiteral("Form_Alert"), noteAlert(script))
        .expect(QStringLiteral("Form_KeyInput"), cancelPrompt());
    QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
    station.reset();
    stationlog::uninstall();

    ASSERT_EQ(script.notes.size(), 2u);
    const QString unchecked = QString::fromLatin1(Form_Login::kLoginUnchecked);
    // Only the start is compared: the marked unchecked text, a blank line, then the marked outage
    // message, whose remaining words follow.
    EXPECT_TRUE(script.notes[0].startsWith(m(unchecked) + QStringLiteral("\r\n\r\n⟪The LIMS "
                                                                         "database cannot")))
        << script.notes[0].toStdString();
    EXPECT_EQ(script.notes[1], m(kInvalid));
    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    // The log joins the two messages with " / " and keeps both in English.
    EXPECT_TRUE(log.contains(unchecked + QStringLiteral(" / The LIMS database cannot be reached")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(kInvalid));
    // No marker anywhere in the log, so nothing translated was written to it.
    EXPECT_FALSE(log.contains(QStringLiteral("⟪"))) << log.toStdString();
    expectScriptDone();
}

TEST_F(Login, BlankEntryPromptsAgainWithoutMessageAndCancelRestoresTheStatus) {
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    Form_Login& login = start();
    // A status other than IDLE shows that cancelling restores whatever status was held before the
    // prompt.
    app.AppStatus = QStringLiteral("HIBERNATE");  // as on the lock screen
    // An entry of spaces counts as blank, like an empty one: the prompt opens again with no alert
    // and no check.
    script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("   ")))
        .expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QString()))
        .expect(QStringLiteral("Form_KeyInput"), [](QDialog& d) {
            // Typed, then cancelled: nothing is checked.
            QTest::keyClicks(static_cast<Form_KeyInput&>(d).txt_Input, QStringLiteral("abc"));
            cancelPrompt()(d);
        });
    // Calls the click handler directly instead of sending a mouse click.
    login.cmd_Login_Click();
    EXPECT_EQ(passwordChecks(), 0);
    EXPECT_EQ(app.AppStatus, QStringLiteral("HIBERNATE"));
    EXPECT_TRUE(login.isVisible());
    expectScriptDone();
}

TEST_F(Login, LockHidesTheStationAndUnlockBringsItBack) {
    acceptPassword(QStringLiteral("pw"), 418, "Marco", "Ruiz");
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    Form_Login& login = start();
    script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("pw")));
    login.cmd_Login_Click();
    ASSERT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));

    // Each pass locks and then unlocks, so the second control starts from an ACTIVE station as the
    // first did.
    Form_Header& header = windows().get<Form_Header>();
    // The login picture and the user name both lock the station.
    for (QWidget* lock :
         {static_cast<QWidget*>(header.img_Login), static_cast<QWidget*>(header.lbl_UserDesc)}) {
        SCOPED_TRACE(lock->objectName().toStdString());
        QTest::mouseClick(lock, Qt::LeftButton);
        EXPECT_EQ(app.AppStatus, QStringLiteral("HIBERNATE"));
        // Locking moves LastActivity at least 600 seconds into the past. A lock at 12:10:00 gives
        // about 12:00:00, and the 605 bound allows five seconds of run time.
        const qint64 ago = app.LastActivity.secsTo(QDateTime::currentDateTime());
        EXPECT_GE(ago, 600);
        EXPECT_LE(ago, 605);
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(login.geometry(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_FALSE(header.isVisible());
        EXPECT_FALSE(windows().get<Form_Test>().isVisible());
        EXPECT_FALSE(windows().get<Form_Rack>().isVisible());

        // Unlock: the station as it was, the rack window included.
        script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("pw")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
        EXPECT_FALSE(login.isVisible());
        EXPECT_TRUE(header.isVisible());
        EXPECT_TRUE(windows().get<Form_Test>().isVisible());
        EXPECT_TRUE(windows().get<Form_Rack>().isVisible());
    }
    expectScriptDone();
}

TEST_F(Login, ExitOnTheLockScreenUnloadsEverythingAndEndsTheProgram) {
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    Form_Login& login = start();
    // Shows the lock screen, so Exit is pressed there and not on a logged-in station.
    login.showSplash();
    std::vector<QString> destroyed;
    for (QWidget* w : {static_cast<QWidget*>(&windows().get<Form_Login>()),
                       static_cast<QWidget*>(&windows().get<Form_Rack>()),
                       static_cast<QWidget*>(&windows().get<Form_Test>()),
                       static_cast<QWidget*>(&windows().get<Form_Header>())}) {
        // The name is taken before destruction and captured by value, so the recorded order does
        // not depend on the object still being whole.
        const QString name = w->objectName();
        QObject::connect(w, &QObject::destroyed, w,
                         [&destroyed, name]() { destroyed.push_back(name); });
    }
    QTest::mouseClick(login.cmd_Exit, Qt::LeftButton);
    // Processes events while waiting, so an exit carried out through queued or timed calls is
    // still counted.
    QTRY_COMPARE(endCalls, 1);
    // Windows are unloaded header first and the login window last.
    EXPECT_EQ(destroyed,
              (std::vector<QString>{QStringLiteral("Form_Header"), QStringLiteral("Form_Test"),
                                    QStringLiteral("Form_Rack"), QStringLiteral("Form_Login")}));
    EXPECT_FALSE(windows().isLoaded<Form_Header>());
    EXPECT_FALSE(windows().isLoaded<Form_Test>());
    EXPECT_FALSE(windows().isLoaded<Form_Rack>());
    EXPECT_FALSE(windows().isLoaded<Form_Login>());
    expectScriptDone();
}

TEST_F(Login, IdleCheckLocksOnlyWhenEnabledAndAfterItsSeconds) {
    app.settings.idleLockSeconds = 300;
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    Form_Login& login = start();
    EXPECT_TRUE(login.Timer1->isActive());
    EXPECT_EQ(login.idleLockSeconds, 300);
    // The login window is hidden so that a lock shows up as it becoming visible again.
    login.hide();
    app.AppStatus = QStringLiteral("ACTIVE");
    // At 299 seconds idle there is no lock yet.
    app.LastActivity = QDateTime::currentDateTime().addSecs(-299);
    login.Timer1_Timer();
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
    // Exactly 300 seconds locks, so the limit is inclusive.
    app.LastActivity = QDateTime::currentDateTime().addSecs(-300);
    login.Timer1_Timer();
    EXPECT_EQ(app.AppStatus, QStringLiteral("HIBERNATE"));
    EXPECT_TRUE(login.isVisible());
    // Under an open dialog the status is not "ACTIVE": no lock.
    app.AppStatus = QStringLiteral("IDLE");
    app.LastActivity = QDateTime::currentDateTime().addSecs(-3600);
    login.hide();
    login.Timer1_Timer();
    EXPECT_FALSE(login.isVisible());
    expectScriptDone();
}

TEST_F(Login, StatusLineAndAlertsReachTheWindows) {
    script.expect(QStringLiteral("Form_Search"), closeSearch());
    start();
    Form_Header& header = windows().get<Form_Header>();
    header.lbl_Status->setText(QStringLiteral("before"));
    // Set_Status_Text returns the previous label text and shows the new text in lower case.
    EXPECT_EQ(Set_Status_Text(app, Value(QStringLiteral("Loading RACK R01"))),
              QStringLiteral("before"));
    EXPECT_EQ(header.lbl_Status->text(), QStringLiteral("loading rack r01"));

    script.expect(QStringLiteral("Form_Alert"), noteAlert(script));
    Show_Alert(app, QStringLiteral("Batch is locked"));
    // A text of only spaces opens no alert, so the script expects just one.
    Show_Alert(app, QStringLiteral("   "));  // blank: no window
    EXPECT_EQ(script.notes, (std::vector<QString>{QStringLiteral("Batch is locked")}));
    expectScriptDone();
}

}  // namespace
