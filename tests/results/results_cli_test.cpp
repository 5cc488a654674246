// pcbench --results FILE, the program itself against a real lims-sim through the station's
// settings file and data source: the demo's open batch found by the file's name, each place
// reported with its code and flags and what would be sent, nothing sent; and the one-line
// reasons of a file that is refused, a batch the LIMS does not have and a LIMS that is not
// there.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <thread>

#include "batches/run_file.h"
#include "support/sim_process.h"
#include "support/station_cli.h"

using testsupport::SimProcess;

namespace {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

const QString kConnectionPassword = S("rb2716qm");  // the installed settings file's login

using Outcome = testsupport::CliOutcome;

struct ResultsCli : testsupport::StationCommandTest {
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

const QByteArray kHeader =
    "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,>=200um\r\n";

}  // namespace

TEST_F(ResultsCli, TheDemoBatchsResultsReportedAndNothingSent) {
    SimProcess sim;
    const auto batch =
        sim.query("SELECT batch_id, batch_name FROM batches WHERE date_completed IS NULL");
    ASSERT_EQ(batch.size(), 1u);
    const QString id = QString::fromStdString(batch[0][0]);
    const QString name = QString::fromStdString(batch[0][1]);
    const auto places = sim.query(
        "SELECT position, sample_id FROM batch_positions WHERE batch_id = " + batch[0][0] +
        " AND sample_type = 'SAMPLE' ORDER BY position");
    ASSERT_EQ(places.size(), 2u);
    const QByteArray first = QByteArray::fromStdString(places[0][1]);
    const QByteArray second = QByteArray::fromStdString(places[1][1]);
    ASSERT_EQ(places[0][0], "4");
    ASSERT_EQ(places[1][0], "5");

    // The control 17/15/12, the first sample 18/16/≥8 with few particles at >=15 µm (1.9 per
    // mL x 10 mL x 1 repeat), the second with a count that is not a number, and a vial the
    // batch does not hold.
    const QString file =
        write(name + S(".csv"), kHeader +
                                    "PRCCTRL,3,1,10,1150.2,290.4,31.0,9.8,1.2,0.1,0\r\n"
                                    "PRCCTRL,3,2,10,1160.0,288.1,30.2,9.1,1.0,0.2,0\r\n" +
                                    first + ",4,1,10,2000,500,1.9,1,0,0,0\r\n" + second +
                                    ",5,1,10,2000,5OO,60,1,0,0,0\r\n"
                                    "0099999,6,1,10,2000,500,60,1,0,0,0\r\n");
    const auto before = sim.statementLog().size();
    const Outcome r = run({S("--results"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    const auto lineOf = [&lines](const QString& start) {
        for (const QString& l : lines)
            if (l.trimmed().startsWith(start)) return l;
        return QString();
    };
    EXPECT_TRUE(r.out.contains(S("Batch ") + name + S(" (id ") + id + S(")")));
    EXPECT_TRUE(
        r.out.contains(S("The control standard is within its certified code 17/15/12 "
                         "\u00b1 1 (17/15/12 at position 3).")))
        << r.out.toStdString();
    const auto words = [&lineOf](const QString& start) {
        return lineOf(start).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    const QString a = QString::fromLatin1(first), b = QString::fromLatin1(second);
    EXPECT_EQ(words(S("3  PRCCTRL")).mid(0, 5),
              (QStringList{S("3"), S("PRCCTRL"), S("17/15/12"), S("1155.10"), S("289.25")}));
    EXPECT_EQ(words(S("4  ") + a),
              (QStringList{S("4"), a, S("18/16/\u22658"), S("2000.00"), S("500.00"), S("1.90"),
                           S("1.00"), S("0.00"), S("0.00"), S("0.00"), S("low"), S("count")}));
    EXPECT_EQ(words(S("5  ") + b), (QStringList{S("5"), b, S("-"), S("-"), S("-"), S("-"), S("-"),
                                                S("-"), S("-"), S("-"), S("bad"), S("lines")}));
    EXPECT_TRUE(lineOf(S("6  0099999")).endsWith(S("not in batch")));
    EXPECT_TRUE(r.out.contains(S("Would be sent (1):\n    4  ") + QString::fromLatin1(first) +
                               S("  18/16/\u22658\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(S("       bad line 5: the >=5um count '5OO' is not a number\n")));
    EXPECT_TRUE(r.out.endsWith(S("\nNothing was sent.\n")));

    // CSV: one line per place, the same judgement.
    const Outcome csv = run({S("--results"), file, S("--format"), S("csv")});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    const QStringList rows = csv.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], S("position,sample_id,sample_type,code,per_ml_2um,per_ml_5um,per_ml_15um,"
                         "per_ml_25um,per_ml_50um,per_ml_100um,per_ml_200um,volume_ml,flags,"
                         "sending,why"));
    EXPECT_EQ(rows[2], S("4,") + QString::fromLatin1(first) +
                           S(",SAMPLE,18/16/\u22658,2000.00,500.00,1.90,1.00,0.00,0.00,0.00,10.00,"
                             "low count,send,"));
    EXPECT_TRUE(rows[4].startsWith(S("6,0099999,,18/16/13,"))) << rows[4].toStdString();
    EXPECT_TRUE(rows[4].endsWith(S(",not in batch,held,it is not a sample of this batch")));
    EXPECT_TRUE(csv.err.startsWith(S("The control standard is within")));

    // Only reads: the batch by its name and its places.
    const auto log = sim.statementLog();
    ASSERT_EQ(log.size(), before + 4);
    for (std::size_t i = before; i < log.size(); ++i) {
        SCOPED_TRACE(log[i]);
        EXPECT_TRUE(log[i].find("instrument_batch_log") != std::string::npos ||
                    log[i].find("get_batch_samples @batch_id = " + batch[0][0]) !=
                        std::string::npos);
    }
    EXPECT_TRUE(log[before].find("ibl.BATCH = '" + name.toStdString() + "'") != std::string::npos);
}

TEST_F(ResultsCli, TheReasonsWhyNotEachOnOneLine) {
    SimProcess sim;
    const struct {
        const char* name;
        QByteArray bytes;
        int status;
        const char* err;
    } cases[] = {
        {"PC002_19990101_001.csv", kHeader + "A,4,1,10,1,1,1,1,1,1,1\n", 1,
         "pcbench: The LIMS has no batch named PC002_19990101_001 for PrtCount."},
        {"binary.csv", QByteArrayLiteral("PK\3\4\0\0"), 4,
         "pcbench: The result file binary.csv is refused: it is not a text file"},
        {"header.csv", "Sample;Position\n", 4,
         "pcbench: The result file header.csv is refused: its header line (line 1) lacks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run({S("--results"), write(S(c.name), c.bytes)});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(S(c.err))) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
    }
    const Outcome format = run({S("--results"), S("x.csv"), S("--format"), S("xml")});
    EXPECT_EQ(format.status, 2);

    // The LIMS stopped: one line naming the data source, status 3, never the password.
    sim.stop();
    const Outcome down = run({S("--results"), write(S("PC002_20261214_001.csv"), kHeader)});
    EXPECT_EQ(down.status, 3);
    EXPECT_EQ(down.err.count(QLatin1Char('\n')), 1) << down.err.toStdString();
    EXPECT_TRUE(down.err.startsWith(
        S("pcbench: the LIMS cannot be reached through the data source LIMSLINK_ODBC")))
        << down.err.toStdString();
    const QString logText = log();
    EXPECT_TRUE(logText.contains(S("results not read: ")));
    for (const QString& text : {down.err, logText})
        EXPECT_FALSE(text.contains(kConnectionPassword));
}

// The command line's words follow the station's language (here the pseudo one, every text in
// [ ]); a --results run stays in English: its report is for scripts, its failure is the station
// log's line.
TEST_F(ResultsCli, TheHelpSpeaksTheStationsLanguageTheResultsRunEnglish) {
    QFile installed(settings);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(installed.readAll());
    ASSERT_TRUE(text.contains(S("\nlanguage =\n")));
    text.replace(S("\nlanguage =\n"), S("\nlanguage = pseudo\n"));
    settings = write(S("pseudo.ini"), text.toUtf8());
    QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const Outcome help = run({S("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QLatin1Char('['))) << help.out.toStdString();
    const Outcome usage = run({S("--format"), S("csv")});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.startsWith(S("pcbench: ["))) << usage.err.toStdString();

    const Outcome refused =
        run({S("--results"), write(S("binary.csv"), QByteArrayLiteral("PK\3\4"))});
    EXPECT_EQ(refused.status, 4);
    EXPECT_TRUE(refused.err.startsWith(
        S("pcbench: The result file binary.csv is refused: it is not a text file")))
        << refused.err.toStdString();
    EXPECT_TRUE(log().contains(S("results not read: The result file binary.csv is refused")));
}

// The whole road back: the station's run file for the control standard and three samples, the
// training LIMS's counter answering it with a result file, and pcbench --results printing the
// codes worked out by hand from the counter's documented rule (sim/README.md, "Counter").
TEST_F(ResultsCli, TheCountersResultFileForARunFileGivesTheCodesWorkedOutByHand) {
    testsupport::SimOptions options;
    options.counter = true;
    SimProcess sim(options);
    const auto batch =
        sim.query("SELECT batch_id, batch_name FROM batches WHERE date_completed IS NULL");
    ASSERT_EQ(batch.size(), 1u);
    const QString name = QString::fromStdString(batch[0][1]);
    // The demo batch holds PRCCTRL at 3, 00410041 at 4 and 00410042 at 5; a third sample joins.
    sim.query(
        "INSERT INTO batch_positions(batch_id, position, sample_id, sample_type, extra_1) "
        "VALUES (" +
        batch[0][0] + ", 6, '00410043', 'SAMPLE', '6,00410043,1,1,15')");
    const QByteArray lines =
        "3,PRCCTRL,1,1,15\r\n4,00410041,2,1,15\r\n5,00410042,2,1,15\r\n"
        "6,00410043,1,1,15\r\n";
    ASSERT_TRUE(pcb::runfile::write(QString::fromStdString(sim.runFolder().string()),
                                    name + S(".run"), lines)
                    .ok);

    const QString result =
        QString::fromStdString((sim.resultsFolder() / (name.toStdString() + ".csv")).string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!QFile::exists(result) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(QFile::exists(result)) << "the counter wrote no result file within 30 s";

    const Outcome r = run({S("--results"), result});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const auto codeAt = [&r](const QString& start) {
        for (const QString& l : r.out.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(start))
                return l.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2);
        return QString();
    };
    // n = the sample id's number; >=2um = 400 x 2^(n mod 7) x (1 + ((n div 7) mod 10) / 10),
    // >=5um = >=2um x (0.25 + ((n div 70) mod 10) / 100), >=15um = >=5um x 0.12:
    //   410041: mod 7 = 2, 7, 7: 2720, 870.4, 104.4 per mL -> 19/17/14
    //   410042: mod 7 = 3, 7, 7: 5440, 1740.8, 208.9 per mL -> 20/18/15
    //   410043: mod 7 = 4, 7, 7: 10880, 3481.6, 417.8 per mL -> 21/19/16
    //   PRCCTRL: 1000, 250, 30 per mL -> 17/15/12
    EXPECT_EQ(codeAt(S("3  PRCCTRL")), S("17/15/12")) << r.out.toStdString();
    EXPECT_EQ(codeAt(S("4  00410041")), S("19/17/14"));
    EXPECT_EQ(codeAt(S("5  00410042")), S("20/18/15"));
    EXPECT_EQ(codeAt(S("6  00410043")), S("21/19/16"));
    EXPECT_TRUE(r.out.contains(S("The control standard is within its certified code")));
    EXPECT_TRUE(r.out.contains(S("Would be sent (3):"))) << r.out.toStdString();
}
