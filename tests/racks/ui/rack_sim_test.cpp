// The rack window against a real lims-sim through ODBC: start-up acquires the first rack for
// the technician and station, navigation releases it, and a rack held by another station
// shows the LIMS's message in the rack status.
#include "app/station_app.h"
#include "data/odbc/odbc_driver.h"
#include "rack_ui_support.h"
#include "support/sim_process.h"
#include "support/station_settings.h"

using namespace racktest;
using pcb::ui::Form_Rack;

namespace {

struct RackOnSim : ::testing::Test {
    testsupport::SimProcess sim;
    testsupport::ModalScript modals;
    pcb::AppState app;
    pcb::odbc::OdbcDriver driver;
    std::unique_ptr<pcb::Gateway> gateway;
    QStringList alerts;
    std::unique_ptr<pcb::ui::Windows> windows;

    void SetUp() override {
        application();
        app.settings = testsupport::installedSettings();
        app.ConnectionString = app.settings.connectionString;
        gateway = std::make_unique<pcb::Gateway>(driver, app.ConnectionString,
                                                 [this](const QString& t) { alerts.append(t); });
        app.setGateway(gateway.get());
        app.ui.showAlert = [this](const QString& t) { alerts.append(t); };
        pcb::Init_Palette(app);
        app.currentEmployee().Emp_Num = 417;
    }
    void TearDown() override {
        windows.reset();
        app.setGateway(nullptr);
        EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    }
    std::vector<std::string> holder(const char* rack) const {
        const auto rows =
            sim.query(std::string("select coalesce(curr_user, ''), coalesce(curr_station, '') "
                                  "from racks where rack_desc = '") +
                      rack + "'");
        return rows.empty() ? std::vector<std::string>{} : rows.front();
    }
    Form_Rack& start() {
        modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
        windows = std::make_unique<pcb::ui::Windows>(app);
        pcb::wireWindows(*windows);
        windows->get<pcb::ui::Form_Test>();
        return windows->get<Form_Rack>();
    }
    void next(Form_Rack& w) {
        modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
        QTest::mouseClick(w.bttn_Nav[1], Qt::LeftButton);
    }
};

TEST_F(RackOnSim, StartUpHoldsTheRackAndNavigationReleasesIt) {
    Form_Rack& w = start();
    pcb::Rack& rack = app.currentRack();
    ASSERT_EQ(rack.Rack_Desc, QStringLiteral("R01"));
    EXPECT_EQ(rack.Rack_id, QStringLiteral("101"));
    EXPECT_GE(rack.Pos.count(), 20);
    EXPECT_TRUE(w.lbl_sample[0]->isVisibleTo(&w));
    EXPECT_EQ(holder("R01"), (std::vector<std::string>{"417", "PARTICLE COUNT BATCH"}));

    next(w);
    ASSERT_EQ(rack.Rack_Desc, QStringLiteral("R02"));
    EXPECT_EQ(holder("R01"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(holder("R02"), (std::vector<std::string>{"417", "PARTICLE COUNT BATCH"}));

    // R03 is held at the SPAT station: the work goes on, the LIMS's word stays with the rack.
    next(w);
    ASSERT_EQ(rack.Rack_Desc, QStringLiteral("R03"));
    EXPECT_EQ(holder("R03"), (std::vector<std::string>{"1234", "SPAT"}));
    EXPECT_EQ(rack.Curr_User.toText(), QStringLiteral("1234"));
    EXPECT_EQ(rack.Curr_Station, QStringLiteral("SPAT"));
    EXPECT_FALSE(rack.Rack_Status.isEmpty());
    EXPECT_TRUE(rack.Rack_Status.contains(QStringLiteral("1234")) ||
                rack.Rack_Status.contains(QStringLiteral("SPAT")))
        << rack.Rack_Status.toStdString();
    // A touch on a position brings that message into the rack status label.
    modals.expect(QStringLiteral("Form_Batch_PC"), [](QDialog& d) { d.reject(); });
    const std::int16_t ready = w.Get_Next_Rack_Position(19);
    ASSERT_GE(ready, 0);
    w.lbl_sample_Click(ready);
    EXPECT_EQ(w.lbl_RackStatus->text(), rack.Rack_Status);

    // Leaving frees the rack this station holds (R02 was released on the way).
    windows.reset();
    EXPECT_EQ(holder("R03"), (std::vector<std::string>{"1234", "SPAT"}));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QStringLiteral("|")).toStdString();
}

TEST_F(RackOnSim, ExitReleasesTheHeldRack) {
    start();
    ASSERT_EQ(holder("R01"), (std::vector<std::string>{"417", "PARTICLE COUNT BATCH"}));
    windows->unload<Form_Rack>();
    EXPECT_EQ(holder("R01"), (std::vector<std::string>{"", ""}));
}

}  // namespace
