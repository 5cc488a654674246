// pcbench --tray-map BATCH_ID --output FILE.pdf, the program itself against a real lims-sim
// through the station's settings file and data source: the demo's open batch on paper, and
// the one-line reasons of a batch the LIMS does not have and of a LIMS that is not there.
#include <gtest/gtest.h>

#include <QFile>

#include "batches/tray_map.h"
#include "support/pdf_words.h"
#include "support/sim_process.h"
#include "support/station_cli.h"

using testsupport::SimProcess;
using traymaptest::pdfWords;
using traymaptest::wordsIn;

namespace {

QString S(const char* s) {
    return QString::fromLatin1(s);
}

const QString kConnectionPassword = S("rb2716qm");  // the installed settings file's login

using Outcome = testsupport::CliOutcome;

using TrayMapCli = testsupport::StationCommandTest;

}  // namespace

TEST_F(TrayMapCli, TheDemoBatchOnPaperAndTheReasonsWhyNot) {
    SimProcess sim;
    // The demo's open batch: its id, its name and what it holds, as the LIMS has them.
    const auto batch =
        sim.query("SELECT batch_id, batch_name FROM batches WHERE date_completed IS NULL");
    ASSERT_EQ(batch.size(), 1u);
    const QString id = QString::fromStdString(batch[0][0]);
    const QString name = QString::fromStdString(batch[0][1]);
    const auto places = sim.query(
        "SELECT position, sample_id FROM batch_positions WHERE batch_id = " + batch[0][0] +
        " ORDER BY position");
    ASSERT_GE(places.size(), 3u);

    const QString pdf = dir.filePath(S("map%2.pdf"));  // a name a chained arg() would change
    const Outcome ok = run({S("--tray-map"), id, S("--output"), pdf});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.err, QString());
    EXPECT_EQ(ok.out, QString());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto words = pdfWords(f.readAll());
    for (const auto& row : places) {
        const int p = std::stoi(row[0]);
        const QString sampleId = QString::fromStdString(row[1]);
        SCOPED_TRACE(p);
        const QStringList cell = wordsIn(words, pcb::traymap::cellRect(p));
        EXPECT_TRUE(cell.contains(QString::number(p))) << cell.join(S("|")).toStdString();
        EXPECT_TRUE(cell.contains(sampleId)) << cell.join(S("|")).toStdString();
        EXPECT_EQ(cell.contains(S("CONTROL")), sampleId == S("PRCCTRL"));
    }
    EXPECT_TRUE(traymaptest::pageText(words).contains(name)) << name.toStdString();
    EXPECT_TRUE(sim.statementLog().back().find("get_batch_samples @batch_id = " +
                                               id.toStdString()) != std::string::npos);

    // A batch the LIMS does not have: one line, status 1, nothing written.
    const QString none = dir.filePath(S("none.pdf"));
    const Outcome missing = run({S("--tray-map"), S("999"), S("--output"), none});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.count(QLatin1Char('\n')), 1) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.startsWith(S("pcbench: there is no batch 999 in the LIMS")))
        << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(none));

    // Not a batch number at all: refused before the LIMS is asked.
    const auto before = sim.statementLog().size();
    const Outcome word = run({S("--tray-map"), S("1;drop"), S("--output"), none});
    EXPECT_EQ(word.status, 2);
    EXPECT_EQ(sim.statementLog().size(), before);

    // The LIMS stopped: one line naming the data source, status 3, never the password.
    sim.stop();
    const Outcome down = run({S("--tray-map"), id, S("--output"), none});
    EXPECT_EQ(down.status, 3);
    EXPECT_EQ(down.err.count(QLatin1Char('\n')), 1) << down.err.toStdString();
    EXPECT_TRUE(down.err.startsWith(
        S("pcbench: the LIMS cannot be reached through the data source LIMSLINK_ODBC")))
        << down.err.toStdString();
    EXPECT_FALSE(QFile::exists(none));

    // Every run is in the station log, with its statement and outcome; no password anywhere.
    const QString logText = log();
    EXPECT_TRUE(logText.contains(S("tray map written ") + pdf + S(", "))) << logText.toStdString();
    EXPECT_TRUE(logText.contains(S("tray map not written: there is no batch 999")));
    for (const QString& text : {ok.err, missing.err, down.err, logText})
        EXPECT_FALSE(text.contains(kConnectionPassword));
}

TEST_F(TrayMapCli, AnOutputThatCannotBeWrittenSaysWhy) {
    SimProcess sim;
    const Outcome r =
        run({S("--tray-map"), S("2"), S("--output"), dir.filePath(S("no/such/map.pdf"))});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(S("no such folder"))) << r.err.toStdString();
    const Outcome alone = run({S("--tray-map"), S("2")});
    EXPECT_EQ(alone.status, 2);
    EXPECT_TRUE(alone.err.startsWith(S("pcbench: --tray-map and --output go together.")));
}

TEST_F(TrayMapCli, ALimsThatTakesTheConnectionButNeverAnswersIsGivenUp) {
    // The simulator frozen: the system still takes the connection, nothing answers it. The
    // command gives up after its own 30 s, not the station's 300 s; the guard is generous.
    SimProcess sim;
    sim.freeze();
    const QString none = dir.filePath(S("none.pdf"));
    const Outcome r = run({S("--tray-map"), S("2"), S("--output"), none}, 150000);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(
        S("pcbench: the LIMS cannot be reached through the data source LIMSLINK_ODBC")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(kConnectionPassword));
    EXPECT_FALSE(QFile::exists(none));
}
