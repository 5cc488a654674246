// Logging in through the real road: the station's windows, the ODBC driver, FreeTDS and a
// lims-sim with its demo technicians.
#include "data/odbc/odbc_driver.h"
#include "station/employee.h"
#include "station/ui/form_header.h"
#include "station/ui/form_login.h"
#include "station_fixture.h"
#include "support/sim_process.h"

using namespace pcb;
using namespace pcb::ui;
using namespace station_test;
using testsupport::ModalScript;

namespace {

TEST(LoginAgainstLims, WrongPasswordThenApostropheThenAnotherTechnician) {
    application();
    testsupport::SimProcess sim;
    AppState app;
    app.settings.connectionString = QString::fromStdString(sim.connectionString());
    odbc::OdbcDriver driver;
    ModalScript script;
    script.deadlineMs = 30000;
    {
        StationApp station(app, driver);
        script.expect(QStringLiteral("Form_Search"), closeSearch());
        Form_Login& login = station.start();
        ASSERT_EQ(app.ConnectionString, app.settings.connectionString);
        sim.clearStatementLog();

        // A wrong password, then one with an apostrophe: it reaches the LIMS as the one
        // literal 'it''s-me' and is accepted.
        script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo12345")))
            .expect(QStringLiteral("Form_Alert"), noteAlert(script))
            .expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("it's-me")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_EQ(
            script.notes,
            (std::vector<QString>{QStringLiteral("Invalid login provided, please try again.")}));
        EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
        EXPECT_EQ(app.currentEmployee().Emp_Num, 421);
        EXPECT_EQ(app.currentEmployee().Password, QStringLiteral("it's-me"));

        // Lock, and a demo technician unlocks the station.
        Form_Header& header = station.windows().get<Form_Header>();
        QTest::mouseClick(header.img_Login, Qt::LeftButton);
        EXPECT_EQ(app.AppStatus, QStringLiteral("HIBERNATE"));
        script.expect(QStringLiteral("Form_KeyInput"), typeAndEnter(QStringLiteral("demo1234")));
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        EXPECT_EQ(app.AppStatus, QStringLiteral("ACTIVE"));
        EXPECT_EQ(app.currentEmployee().Emp_Num, 417);
        EXPECT_EQ(header.lbl_UserDesc->text(), QStringLiteral("dana whitfield"));
        EXPECT_TRUE(header.isVisible());
        EXPECT_FALSE(login.isVisible());
    }
    EXPECT_TRUE(script.failures().empty()) << script.failures().front();
    EXPECT_TRUE(script.allConsumed());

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

}  // namespace
