// The tray map page as a reader of the PDF finds it: every sample id inside the place of its
// number, with its viscosity class and dilution, the control standard marked, the reserved
// positions without a sample; and the map saved beside the run file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "batches/batch.h"
#include "batches/tray_map.h"
#include "common/language.h"
#include "support/fake_lims.h"
#include "support/pdf_words.h"

using pcb::TrayMap;
using pcb::Value;
using traymaptest::pdfWords;
using traymaptest::wordsIn;

namespace {

QString S(const char* s) {
    return QString::fromLatin1(s);
}

void gui() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_tray_map";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives for the whole run
    (void)app;
}

pcb::Samples record(int position, const QString& id, const QString& type, const QString& line) {
    pcb::Samples s;
    s.Position = static_cast<std::int16_t>(position);
    s.Sample_ID = Value(id);
    s.Sample_Type = type;
    s.Extra_1 = line;
    return s;
}

const char* const kPairs[] = {"1,1", "2,1", "2,2", "2,3"};
const char* const kClasses[] = {"LOW", "MEDIUM", "HIGH", "VERY HIGH"};
const char* const kVolumes[] = {"15", "30", "10", "5", "3"};

// A full tray: the standard at 3, a sample at every other place, each with its own class and
// volume; samples at the reserved positions 1 and 2, which the counter never runs; one id far
// longer than a lab number.
std::vector<pcb::Samples> fullTray() {
    std::vector<pcb::Samples> r;
    r.push_back(record(1, S("00999001"), S("SAMPLE"), S("1,00999001,1,1,15")));
    r.push_back(record(2, S("00999002"), S("SAMPLE"), S("2,00999002,1,1,15")));
    r.push_back(record(3, S("PRCCTRL"), S("STANDARD"), S("3,PRCCTRL,1,1,15")));
    for (int p = 4; p <= 104; ++p) {
        const QString id = p == 50 ? S("0041005000410050")
                                   : QStringLiteral("004100%1").arg(p, 2, 10, QLatin1Char('0'));
        const QString line = QStringLiteral("%1,%2,%3,%4")
                                 .arg(p)
                                 .arg(id)
                                 .arg(QLatin1String(kPairs[p % 4]))
                                 .arg(QLatin1String(kVolumes[p % 5]));
        r.push_back(record(p, id, S("SAMPLE"), line));
    }
    return r;
}

}  // namespace

TEST(TrayMapPage, EverySampleIdStandsInThePlaceOfItsNumberWithItsClassAndDilution) {
    gui();
    const std::vector<pcb::Samples> records = fullTray();
    TrayMap map = TrayMap::fromRecords(records);
    map.batchName = S("PC002_20261213_001");
    map.batchId = S("2");
    map.made = QDateTime(QDate(2026, 12, 13), QTime(14, 5));
    map.technician = S("Dana Whitfield (417)");
    const auto words = pdfWords(pcb::traymap::pdf(map));
    ASSERT_FALSE(words.empty());

    for (int p = 3; p <= 104; ++p) {
        SCOPED_TRACE(p);
        const QString id = records[static_cast<std::size_t>(p - 1)].Sample_ID.toText();
        const QStringList cell = wordsIn(words, pcb::traymap::cellRect(p));
        EXPECT_TRUE(cell.contains(QString::number(p))) << cell.join(S("|")).toStdString();
        EXPECT_TRUE(cell.contains(id)) << cell.join(S("|")).toStdString();
        const QString classText = QLatin1String(kClasses[p % 4]);
        const QString volume = QLatin1String(kVolumes[p % 5]);
        const QString dilution =
            p == 3 || volume == S("15") ? S("STANDARD") : S("NON-STD ") + volume + S(" mls");
        const QString joined = cell.join(QLatin1Char(' '));
        EXPECT_TRUE(joined.contains(p == 3 ? S("LOW") : classText)) << joined.toStdString();
        EXPECT_TRUE(joined.contains(dilution)) << joined.toStdString();
        // The control standard, and only it, is marked.
        EXPECT_EQ(cell.contains(S("CONTROL")), p == 3) << joined.toStdString();
        // No id stands anywhere else.
        int seen = 0;
        for (const auto& w : words) seen += w.text == id ? 1 : 0;
        EXPECT_EQ(seen, 1);
    }
    // Positions 1 and 2 carry their number and no sample: the run file never has them.
    for (int p = 1; p <= 2; ++p) {
        const QStringList cell = wordsIn(words, pcb::traymap::cellRect(p));
        EXPECT_TRUE(cell.contains(QString::number(p)));
        EXPECT_FALSE(cell.join(S(" ")).contains(S("00999"))) << cell.join(S("|")).toStdString();
    }
    const QString page = traymaptest::pageText(words);
    for (const char* header : {"PC002_20261213_001", "2026-12-13 14:05", "Dana Whitfield (417)",
                               "Batch id 2", "101 samples, 1 control standard"})
        EXPECT_TRUE(page.contains(QLatin1String(header))) << header;
}

// Every text of the page stays in its box, in English and in a language 40 % longer (the
// pseudo language, whose texts stand in [ ]): a text is drawn smaller where it must, never past
// its box; the page is in the station's language.
TEST(TrayMapPage, EveryTextStaysInItsBoxInALongerLanguage) {
    gui();
    for (const char16_t* language : {pcb::i18n::kEnglish, pcb::i18n::kPseudo}) {
        SCOPED_TRACE(QString::fromUtf16(language).toStdString());
        ASSERT_TRUE(pcb::i18n::useLanguage(language));
        std::vector<pcb::Samples> records = fullTray();
        records[5].Extra_1.clear();  // "no sample line"
        TrayMap map = TrayMap::fromRecords(records);
        map.batchName = S("PC002_20261213_001_NIGHT_SHIFT");
        map.batchId = S("2147483647");
        map.made = QDateTime(QDate(2026, 12, 13), QTime(14, 5));
        map.technician = S("Dana Whitfield-Montgomery (417)");
        QStringList overflowing;
        {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                             QMarginsF(0, 0, 0, 0)));
            writer.setResolution(1200);
            QPainter painter(&writer);
            pcb::traymap::paint(painter, map, &overflowing);
        }
        EXPECT_TRUE(overflowing.isEmpty()) << overflowing.join(S("\n")).toStdString();
        const QString page = traymaptest::pageText(pdfWords(pcb::traymap::pdf(map)));
        EXPECT_EQ(page.contains(QLatin1Char('[')),
                  QStringView(language) == QStringView(pcb::i18n::kPseudo))
            << page.left(200).toStdString();
    }
    pcb::i18n::useLanguage(pcb::i18n::kEnglish);
}

TEST(TrayMapPage, APlacedItemWithoutItsOwnSampleLineSaysSo) {
    gui();
    struct Case {
        const char* id;
        const char* type;
        const char* line;
        bool shown;        // the place shows the id
        bool lineMissing;  // ... marked "no sample line"
    };
    const Case cases[] = {
        {"00410004", "SAMPLE", "4,00410004,2,2,10", true, false},
        {"00410005", "SAMPLE", "", true, true},                     // no dilution details yet
        {"00410006", "SAMPLE", "7,00410006,2,2,10", true, true},    // another place's line
        {"00410007", "SAMPLE", "7,00410099,2,2,10", true, true},    // another sample's line
        {"00410008", "SAMPLE", "8,00410008,9,9,10", true, true},    // not a sample line
        {"00410009", "", "9,00410009,1,1,15", false, false},        // no sample type: empty
        {"", "SAMPLE", "", false, false},                           // no id: empty
        {"PRCCTRL", "standard", "11,PRCCTRL,1,1,15", true, false},  // type in any case
    };
    std::vector<pcb::Samples> records{record(1, S(""), S(""), S("")),
                                      record(2, S(""), S(""), S("")),
                                      record(3, S(""), S(""), S(""))};
    for (int k = 0; k < 8; ++k)
        records.push_back(record(4 + k, QLatin1String(cases[k].id), QLatin1String(cases[k].type),
                                 QLatin1String(cases[k].line)));
    const TrayMap map = TrayMap::fromRecords(records);
    const auto words = pdfWords(pcb::traymap::pdf(map));
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(cases[k].id);
        const int p = 4 + k;
        const TrayMap::Place& place = map.places[static_cast<std::size_t>(p - 1)];
        EXPECT_EQ(place.lineMissing, cases[k].lineMissing);
        const QString cell = wordsIn(words, pcb::traymap::cellRect(p)).join(QLatin1Char(' '));
        EXPECT_EQ(cell.contains(QLatin1String(cases[k].id)) && *cases[k].id, cases[k].shown)
            << cell.toStdString();
        EXPECT_EQ(cell.contains(S("no sample line")), cases[k].lineMissing) << cell.toStdString();
    }
    EXPECT_EQ(map.places[10].standard(), true);
    EXPECT_EQ(map.sampleCount(), 5);
    EXPECT_EQ(map.standardCount(), 1);
    // Without a technician the page leaves a line to write the name on.
    EXPECT_TRUE(traymaptest::pageText(words).contains(S("Technician: ____")));
}

// "Tray map" in the batch window: beside the run file, same base name, written like it.
TEST(TrayMapSave, GoesBesideTheRunFileAndReplacesALinkAtTheName) {
    gui();
    QTemporaryDir dir, outside;
    const QString folder = dir.path() + QLatin1Char('/');
    testsupport::FakeLims st;
    st.driver.onStatement(S("select batchfile_location"),
                          testsupport::FakeAnswer::rows({S("BATCHFILE_LOCATION")},
                                                        {{Value(S(" ") + folder + S(" "))}}));
    st.app.ActiveInstrumentId = S("PC002");
    st.app.ActiveTestGroup = S("PrtCount");
    st.app.ActiveBatchName = Value(S(" PC002_20261213_001 "));
    const QString victim = outside.filePath(S("victim"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me\n");
    v.close();
    ASSERT_TRUE(QFile::link(victim, folder + S("PC002_20261213_001.pdf")));

    const QByteArray pdf = pcb::traymap::pdf(TrayMap::fromRecords(fullTray()));
    QString exportFolder;
    const pcb::TrayMapSaved saved = pcb::saveTrayMapBesideRunFile(st.app, exportFolder, pdf);
    EXPECT_EQ(saved.kind, pcb::TrayMapSaved::Kind::Written) << saved.error.english().toStdString();
    EXPECT_EQ(saved.path, folder + S("PC002_20261213_001.pdf"));
    EXPECT_EQ(exportFolder, folder);  // kept for Save to File, as the run file keeps it
    EXPECT_FALSE(QFileInfo(saved.path).isSymLink());
    QFile f(saved.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), pdf);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{S("PC002_20261213_001.pdf")});  // no temporary file left

    // A folder the LIMS names that is not there, and a name that cannot name a file.
    st.driver.clearRules();
    st.driver.onStatement(S("select batchfile_location"),
                          testsupport::FakeAnswer::rows({S("BATCHFILE_LOCATION")},
                                                        {{Value(dir.path() + S("/gone/"))}}));
    EXPECT_EQ(pcb::saveTrayMapBesideRunFile(st.app, exportFolder, pdf).kind,
              pcb::TrayMapSaved::Kind::FolderMissing);
    st.driver.clearRules();
    st.driver.onStatement(
        S("select batchfile_location"),
        testsupport::FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(folder)}}));
    st.app.ActiveBatchName = Value(S("../PC002"));
    const auto bad = pcb::saveTrayMapBesideRunFile(st.app, exportFolder, pdf);
    EXPECT_EQ(bad.kind, pcb::TrayMapSaved::Kind::BadName);
    EXPECT_TRUE(bad.error.english().contains(S("../PC002")));
}
