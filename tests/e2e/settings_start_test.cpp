// The settings file at start, through the real road: what is wrong with it is said once, with
// the file's name, before anything reaches the LIMS; there is no built-in LIMS login.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <fstream>

#include "dialogs/ui/form_alert.h"

#include "racks/ui/form_rack.h"
#include "racks/ui/form_search.h"
#include "support/sim_station.h"

namespace {

using pcb::ui::Form_Search;
using namespace testsupport;

struct SettingsAtStart : ::testing::Test, StationOnSim {
    // Starts the station with these settings. The start-up search chooses a rack by itself;
    // with nothing to list it waits, and the technician leaves it.
    void run(const pcb::StationSettings& settings, bool leaveSearch) {
        modals.deadlineMs = 20000;
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
        modals.expect(QStringLiteral("Form_Search"), [leaveSearch](QDialog& d) {
            if (leaveSearch) click(static_cast<Form_Search&>(d).lbl_Exit);
        });
        st.app.settings = settings;
        st.start();
        EXPECT_TRUE(modals.allConsumed());
        for (const auto& f : modals.failures()) ADD_FAILURE() << f;
    }
};

TEST_F(SettingsAtStart, WithoutAConnectionStringOneAlertSaysTheLoginIsNotConfigured) {
    const QString path = QStringLiteral(TEST_BINARY_DIR "/no-such-settings.ini");
    run(pcb::StationSettings::load(path), true);
    EXPECT_TRUE(st.app.ConnectionString.isEmpty());
    EXPECT_TRUE(st.app.currentRack().Rack_Desc.isEmpty());
    st.shutdown();
    ASSERT_EQ(alerts.size(), 1u);  // no outage alert besides it
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Settings file ") + path + QLatin1Char(':')))
        << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("The LIMS login is not configured")));
    EXPECT_TRUE(sim.statementLog().empty());  // no built-in login reached the LIMS
}

TEST_F(SettingsAtStart, AFileEveryUserCanReadIsWarnedAboutAndStillUsed) {
    const QString path = installedSettingsPath();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    run(pcb::StationSettings::load(path), false);
    EXPECT_EQ(st.app.currentRack().Rack_Desc, QStringLiteral("R01"));  // the LIMS answered
    st.shutdown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("every user of this computer can read it")));
    EXPECT_FALSE(alerts[0].contains(kConnectionPassword));
}

// A file of many bad lines, holding the password where every user can read it: the alert
// shows the first problems, how many more there are and, at its end, the password warning,
// every line of it on the screen.
TEST_F(SettingsAtStart, ManyBadLinesLeaveThePasswordWarningOnTheScreen) {
    const QString path = QStringLiteral(TEST_BINARY_DIR "/many-bad-lines.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QFile installed(installedSettingsPath());
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    f.write(installed.readAll());
    f.write("\n[station]\n");
    for (int i = 0; i < 60; ++i) f.write("idle_lock_secnds_" + QByteArray::number(i) + " = 60\n");
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);

    bool checked = false;
    modals.deadlineMs = 20000;
    modals.expect(QStringLiteral("Form_Alert"), [&](QDialog& d) {
        auto& a = static_cast<pcb::ui::Form_Alert&>(d);
        alerts.push_back(a.Message);
        const QRectF lines = a.lbl_Message->textRect();
        EXPECT_TRUE(QRectF(a.lbl_Message->rect()).contains(lines))
            << lines.height() << " in " << a.lbl_Message->height();
        EXPECT_GE(a.lbl_Message->font().pointSize(), pcb::ui::Form_Alert::kFloorPoints);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(a.geometry()));
        checked = true;
        a.lbl_ok_Click();
    });
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    st.app.settings = pcb::StationSettings::load(path);
    st.start();
    EXPECT_TRUE(modals.allConsumed());
    for (const auto& failure : modals.failures()) ADD_FAILURE() << failure;
    st.shutdown();
    ASSERT_TRUE(checked);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("[station] idle_lock_secnds_7 (line ")));
    EXPECT_FALSE(alerts[0].contains(QStringLiteral("idle_lock_secnds_8 ")));
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("… and 52 more problems")));
    EXPECT_TRUE(
        alerts[0].trimmed().endsWith(QStringLiteral("(chmod 600, or 640 with the "
                                                    "station's group).")))
        << alerts[0].toStdString();
    EXPECT_FALSE(alerts[0].contains(kConnectionPassword));
}

}  // namespace
