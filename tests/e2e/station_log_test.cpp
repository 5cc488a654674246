// The station log of one working session through the real road (ODBC, FreeTDS, lims-sim):
// a wrong password, a login, a placement, "Save to File", a lock and an unlock. Every event
// has its line, in order, with the technician's number, and no password is anywhere in it.
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "common/station_log.h"
#include "station/ui/form_header.h"
#include "support/sim_station.h"

namespace {

using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using namespace testsupport;

struct StationLogSession : ::testing::Test, StationOnSim {};

TEST_F(StationLogSession, EveryEventHasItsLineAndNoPasswordIsWritten) {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("station.log"));
    ASSERT_TRUE(pcb::stationlog::installFile(logPath));
    pcb::stationlog::setTechnician(-1);
    struct Uninstall {
        ~Uninstall() { pcb::stationlog::uninstall(); }
    } uninstall;

    modals.deadlineMs = 20000;
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    pcb::ui::Form_Login& login = st.start();
    ASSERT_TRUE(modals.allConsumed());

    // A wrong password (its alert), then the right one.
    modals.expect(QStringLiteral("Form_KeyInput"), typePassword(QStringLiteral("wrong-99")));
    modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
    modals.expect(QStringLiteral("Form_KeyInput"), typePassword(kTechPassword));
    click(login.cmd_Login);
    ASSERT_TRUE(modals.allConsumed());
    ASSERT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));

    // A placement of the first READY sample of the rack.
    pcb::ui::Form_Rack& rack = st.get<pcb::ui::Form_Rack>();
    const int index = firstReady(st.app);
    ASSERT_GE(index, 0);
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), okMediumStandard);
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);
    ASSERT_TRUE(modals.allConsumed());

    // "Save to File": the run file, then the batch closed.
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_saveNow); });
    click(st.get<pcb::ui::Form_Test>().img_Batch);
    ASSERT_TRUE(modals.allConsumed());

    // Lock and unlock.
    click(st.get<pcb::ui::Form_Header>().img_Login);
    modals.expect(QStringLiteral("Form_KeyInput"), typePassword(kTechPassword));
    click(login.cmd_Login);
    ASSERT_TRUE(modals.allConsumed());

    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // The run file as the LIMS named it and the station wrote it.
    QString runPath;
    QByteArray runBytes;
    for (const auto& entry : std::filesystem::directory_iterator(sim.runFolder())) {
        runPath = QString::fromStdString(entry.path().string());
        QFile run(runPath);
        ASSERT_TRUE(run.open(QIODevice::ReadOnly));
        runBytes = run.readAll();
    }
    ASSERT_FALSE(runPath.isEmpty());
    const QString batch = QFileInfo(runPath).completeBaseName();

    // Each event's line, in this order (other lines may come between them).
    const QString ms = QStringLiteral(" \\| \\d+ ms, ");
    const QStringList want = {
        QStringLiteral("\\[emp -\\] lims: exec lab\\.dbo\\.validate_password .*@UserPassword = "
                       "'\\*\\*\\*\\*\\*'.*") +
            ms + QStringLiteral("0 rows"),
        QStringLiteral("\\[emp -\\] login: password refused"),
        QStringLiteral("\\[emp -\\] alert: Invalid login provided, please try again\\."),
        QStringLiteral("\\[emp -\\] lims: exec lab\\.dbo\\.validate_password .*") + ms +
            QStringLiteral("1 row"),
        QStringLiteral("\\[emp 417\\] login: technician 417 logged in"),
        QStringLiteral("\\[emp 417\\] lims: .*set_PC_D76457_10_Bath .*@action = 'ADD'.*") + ms +
            QStringLiteral("1 row"),
        QStringLiteral("\\[emp 417\\] lims: .*get_batchfile_directory.*") + ms +
            QStringLiteral("1 row"),
        QStringLiteral("\\[emp 417\\] runfile: written ") + QRegularExpression::escape(runPath) +
            QStringLiteral(", %1 bytes, %2 lines").arg(runBytes.size()).arg(runBytes.count('\n')),
        QStringLiteral("\\[emp 417\\] lims: .*Set_Batch_Closed .*") + ms + QStringLiteral("1 row"),
        QStringLiteral("\\[emp 417\\] batch: ") + QRegularExpression::escape(batch) +
            QStringLiteral(" closed in the LIMS, run file ") + QRegularExpression::escape(runPath),
        QStringLiteral("\\[emp 417\\] login: station locked"),
        QStringLiteral("\\[emp 417\\] lims: exec lab\\.dbo\\.validate_password .*") + ms +
            QStringLiteral("1 row"),
        QStringLiteral("\\[emp 417\\] login: unlocked by technician 417"),
    };
    int at = 0;
    for (const QString& pattern : want) {
        const QRegularExpression re(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ") + pattern +
            QLatin1Char('$'));
        while (at < lines.size() && !re.match(lines[at]).hasMatch()) ++at;
        ASSERT_LT(at, lines.size())
            << "no line after the previous one matches: " << pattern.toStdString() << "\n"
            << log.toStdString();
        ++at;
    }
    // Every statement the LIMS received has its line.
    EXPECT_EQ(static_cast<std::size_t>(log.count(QStringLiteral(" lims: "))),
              sim.statementLog().size());
    // Neither the technicians' passwords nor the LIMS login's.
    for (const QString& secret : {kTechPassword, QStringLiteral("wrong-99"), kConnectionPassword})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

}  // namespace
