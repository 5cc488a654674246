// Waiting for the LIMS on screen, over a scripted LIMS that holds a statement: the waiting
// picture, what runs (nothing of the station) and what is swallowed while it is up, and
// "Stop waiting".
#include <QImage>
#include <QWindow>
#include <chrono>

#include "data/ui/waiting_picture.h"
#include "racks/ui/form_rack.h"
#include "racks/ui/form_search.h"
#include "station/ui/form_login.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using namespace station_test;
using testsupport::FakeAnswer;
using testsupport::ModalScript;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const QString kStatement = QStringLiteral("exec labrack.dbo.get_batch_samples @batch_id = 7");

struct LimsWaitTest : FakeStation {
    ModalScript script;

    Form_Login& start() {
        app.settings.connectionString =
            QStringLiteral("DSN=LIMSLINK_ODBC;UID=labclient;PWD=s3cr3t;QuotedID=No");
        makeStation();
        script.expect(QStringLiteral("Form_Search"), closeSearch());
        Form_Login& login = station->start();
        login.endProgram = [] {};
        station->limsWait().showAfter = 100ms;
        station->limsWait().stopAfter = 400ms;
        return login;
    }
    void expectScriptDone() {
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        EXPECT_TRUE(script.allConsumed());
    }
    QString password() const {
        const int at = app.ConnectionString.indexOf(QStringLiteral("PWD="));
        return at < 0 ? QString()
                      : app.ConnectionString.mid(at + 4).section(QLatin1Char(';'), 0, 0);
    }
};

int amberPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 150 && c.green() < 200 && c.blue() < 60) ++n;
        }
    return n;
}

// While a statement is held: the picture comes up over the login window, names the data
// source without the password and counts the seconds; the idle-lock timer and the search
// window's one-second timer do not fire, and a touch on the login button is swallowed (no
// prompt opens, then or later). Once the answer is in, the picture is gone and both timers
// fire as usual.
TEST_F(LimsWaitTest, NothingOfTheStationRunsWhileTheLimsIsWaitedFor) {
    app.settings.idleLockSeconds = 1;
    Form_Login& login = start();
    ASSERT_TRUE(login.Timer1->isActive());
    app.AppStatus = QStringLiteral("ACTIVE");
    app.LastActivity = QDateTime::currentDateTime().addSecs(-3600);

    driver.onStatement(
        "outstanding_racks",
        FakeAnswer::rows({"RACK_DESC", "RACK_ID"}, {{Value(QStringLiteral("R01")), Value(1)},
                                                    {Value(QStringLiteral("R02")), Value(2)}}));
    Form_Search search(app, &windows().get<Form_Rack>());
    search.strAction = QStringLiteral("NEXT");
    search.Form_Load();
    ASSERT_TRUE(search.Timer1->isActive());    // the automatic choice is armed
    app.AppStatus = QStringLiteral("ACTIVE");  // as if no dialog were open: the lock may come

    auto gate = driver.holdExecutions();
    const auto began = Clock::now();
    QStringList seconds;
    bool touched = false;
    QRect placed;
    QString source;
    int amber = 0;
    station->limsWait().onPass = [&](WaitingPicture& picture) {
        if (!picture.isVisible()) return;
        if (!touched) {
            touched = true;
            placed = picture.geometry();
            source = picture.lbl_Source->text();
            amber = amberPixels(picture.grab().toImage());
            QTest::mouseClick(login.windowHandle(), Qt::LeftButton, {},
                              login.cmd_Login->geometry().center());
        }
        if (seconds.isEmpty() || seconds.back() != picture.lbl_Seconds->text())
            seconds.append(picture.lbl_Seconds->text());
        if (Clock::now() - began > 1500ms) gate->release();
    };
    const ResultSet rs = app.db().Run_SQL(kStatement, true);
    EXPECT_TRUE(rs.isOpen());

    EXPECT_TRUE(touched);
    EXPECT_EQ(source, QStringLiteral("Data source LIMSLINK_ODBC"));
    EXPECT_FALSE(source.contains(password()));
    EXPECT_GT(amber, 500);  // the amber title is painted
    EXPECT_TRUE(login.geometry().contains(placed));
    EXPECT_LE((placed.center() - login.geometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(seconds.contains(QStringLiteral("0 s")));
    EXPECT_TRUE(seconds.contains(QStringLiteral("1 s")));
    EXPECT_GE(station->limsWait().swallowed(), 2);  // press and release
    EXPECT_EQ(station->limsWait().picture(), nullptr);

    // Nothing ran meanwhile: no lock, no automatic choice, no prompt.
    EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
    EXPECT_TRUE(search.strRackDesc.isEmpty());
    EXPECT_EQ(script.shown().size(), 1u);  // only the start-up search

    // After the wait the timers run again; the swallowed touch never comes back.
    QTRY_COMPARE(app.AppStatus, QStringLiteral("HIBERNATE"));
    QTRY_COMPARE(search.strRackDesc, QStringLiteral("R01"));
    EXPECT_EQ(script.shown().size(), 1u);
    search.Form_Unload();
    expectScriptDone();
}

// "Stop waiting" comes after its delay (at once while the outage is known), ends the wait as
// a failed statement with the one alert of the outage, and the held execution is cancelled.
TEST_F(LimsWaitTest, StopWaitingEndsTheStatementAsFailed) {
    start();
    const int executedBefore = driver.executions;
    auto gate = driver.holdExecutions();
    struct Seen {
        bool offeredEarly = false;
        bool stopped = false;
    };
    const auto stopWhenOffered = [&](Seen& seen, Clock::time_point began,
                                     std::chrono::milliseconds offerAfter) {
        return [&seen, began, offerAfter](WaitingPicture& picture) {
            if (picture.cmd_StopWaiting->isVisible() && Clock::now() - began < offerAfter)
                seen.offeredEarly = true;
            if (picture.cmd_StopWaiting->isVisible() && !seen.stopped) {
                seen.stopped = true;
                QTest::mouseClick(picture.cmd_StopWaiting, Qt::LeftButton);
            }
        };
    };

    script.expect(QStringLiteral("Form_Alert"), noteAlert(script));
    Seen first;
    station->limsWait().onPass = stopWhenOffered(first, Clock::now(), 350ms);
    EXPECT_FALSE(app.db().Run_SQL(kStatement, true).isOpen());
    EXPECT_TRUE(first.stopped);
    EXPECT_FALSE(first.offeredEarly);
    ASSERT_EQ(script.notes.size(), 1u);
    EXPECT_TRUE(script.notes.front().contains(QStringLiteral("LIMSLINK_ODBC")));
    EXPECT_TRUE(script.notes.front().contains(QStringLiteral("stopped waiting")));
    EXPECT_FALSE(script.notes.front().contains(password()));

    // Still frozen: offered at once, and no second alert.
    Seen second;
    station->limsWait().onPass = stopWhenOffered(second, Clock::now(), 0ms);
    const auto began = Clock::now();
    EXPECT_FALSE(app.db().Run_SQL(kStatement, true).isOpen());
    EXPECT_TRUE(second.stopped);
    EXPECT_LT(Clock::now() - began, 400ms);
    EXPECT_EQ(script.notes.size(), 1u);

    QTRY_COMPARE(station->gateway().attemptsRunning(), 0);
    EXPECT_EQ(driver.cancels, 2);
    EXPECT_EQ(driver.executions, executedBefore);
    EXPECT_EQ(station->limsWait().picture(), nullptr);
    gate->release();
    expectScriptDone();
}

}  // namespace
