// pcbench --tray-map BATCH_ID --output FILE.pdf, the program itself against a real lims-sim
// through the station's settings file and data source: the demo's open batch on paper, and
// the one-line reasons of a batch the LIMS does not have, of a LIMS that is not there or answers
// with an error, of an output that is no file of ours and of a settings file it may not read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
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

// Only a regular file (or a link, which is replaced) at the output name is written over: a
// device or a named pipe there is left as it is, said in one line with status 4, before the
// LIMS is asked. The nodes are the test's own, in its folder (a device only as root).
TEST_F(TrayMapCli, AnOutputThatIsNoFileOfOursIsRefusedAndLeftAsItIs) {
    SimProcess sim;
    const QString pipe = dir.filePath(S("pipe.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = dir.filePath(S("null.pdf"));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, ::makedev(1, 3)),
                  0);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(S("maps")));
    struct Case {
        QString output;
        const char* said;
        mode_t kind;  // what must still be at the output name (0: nothing)
    };
    std::vector<Case> cases = {
        {pipe, "is a named pipe, not a regular file; it was left as it is", S_IFIFO},
        {dir.filePath(S("maps")), "it is a folder; --output names the PDF file", S_IFDIR},
        {dir.filePath(S("maps/")), "it is a folder; --output names the PDF file", S_IFDIR},
        {dir.filePath(S("no/such/map.pdf")), "no such folder", 0},
    };
    if (root) cases.push_back({device, "is a device, not a regular file", S_IFCHR});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const auto before = sim.statementLog().size();
        const Outcome r = run({S("--tray-map"), S("2"), S("--output"), c.output});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(S("pcbench: the tray map cannot be written to ") + c.output))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(S(c.said))) << r.err.toStdString();
        EXPECT_EQ(sim.statementLog().size(), before);  // refused before the LIMS is asked
        struct stat st {};
        const bool there = ::lstat(QFile::encodeName(c.output).constData(), &st) == 0;
        EXPECT_EQ(there, c.kind != 0);
        if (there) {
            EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
        }
    }
    EXPECT_TRUE(QDir(dir.filePath(S("maps"))).isEmpty());

    const Outcome alone = run({S("--tray-map"), S("2")});
    EXPECT_EQ(alone.status, 2);
    EXPECT_TRUE(alone.err.startsWith(S("pcbench: --tray-map and --output go together.")));
}

// What cannot be a batch id of the LIMS (its ids are positive ints) is refused before the LIMS
// is asked; leading zeros are the same number.
TEST_F(TrayMapCli, OnlyABatchNumberOfTheLimsIsAsked) {
    SimProcess sim;
    const QString none = dir.filePath(S("none.pdf"));
    for (const char* id : {"+2", "-2", "0", "9223372036854775807", "2147483648", "2 2", "0x2",
                           "1;drop", "\u0662", ""}) {
        SCOPED_TRACE(id);
        const Outcome r = run({S("--tray-map"), QString::fromUtf8(id), S("--output"), none});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(S("is not a batch number of the LIMS (1 to 2147483647)")))
            << r.err.toStdString();
    }
    EXPECT_TRUE(sim.statementLog().empty());
    const Outcome zeros = run({S("--tray-map"), S("0002"), S("--output"), none});
    EXPECT_EQ(zeros.status, 0) << zeros.err.toStdString();
    ASSERT_FALSE(sim.statementLog().empty());
    EXPECT_NE(sim.statementLog().front().find("@batch_id = 2,"), std::string::npos)
        << sim.statementLog().front();
}

// An error answer of the LIMS is said with its words, which can neither steer the terminal
// nor forge a line of the station log: escape and direction characters are written escaped.
TEST_F(TrayMapCli, ALimsErrorIsSaidWithItsWordsEscaped) {
    SimProcess sim;
    sim.setFaults(
        "match=\"exec labrack.dbo.get_batch_samples*\" error=\"50000:16:Batch \x1b[2Jlocked "
        "\xe2\x80\xae by PC7\xe2\x80\xa8[emp 1] app: forged\"\n");
    const QString none = dir.filePath(S("none.pdf"));
    const Outcome r = run({S("--tray-map"), S("2"), S("--output"), none});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(
        S("pcbench: the LIMS answered with an error for batch 2 (data source LIMSLINK_ODBC): ")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(S("native 50000 ")));
    EXPECT_TRUE(r.err.contains(S("Batch \\x1b[2Jlocked \\u202e by PC7\\u2028[emp 1] app: forged")))
        << r.err.toStdString();
    const QString logText = log();
    EXPECT_TRUE(logText.contains(S("Batch \\x1b[2Jlocked \\u202e by PC7\\u2028[emp 1]")))
        << logText.toStdString();
    for (const QString& text : {r.err, logText})
        for (const char16_t raw : {u'\x1b', u'\u202e', u'\u2028'})
            EXPECT_FALSE(text.contains(QChar(raw)));
    EXPECT_FALSE(QFile::exists(none));
}

// A settings file the user may not read is said as such, with its name; a station log that
// cannot be written adds to that one line instead of pouring its lines onto standard error.
TEST_F(TrayMapCli, AnUnreadableSettingsFileAndAnUnwritableLogAreSaidInOneLine) {
    SimProcess sim;
    const QString mine = dir.filePath(S("pcbench.ini"));
    ASSERT_TRUE(QFile::copy(settings, mine));
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0), 0);
    // The log's folder cannot be made: it would stand in a folder nobody may write. The test's
    // folder lets the user nobody (the program's user when the test runs as root) pass.
    ASSERT_TRUE(QDir(dir.path()).mkdir(S("ro")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(S("ro"))).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    QProcessEnvironment env;
    env.insert(S("PCBENCH_CONFIG"), mine);
    env.insert(S("XDG_STATE_HOME"), dir.filePath(S("ro/state")));
    const QString none = dir.filePath(S("none.pdf"));
    const Outcome r = run({S("--tray-map"), S("2"), S("--output"), none}, 60000, true, env);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(S("pcbench: the settings file ") + mine +
                                 S(" cannot be read: Permission denied; the LIMS login is not "
                                   "configured. (The station log cannot be written: ")))
        << r.err.toStdString();
    EXPECT_TRUE(sim.statementLog().empty());
    EXPECT_FALSE(QFile::exists(none));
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

// The map follows the station's language as the window does: with [station] language = pseudo
// (every text longer and in [ ]) its words are translated, the LIMS's are not.
TEST_F(TrayMapCli, TheMapSpeaksTheStationsLanguage) {
    SimProcess sim;
    const auto batch = sim.query("SELECT batch_id FROM batches WHERE date_completed IS NULL");
    ASSERT_EQ(batch.size(), 1u);
    QFile installed(settings);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(installed.readAll());
    ASSERT_TRUE(text.contains(S("\nlanguage =\n")));
    text.replace(S("\nlanguage =\n"), S("\nlanguage = pseudo\n"));
    settings = dir.filePath(S("pseudo.ini"));
    QFile own(settings);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(text.toUtf8());
    own.close();
    own.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString pdf = dir.filePath(S("pseudo.pdf"));
    const Outcome ok =
        run({S("--tray-map"), QString::fromStdString(batch[0][0]), S("--output"), pdf});
    ASSERT_EQ(ok.status, 0) << ok.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto words = pdfWords(f.readAll());
    const QString page = traymaptest::pageText(words);
    EXPECT_TRUE(page.contains(QLatin1Char('['))) << page.left(300).toStdString();
    EXPECT_FALSE(page.contains(S("Checked by"))) << page.left(300).toStdString();
    const auto places = sim.query(
        "SELECT position, sample_id FROM batch_positions WHERE batch_id = " + batch[0][0] +
        " ORDER BY position");
    ASSERT_FALSE(places.empty());
    EXPECT_TRUE(wordsIn(words, pcb::traymap::cellRect(std::stoi(places[0][0])))
                    .contains(QString::fromStdString(places[0][1])));
}
