// The settings file at start, through the real road: what is wrong with it is said once, with
// the file's name, before anything reaches the LIMS; there is no built-in LIMS login.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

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

}  // namespace
