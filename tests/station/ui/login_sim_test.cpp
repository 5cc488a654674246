// Logging in through the real road: the station's windows, the ODBC driver, FreeTDS and a
// lims-sim with its demo technicians.
#include "racks/rack.h"
#include "racks/ui/form_rack.h"
#include "station/employee.h"
#include "station/ui/form_header.h"
#include "station/ui/form_login.h"
#include "support/sim_station.h"
#include "support/station_fixture.h"

using namespace pcb;
using namespace pcb::ui;
using namespace station_test;
using testsupport::ModalScript;

namespace {

// A station against its own lims-sim with the installed settings.
struct LoginAgainstLims : ::testing::Test, testsupport::StationOnSim {};

TEST_F(LoginAgainstLims, WrongPasswordThenApostropheThenAnotherTechnician) {
    modals.deadlineMs = 30000;
    {
        modals.expect(QStringLiteral("Form_Search"), closeSearch());
        Form_Login& login = st.start();
        ASSERT_EQ(st.app.ConnectionString, st.app.settings.connectionString);
        sim.clearStatementLog();

        // A wrong password, then one with an apostrophe: it reaches the LIMS as the one
        // literal 'it''s-me' and is accepted.
        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo12345")))
            .expect(QStringLiteral("Form_Alert"), noteAlert(modals))
            .expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("it's-me")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_EQ(
            modals.notes,
            (std::vector<QString>{QStringLiteral("Invalid login provided, please try again.")}));
        EXPECT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
        EXPECT_EQ(st.app.currentEmployee().Emp_Num, 421);

        // Lock, and a demo technician unlocks the station.
        Form_Header& header = st.windows().get<Form_Header>();
        QTest::mouseClick(header.img_Login, Qt::LeftButton);
        EXPECT_EQ(st.app.AppStatus, QStringLiteral("HIBERNATE"));
        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo1234")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
        EXPECT_EQ(st.app.currentEmployee().Emp_Num, 417);
        EXPECT_EQ(header.lbl_UserDesc->text(), QStringLiteral("dana whitfield"));
        EXPECT_TRUE(header.isVisible());
        EXPECT_FALSE(login.isVisible());
        st.shutdown();
    }
    EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    EXPECT_TRUE(modals.allConsumed());

    // Three password checks, each one statement with the password masked in the log (the
    // log never holds it in the clear).
    int checks = 0;
    for (const std::string& line : sim.statementLog()) {
        if (line.find("validate_password") == std::string::npos) continue;
        ++checks;
        EXPECT_EQ(line,
                  "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '*****', "
                  "@labcode = 'KESTRA'");
    }
    EXPECT_EQ(checks, 3);
}

// With the LIMS stopped, the right password is never called wrong: the first attempt says in
// one alert that the LIMS could not check it, with the outage; a second attempt in the same
// outage says it again on its own; each time the prompt comes back. Once the LIMS is back the
// same password logs in.
TEST_F(LoginAgainstLims, AnOutageIsNotAWrongPassword) {
    modals.deadlineMs = 30000;
    {
        modals.expect(QStringLiteral("Form_Search"), closeSearch());
        Form_Login& login = st.start();
        sim.stop();
        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo1234")))
            .expect(QStringLiteral("Form_Alert"), noteAlert(modals))
            .expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo1234")))
            .expect(QStringLiteral("Form_Alert"), noteAlert(modals))
            .expect(QStringLiteral("Form_KeyInput"), [&](QDialog& d) {
                sim.restart();
                typeAndEnter(QStringLiteral("demo1234"))(d);
            });
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        ASSERT_EQ(modals.notes.size(), 2u);
        const QString unchecked = QString::fromLatin1(Form_Login::kLoginUnchecked);
        EXPECT_TRUE(modals.notes[0].startsWith(unchecked)) << modals.notes[0].toStdString();
        EXPECT_TRUE(modals.notes[0].contains(QStringLiteral("cannot be reached")));
        EXPECT_EQ(modals.notes[1], unchecked);
        EXPECT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
        EXPECT_EQ(st.app.currentEmployee().Emp_Num, 417);
        st.shutdown();
    }
    EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    EXPECT_TRUE(modals.allConsumed());
}

// At start-up nobody is logged in and the LIMS refuses the rack; the login acquires it for the
// technician (the LIMS's answer in the rack status). An unlock by the same technician finds it
// held and sends nothing.
TEST_F(LoginAgainstLims, TheLoginHoldsTheRackOnScreenForTheTechnician) {
    modals.deadlineMs = 30000;
    const auto holder = [this]() {
        const auto rows = sim.query(
            "select coalesce(curr_user, ''), coalesce(curr_station, '') from racks "
            "where rack_desc = 'R01'");
        return rows.empty() ? std::vector<std::string>{} : rows.front();
    };
    const auto gets = [this]() {
        int n = 0;
        for (const std::string& line : sim.statementLog())
            if (line.find("rack_acquisition_upd @rack_id = 101") != std::string::npos &&
                line.find("@action = 'GET'") != std::string::npos)
                ++n;
        return n;
    };
    {
        modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});  // picks R01 by itself
        Form_Login& login = st.start();
        ASSERT_EQ(st.app.currentRack().Rack_Desc, QStringLiteral("R01"));
        Form_Rack& rack = st.windows().get<Form_Rack>();
        EXPECT_FALSE(rack.holdsRack());
        EXPECT_EQ(holder(), (std::vector<std::string>{"", ""}));
        EXPECT_EQ(gets(), 1);  // for nobody (-1): refused

        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo1234")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_TRUE(rack.holdsRack());
        EXPECT_EQ(holder(), (std::vector<std::string>{"417", "PARTICLE COUNT BATCH"}));
        EXPECT_EQ(rack.lbl_RackStatus->text(), st.app.currentRack().Rack_Status);
        EXPECT_TRUE(st.app.currentRack().Rack_Status.contains(QStringLiteral("R01")));
        EXPECT_EQ(gets(), 2);

        QTest::mouseClick(st.windows().get<Form_Header>().img_Login, Qt::LeftButton);
        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo1234")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
        EXPECT_EQ(gets(), 2);
        EXPECT_EQ(holder(), (std::vector<std::string>{"417", "PARTICLE COUNT BATCH"}));
        st.shutdown();
    }
    EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    EXPECT_TRUE(modals.allConsumed());
}

// Lock, an unlock by another technician, a move to the next rack, a lock with a refused
// password (nobody logged in), then the exit: the rack follows the technician at the station
// and every release is granted, so nothing is left held at this station.
TEST_F(LoginAgainstLims, AnUnlockByAnotherTechnicianTakesOverTheRack) {
    modals.deadlineMs = 30000;
    const auto holder = [this](const char* desc) {
        const auto rows = sim.query(
            std::string("select coalesce(curr_user, ''), coalesce(curr_station, '') from racks "
                        "where rack_desc = '") +
            desc + "'");
        return rows.empty() ? std::vector<std::string>{} : rows.front();
    };
    const std::vector<std::string> nobody{"", ""};
    const auto acquisitions = [this]() {
        std::vector<std::string> lines;
        for (const std::string& line : sim.statementLog())
            if (line.find("rack_acquisition_upd") != std::string::npos) lines.push_back(line);
        return lines;
    };
    const auto acquisition = [](int rack, int emp, const char* action) {
        return "exec labrack.dbo.rack_acquisition_upd @rack_id = " + std::to_string(rack) +
               ", @emp_num = " + std::to_string(emp) +
               ", @station = 'PARTICLE COUNT BATCH', @action = '" + action + "'";
    };
    {
        modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});  // picks R01 by itself
        Form_Login& login = st.start();
        Form_Rack& rack = st.windows().get<Form_Rack>();
        Form_Header& header = st.windows().get<Form_Header>();
        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo1234")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        ASSERT_EQ(holder("R01"), (std::vector<std::string>{"417", "PARTICLE COUNT BATCH"}));

        // Another technician unlocks: released under 417, acquired under 418.
        sim.clearStatementLog();
        QTest::mouseClick(header.img_Login, Qt::LeftButton);
        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("bench2026")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        ASSERT_EQ(st.app.currentEmployee().Emp_Num, 418);
        EXPECT_EQ(acquisitions(), (std::vector<std::string>{acquisition(101, 417, "PUT"),
                                                            acquisition(101, 418, "GET")}));
        EXPECT_EQ(holder("R01"), (std::vector<std::string>{"418", "PARTICLE COUNT BATCH"}));
        EXPECT_TRUE(rack.holdsRack());
        EXPECT_EQ(rack.lbl_RackStatus->text().toStdString(),
                  "Rack R01 in use by Marco Ruiz (418) at PARTICLE COUNT BATCH.");

        // Moving on releases R01 under 418, who holds it.
        sim.clearStatementLog();
        modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});  // picks the next rack
        rack.bttn_Nav_Click(1);
        ASSERT_EQ(st.app.currentRack().Rack_Desc, QStringLiteral("R02"));
        EXPECT_EQ(acquisitions(), (std::vector<std::string>{acquisition(101, 418, "PUT"),
                                                            acquisition(102, 418, "GET")}));
        EXPECT_EQ(holder("R01"), nobody);
        EXPECT_EQ(holder("R02"), (std::vector<std::string>{"418", "PARTICLE COUNT BATCH"}));

        // Locked, a wrong password (nobody is logged in any more), the prompt cancelled.
        QTest::mouseClick(header.img_Login, Qt::LeftButton);
        modals.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("nope")))
            .expect(QStringLiteral("Form_Alert"), noteAlert(modals))
            .expect(QStringLiteral("Form_KeyInput"), cancelPrompt());
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_EQ(st.app.AppStatus, QStringLiteral("HIBERNATE"));
        EXPECT_EQ(st.app.currentEmployee().Emp_Num, -1);
        sim.clearStatementLog();
        st.shutdown();
    }
    EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    EXPECT_TRUE(modals.allConsumed());
    // Leaving the program released R02 under the technician who held it.
    EXPECT_EQ(acquisitions(), (std::vector<std::string>{acquisition(102, 418, "PUT")}));
    EXPECT_TRUE(sim.query("select rack_desc from racks where curr_station = 'PARTICLE COUNT BATCH'")
                    .empty());
}

}  // namespace
