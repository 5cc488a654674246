// The whole road back through the station: a tray of the control standard and three samples
// saved to file in the batch window, the training LIMS's counter answering the run file, the
// Results control, the review, a retest and the send, all through pcbench's gateway, unixODBC,
// FreeTDS and lims-sim; what the LIMS's store holds afterwards is read from it directly.
#include <gtest/gtest.h>
#include <QFile>
#include <QTest>
#include <chrono>
#include <thread>

#include "batches/ui/form_batch_pc.h"
#include "dialogs/ui/form_alertyesno.h"
#include "results/ui/form_result_files.h"
#include "results/ui/form_results.h"
#include "results/ui/form_vial_detail.h"
#include "results/ui/results_table.h"
#include "support/sim_station.h"

using testsupport::cell;
using testsupport::click;
using testsupport::SimOptions;
using testsupport::StationOnSim;

namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

// The demo's open batch (the control standard at 3, two samples at 4 and 5) with a third
// sample at 6; returns the batch's name and the three sample ids.
std::pair<QString, QStringList> trayOfThree(testsupport::SimProcess& sim) {
    const std::string batch =
        cell(sim, "SELECT batch_id FROM batches WHERE date_completed IS NULL");
    sim.query(
        "INSERT INTO batch_positions(batch_id, position, sample_id, sample_type, test_id, "
        "extra, extra_1, emp_num, placed_at) SELECT " +
        batch +
        ", 6, s.work_order_no, 'SAMPLE', t.test_id, 'RD=R03RID=103', '6,' || "
        "s.work_order_no || ',1,1,15', 417, datetime('now') FROM tests t JOIN samples s ON "
        "s.lab_id = t.lab_id WHERE t.status = 'READY' AND t.test_group = 'PrtCount' AND "
        "t.test_id NOT IN (SELECT test_id FROM batch_positions WHERE test_id IS NOT NULL) "
        "ORDER BY t.test_id LIMIT 1");
    sim.query(
        "UPDATE tests SET status = 'PENDING' WHERE test_id = (SELECT test_id FROM "
        "batch_positions WHERE batch_id = " +
        batch + " AND position = 6)");
    QStringList ids;
    for (const auto& r : sim.query("SELECT sample_id FROM batch_positions WHERE batch_id = " +
                                   batch + " AND sample_type = 'SAMPLE' ORDER BY position"))
        ids << QString::fromStdString(r[0]);
    return {QString::fromStdString(
                cell(sim, "SELECT batch_name FROM batches WHERE batch_id = " + batch)),
            ids};
}

struct ResultsOnSim : ::testing::Test {
    static SimOptions counter(const std::string& faults = {}) {
        SimOptions o;
        o.counter = true;
        o.counterDelayMs = 0;
        o.faults = faults;
        return o;
    }
    std::unique_ptr<StationOnSim> session;
    QString batch;
    QStringList samples;
    QString resultFile;

    // Starts the station, logs in, saves the tray to file and waits for the counter's file.
    void saveTrayAndWait(const std::string& faults = {}) {
        session = std::make_unique<StationOnSim>(counter(faults));
        auto& [sim, modals, alerts, st] = *session;
        std::tie(batch, samples) = trayOfThree(sim);
        ASSERT_EQ(samples.size(), 3);
        st.app.settings.results.folder = QString::fromStdString(sim.resultsFolder().string());
        testsupport::startAndLogin(st, modals);
        auto& test = st.get<pcb::ui::Form_Test>();
        modals.expect(QStringLiteral("Form_Batch_PC"), [](QDialog& d) {
            click(static_cast<pcb::ui::Form_Batch_PC&>(d).cmd_saveNow);
        });
        click(test.img_Batch);
        ASSERT_TRUE(modals.allConsumed());
        ASSERT_EQ(cell(sim, "SELECT count(*) FROM batches WHERE batch_name = '" + str(batch) +
                                "' AND file_name IS NOT NULL"),
                  "1");
        resultFile = QString::fromStdString((sim.resultsFolder() / (str(batch) + ".csv")).string());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!QFile::exists(resultFile) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(QFile::exists(resultFile)) << "no result file within 30 s";
    }

    // Opens the results window from the test panel's Results control.
    void openResults(std::function<void(pcb::ui::Form_Results&)> act) {
        auto& [sim, modals, alerts, st] = *session;
        bool ran = false;
        modals.expect(QStringLiteral("Form_ResultFiles"), [](QDialog& d) {
            auto& list = static_cast<pcb::ui::Form_ResultFiles&>(d);
            ASSERT_FALSE(list.cmd_File.empty());
            click(list.cmd_File[0]);
        });
        modals.expect(QStringLiteral("Form_Results"), [&](QDialog& d) {
            auto& w = static_cast<pcb::ui::Form_Results&>(d);
            w.loadHistory();
            act(w);
            ran = true;
            w.accept();
        });
        click(st.get<pcb::ui::Form_Test>().img_Results);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    }

    std::string counts(const QString& sample) {
        return cell(session->sim,
                    "SELECT count(*) || ':' || group_concat(c.pc2 || '/' || c.pc5 || '/' || "
                    "c.pc15 || '@' || c.emp_num) FROM particle_counts c JOIN tests t ON "
                    "t.test_id = c.test_id JOIN samples s ON s.lab_id = t.lab_id WHERE "
                    "s.work_order_no = '" +
                        str(sample) +
                        "' AND c.imported_at > "
                        "datetime('now', '-10 minutes')");
    }
};

TEST_F(ResultsOnSim, TwoSentOnceOneRetestedASecondSendSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(saveTrayAndWait());
    auto& [sim, modals, alerts, st] = *session;
    openResults([&](pcb::ui::Form_Results& w) {
        EXPECT_TRUE(w.lbl_Gate->isOpen()) << str(w.lbl_Gate->text());
        // The third sample is retested from its detail.
        modals.expect(QStringLiteral("Form_VialDetail"), [&](QDialog& d) {
            auto& v = static_cast<pcb::ui::Form_VialDetail&>(d);
            modals.expect(QStringLiteral("Form_AlertYesNo"), [](QDialog& q) {
                click(static_cast<pcb::ui::Form_AlertYesNo&>(q).lbl_Yes);
            });
            click(v.cmd_Retest);
            EXPECT_EQ(v.lbl_State->text(), QStringLiteral("State: Retest ordered"));
            v.accept();
        });
        QTest::mouseClick(w.table, Qt::LeftButton, {}, w.table->rowRect(3).center());
        w.cmd_Send_Click();
        EXPECT_TRUE(w.lbl_Progress->text().startsWith(QStringLiteral("Sent 2 of 2")))
            << str(w.lbl_Progress->text());
        modals.expect(QStringLiteral("Form_Alert"), testsupport::recordAlert(alerts));
        w.cmd_Send_Click();  // nothing more
    });
    // The store holds exactly the counts sent, once, under the technician's number (417); the
    // counter's rule gives 2720/870.4/104.448 for 00410041, sent rounded to 0.01 (sim/README.md,
    // "Counter").
    EXPECT_EQ(counts(samples[0]), "1:2720.0/870.4/104.45@417") << counts(samples[0]);
    EXPECT_TRUE(QString::fromStdString(counts(samples[1])).startsWith(QStringLiteral("1:")));
    EXPECT_EQ(counts(samples[2]), "");
    EXPECT_EQ(testsupport::sent(sim, "import_PC002"), 2);
    // The retest: a new READY REDO run, the counted one closed; it shows on its rack.
    EXPECT_EQ(cell(sim,
                   "SELECT t.status || ' ' || t.test_class FROM tests t JOIN samples s ON "
                   "s.lab_id = t.lab_id WHERE s.work_order_no = '" +
                       str(samples[2]) +
                       "' AND t.test_group = 'PrtCount' ORDER BY t.run_no DESC LIMIT 1"),
              "READY REDO");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              QStringLiteral("Nothing was sent: there is no accepted vial left to send."));
    // Every vial settled: the file leaves the list; its ledger keeps them for a restart.
    const auto listed = pcb::listResultFiles(st.app.settings.results);
    ASSERT_EQ(listed.size(), 0u) << "every vial is settled: the file leaves the list";
    EXPECT_EQ(pcb::SendLedger(resultFile).settledCount(), 3);
}

TEST_F(ResultsOnSim, AControlOutsideItsCodeSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(saveTrayAndWait("counter=spike sample=PRCCTRL repeat=2 factor=40\n"));
    auto& [sim, modals, alerts, st] = *session;
    openResults([&](pcb::ui::Form_Results& w) {
        EXPECT_FALSE(w.lbl_Gate->isOpen());
        EXPECT_TRUE(w.lbl_Gate->text().startsWith(QStringLiteral("No sample can be sent")))
            << str(w.lbl_Gate->text());
        EXPECT_FALSE(w.cmd_Send->isEnabled());
        modals.expect(QStringLiteral("Form_Alert"), testsupport::recordAlert(alerts));
        w.cmd_Send_Click();
    });
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("No sample can be sent")));
    EXPECT_EQ(testsupport::sent(sim, "import_PC002"), 0);
    for (const QString& s : samples) EXPECT_EQ(counts(s), "");
}

// A vial whose test the LIMS holds is not sent and says why; once the LIMS awaits its counts
// again, it is accepted again and sent, once.
TEST_F(ResultsOnSim, AVialTheLimsHoldsIsNotSentUntilItIsReleasedThenSentOnce) {
    ASSERT_NO_FATAL_FAILURE(saveTrayAndWait());
    auto& [sim, modals, alerts, st] = *session;
    const std::string test =
        "(SELECT t.test_id FROM tests t JOIN samples s ON s.lab_id = t.lab_id WHERE "
        "s.work_order_no = '" +
        str(samples[0]) + "' AND t.test_group = 'PrtCount' ORDER BY t.run_no DESC LIMIT 1)";
    sim.query("UPDATE tests SET status = 'HOLD' WHERE test_id = " + test);
    QString held;
    openResults([&](pcb::ui::Form_Results& w) {
        w.cmd_Send_Click();
        EXPECT_EQ(counts(samples[0]), "");
        modals.expect(QStringLiteral("Form_VialDetail"), [&](QDialog& d) {
            auto& v = static_cast<pcb::ui::Form_VialDetail&>(d);
            held = v.lbl_State->text();
            sim.query("UPDATE tests SET status = 'PENDING' WHERE test_id = " + test);
            click(v.cmd_Accept);
            v.accept();
        });
        QTest::mouseClick(w.table, Qt::LeftButton, {}, w.table->rowRect(1).center());
        w.cmd_Send_Click();
        EXPECT_TRUE(w.lbl_Progress->text().startsWith(QStringLiteral("Sent 1 of 1")))
            << str(w.lbl_Progress->text());
    });
    EXPECT_EQ(held, QStringLiteral("State: LIMS awaits no count"));
    EXPECT_TRUE(QString::fromStdString(counts(samples[0])).startsWith(QStringLiteral("1:")))
        << counts(samples[0]);
    EXPECT_EQ(testsupport::sent(sim, "import_PC002"), 3);  // two at first, the released one once
}

}  // namespace
