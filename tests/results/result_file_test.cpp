// The counter's result file read through a profile: repeats averaged, units and channel forms
// converted, every bad line named with its number and reason while the rest still serves, and
// the files that are refused whole, each with its own reason.
#include "results/result_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using pcb::ResultProfile;
using pcb::results::parseResultFile;
using pcb::results::ResultFile;
using pcb::results::Vial;

// Same columns as the default profile expects, with CRLF line ends.
const QByteArray kHeader =
    "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,>=200um\r\n";

// Returns the first vial with that sample id, or null when the file has none.
const Vial* vial(const ResultFile& f, const QString& id) {
    for (const Vial& v : f.vials)
        if (v.sampleId == id) return &v;
    return nullptr;
}

TEST(ResultFile, TheDefaultProfileAveragesTheRepeatsOfEachVial) {
    const QByteArray bytes = "\xEF\xBB\xBF" + kHeader +
                             "PRCCTRL,3,1,10,1150,290,31,9.8,1.2,0.1,0\r\n"
                             "PRCCTRL,3,2,10,1160,300,30,9.1,1,0.2,0\r\n"
                             "PRCCTRL,3,3,10,1140,280,29,9.9,1.4,0.1,0\r\n"
                             "\r\n"
                             ",,,,,,,,,,\r\n"
                             "00410021,4,1,10,2410.5,610,1.5,0.3,0.1,0,0\n"
                             "00410021,4,2,5,2409.5,590,1.7,0.3,0,0,0\n";
    const ResultFile f = parseResultFile(bytes, ResultProfile{});
    ASSERT_FALSE(f.isRefused()) << f.refusal.english().toStdString();
    ASSERT_EQ(f.vials.size(), 2u);
    EXPECT_EQ(f.dataLines, 5);
    const Vial& c = f.vials[0];
    EXPECT_EQ(c.sampleId, QStringLiteral("PRCCTRL"));
    EXPECT_EQ(c.position, 3);
    EXPECT_EQ(c.firstLine, 2);
    EXPECT_EQ(c.acceptedRepeats, 3);
    EXPECT_DOUBLE_EQ(c.perMl[0], 1150);
    EXPECT_DOUBLE_EQ(c.perMl[1], 290);
    EXPECT_DOUBLE_EQ(c.volume, 10);
    // Averages are plain means, with PRCCTRL's 1150, 1160 and 1140 averaging to 1150.
    EXPECT_DOUBLE_EQ(c.counted[2], 900);  // (31 + 30 + 29) per mL x 10 mL
    EXPECT_FALSE(c.spread);
    EXPECT_FALSE(c.hasBadLines());
    const Vial& s = f.vials[1];
    EXPECT_EQ(s.sampleId, QStringLiteral("00410021"));  // leading zeros kept
    EXPECT_EQ(s.repeats[1].line, 8);
    // 00410021's perMl[0] is (2410.5 + 2409.5) / 2 = 2410, not weighted by volume, and its volume
    // is the mean of 10 and 5 mL. Counted particles add up each repeat's per-mL count times that
    // repeat's own volume.
    EXPECT_DOUBLE_EQ(s.perMl[0], 2410);
    EXPECT_DOUBLE_EQ(s.volume, 7.5);
    EXPECT_DOUBLE_EQ(s.counted[2], 1.5 * 10 + 1.7 * 5);
}

TEST(ResultFile, OtherProfilesReadTheSameCounts) {
    struct Case {
        const char* name;
        void (*tweak)(ResultProfile&);
        QByteArray bytes;
    };
    // Each case encodes one repeat of A;1 at position 5 with the same per-mL counts
    // 2000.5/500/60/20/4/1/0.5. With semicolons, the quotes keep "A;1" one field, and skipLines
    // passes over the two title lines.
    const Case cases[] = {
        {"semicolons, decimal commas, a title before the header, quoted fields",
         [](ResultProfile& p) {
             p.separator = QLatin1Char(';');
             p.decimalMark = QLatin1Char(',');
             p.skipLines = 2;
         },
         "Counter PC002 export\nOperator; x\n"
         "\"Sample ID\";Position;Repeat;Volume (mL);>=2um;>=5um;>=15um;>=25um;>=50um;>=100um;"
         ">=200um\n"
         "\"A;1\";5;1;10;2000,5;500;60;20;4;1;0,5\n"},
        {"tab-separated, per 100 mL, headers in another case and order",
         [](ResultProfile& p) {
             p.separator = QLatin1Char('\t');
             p.per100mL = true;
         },
         ">=200UM\t>=100um\t>=50um\t>=25um\t>=15um\t>=5um\t>=2um\tvolume (ml)\trepeat\tposition"
         "\tsample id\n"
         "50\t100\t400\t2000\t6000\t50000\t200050\t10\t1\t5\tA;1\n"},
        {"differential channels", [](ResultProfile& p) { p.differential = true; },
         kHeader + "A;1,5,1,10,1500.5,440,40,16,3,0.5,0.5\n"},
        {"ANSI (Windows-1252) with a header holding the micro sign",
         [](ResultProfile& p) {
             p.encoding = ResultProfile::Encoding::Ansi;
             p.columnChannels[0] = QString::fromUtf8("2\u00b5m");
         },
         "Sample ID,Position,Repeat,Volume (mL),2\xB5m,>=5um,>=15um,>=25um,>=50um,>=100um,"
         ">=200um\n"
         "A;1,5,1,10,2000.5,500,60,20,4,1,0.5\n"},
        {"the first repeat discarded", [](ResultProfile& p) { p.discardFirstRepeat = true; },
         kHeader + "A;1,5,2,10,2000.5,500,60,20,4,1,0.5\n"
                   "A;1,5,1,10,9999,9999,9999,20,4,1,0.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultProfile p;
        c.tweak(p);
        const ResultFile f = parseResultFile(c.bytes, p);
        ASSERT_FALSE(f.isRefused()) << f.refusal.english().toStdString();
        ASSERT_EQ(f.vials.size(), 1u);
        const Vial& v = f.vials[0];
        EXPECT_FALSE(v.hasBadLines()) << v.badLines[0].text().toStdString();
        EXPECT_EQ(v.sampleId, QStringLiteral("A;1"));
        EXPECT_EQ(v.position, 5);
        EXPECT_EQ(v.acceptedRepeats, 1);
        const pcb::results::Counts want{2000.5, 500, 60, 20, 4, 1, 0.5};
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(v.perMl[i], want[i], 1e-9) << i;
        // 2000.5 per mL times 10 mL gives 20005 particles counted at >=2 µm.
        EXPECT_NEAR(v.counted[0], 20005, 1e-6);
    }
}

TEST(ResultFile, RepeatsMoreThanTheFactorApartAreFlagged) {
    // Builds one repeat line per listed >=5 µm count, so the spread is the largest count over the
    // smallest. 150/100 = 1.5 is not flagged, because only more than the factor is, while 151/100
    // = 1.51 is flagged. A single non-zero among zeros is flagged, all zeros are not, and a single
    // repeat never is.
    const auto spreadOf = [](const char* fives, double factor) {
        QByteArray bytes = kHeader;
        int r = 0;
        for (const QByteArray& five : QByteArray(fives).split(' '))
            bytes += "A,5," + QByteArray::number(++r) + ",10,9000," + five + ",0,0,0,0,0\n";
        ResultProfile p;
        p.repeatSpread = factor;
        return parseResultFile(bytes, p).vials.at(0);
    };
    EXPECT_FALSE(spreadOf("100 150 120", 1.5).spread);  // exactly 1.5 apart
    const Vial v = spreadOf("100 151 120", 1.5);
    EXPECT_TRUE(v.spread);
    EXPECT_NEAR(v.spreadFactor, 1.51, 1e-9);
    EXPECT_TRUE(spreadOf("0 1 0", 1.5).spread);
    EXPECT_FALSE(spreadOf("0 0 0", 1.5).spread);
    EXPECT_FALSE(spreadOf("100 300", 3).spread);
    EXPECT_FALSE(spreadOf("100", 1.5).spread);
}

// Each bad line is named with its line number and reason; its vial keeps it (nothing of the
// vial is sent) and the vial B after it is read as usual.
TEST(ResultFile, EveryBadLineIsNamedAndHoldsOnlyItsVial) {
    struct Case {
        QByteArray lines;  // the lines of vial A (from line 2), then B's follow
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"A,5,1,10,90,50,5,1,0,0\n", 2, "it has 10 fields, the header line 11"},
        {"A,5,1,10,90,50,5,1,0,0,0,7\n", 2, "it has 12 fields, the header line 11"},
        {"A,5,1,10,90,5O,5,1,0,0,0\n", 2, "the >=5um count '5O' is not a number"},
        {"A,5,1,10,90,1.5.0,5,1,0,0,0\n", 2, "the >=5um count '1.5.0' is not a number"},
        {"A,5,1,10,90,50,-5,1,0,0,0\n", 2, "the >=15um count -5 is negative"},
        {"A,5,1,10,90,50,60,1,0,0,0\n", 2,
         "the >=15um count 60 is larger than the >=5um count 50: a cumulative count cannot grow"},
        {"A,5,x,10,90,50,5,1,0,0,0\n", 2, "the repeat 'x' is not a repeat number"},
        {"A,5,1,0,90,50,5,1,0,0,0\n", 2, "the volume '0' is not a volume of more than 0 mL"},
        {"A,?,1,10,90,50,5,1,0,0,0\n", 2, "the position '?' is not a tray position"},
        {"A,5,1,10,\"90,50,5,1,0,0,0\n", 2, "a quoted field is not closed"},
        {"A,5,1,10,90,50,5,1,0,0,0\nA,5,1,10,90,50,5,1,0,0,0\n", 3,
         "repeat 1 of this vial is given twice (also on line 2)"},
        {"A,5,1,10,90,50,5,1,0,0,0\nC,7,1,10,90,50,5,1,0,0,0\nA,5,2,10,90,50,5,1,0,0,0\n", 4,
         "sample A at position 5 appears again after other samples (its first line is line 2)"},
        {"A,5,1,10,90,50,5,1,0,0,0\n,5,2,10,90,50,5,1,0,0,0\n", 3, "the sample id is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        // B's line follows every case, so B must still be read with its one repeat.
        const QByteArray bytes = kHeader + c.lines + "B,6,1,10,90,50,5,1,0,0,0\n";
        const ResultFile f = parseResultFile(bytes, ResultProfile{});
        ASSERT_FALSE(f.isRefused());
        const Vial* a = vial(f, QStringLiteral("A"));
        ASSERT_NE(a, nullptr);
        ASSERT_FALSE(a->badLines.empty());
        EXPECT_EQ(a->badLines[0].line, c.line);
        EXPECT_TRUE(a->badLines[0].text().startsWith(QStringLiteral("line %1: ").arg(c.line) +
                                                     QString::fromUtf8(c.reason)))
            << a->badLines[0].text().toStdString();
        const Vial* b = vial(f, QStringLiteral("B"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->acceptedRepeats, 1);
        // A line that names no sample may be the first of B: B is held too.
        EXPECT_EQ(b->hasBadLines(), c.lines.contains("\n,5,"));
    }
}

// Each case is refused whole, with no vials. A NUL byte or a PNG signature marks the file as
// binary. 0xB5 alone is not valid UTF-8, 0x81 has no character in Windows-1252, and a byte-order
// mark under the ANSI profile shows UTF-8 text. An empty file, or a semicolon header read with a
// comma separator (one field), lacks the header's columns.
TEST(ResultFile, FilesThatAreNotResultFilesAreRefusedWholeWithTheirReason) {
    ResultProfile ansi;
    ansi.encoding = ResultProfile::Encoding::Ansi;
    const struct {
        QByteArray bytes;
        ResultProfile profile;
        ResultFile::Refusal refusal;
        const char* reason;
    } cases[] = {
        {kHeader + QByteArrayLiteral("A,5,1,10\0,1,1,1,1,1,1\n"),
         {},
         ResultFile::Refusal::Binary,
         "it is not a text file: it holds a byte 0x00"},
        {"\x89PNG\r\n\x1a\n", {}, ResultFile::Refusal::Binary, "it is not a text file"},
        {kHeader + "A\xB5,5,1,10,1,1,1,1,1,1,1\n",
         {},
         ResultFile::Refusal::NotText,
         "it is not text in UTF-8"},
        {kHeader + "A\x81,5,1,10,1,1,1,1,1,1,1\n", ansi, ResultFile::Refusal::NotText,
         "it is not text in the ANSI code page"},
        {"\xEF\xBB\xBF" + kHeader, ansi, ResultFile::Refusal::NotText, "it is UTF-8 text"},
        {"", {}, ResultFile::Refusal::NoHeader, "it has no header line (line 1"},
        {"Sample ID;Position;Repeat\n",
         {},
         ResultFile::Refusal::NoHeader,
         "its header line (line 1) lacks the columns 'Sample ID', 'Position'"},
        {"Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um\n",
         {},
         ResultFile::Refusal::NoHeader,
         "its header line (line 1) lacks the column '>=200um'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const ResultFile f = parseResultFile(c.bytes, c.profile);
        EXPECT_EQ(f.refused, c.refusal);
        EXPECT_TRUE(f.refusal.english().startsWith(QString::fromUtf8(c.reason)))
            << f.refusal.english().toStdString();
        EXPECT_TRUE(f.vials.empty());
    }
}

// readResultFile checks what sits at the path before parsing, and batchNameOfFile gives the file's
// name without its .csv suffix.
TEST(ResultFile, OnlyAPlainFileOfAtMostTenMegabytesIsRead) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("PC002_20261214_001.csv"));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(kHeader + "A,5,1,10,90,50,5,1,0,0,0\n");
    g.close();
    const ResultFile ok = pcb::results::readResultFile(good, ResultProfile{});
    EXPECT_FALSE(ok.isRefused()) << ok.refusal.english().toStdString();
    EXPECT_EQ(ok.vials.size(), 1u);
    EXPECT_EQ(pcb::results::batchNameOfFile(good), QStringLiteral("PC002_20261214_001"));

    // A symbolic link to the good file is still refused.
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(good, link));
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The file is grown to one byte past the limit, which the message states as 10 MB.
    ASSERT_TRUE(b.resize(pcb::results::kMaxResultFileBytes + 1));
    b.close();
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    // A FIFO and the directory itself are refused as not plain files. A missing file is
    // Unreadable, and the message ends with the reason it cannot be opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        ResultFile::Refusal refusal;
        const char* text;
    } cases[] = {
        {link, ResultFile::Refusal::SymbolicLink,
         "The result file link.csv is refused: it is a symbolic link"},
        {big, ResultFile::Refusal::TooLarge,
         "The result file big.csv is refused: it is larger than 10 MB"},
        {fifo, ResultFile::Refusal::NotPlainFile,
         "The result file fifo.csv is refused: it is not a plain file"},
        {dir.path(), ResultFile::Refusal::NotPlainFile, "The result file"},
        {dir.filePath(QStringLiteral("none.csv")), ResultFile::Refusal::Unreadable,
         "The result file none.csv is refused: it cannot be opened: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ResultFile f = pcb::results::readResultFile(c.path, ResultProfile{});
        EXPECT_EQ(f.refused, c.refusal);
        EXPECT_TRUE(f.refusalText().english().startsWith(QString::fromUtf8(c.text)))
            << f.refusalText().english().toStdString();
    }
}

}  // namespace
