// The results window over a scripted LIMS: what the technician must see is read from the
// grabbed pixels (the flags' signs, the control line's sign, the trend picture's points), and
// the window's moves from the statements the LIMS received.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "app/station_app.h"
#include "common/app_state.h"
#include "common/language.h"
#include "common/station_log.h"
#include "dialogs/ui/form_alertyesno.h"
#include "results/tray_review.h"
#include "results/ui/form_result_files.h"
#include "results/ui/form_results.h"
#include "results/ui/form_vial_detail.h"
#include "results/ui/results_look.h"
#include "results/ui/results_table.h"
#include "results/ui/trend_picture.h"
#include "station/employee.h"
#include "station/ui/form_test_panel.h"
#include "support/application.h"
#include "support/fake_lims.h"
#include "support/fit_check.h"
#include "support/ui_driver.h"

using pcb::Value;
using pcb::review::Flag;
using pcb::review::State;
using testsupport::FakeAnswer;
namespace look = pcb::ui::results_look;

namespace {

// One vial's three repeats at 10 mL; the >=5 um count of each repeat given apart.
QString vialLines(const char* id, int position, std::array<double, 3> c,
                  std::array<double, 3> five) {
    QString out;
    for (int r = 0; r < 3; ++r)
        out += QStringLiteral("%1,%2,%3,10,%4,%5,%6,9.1,1.1,0.2,0\n")
                   .arg(QString::fromLatin1(id))
                   .arg(position)
                   .arg(r + 1)
                   .arg(c[0])
                   .arg(five[static_cast<std::size_t>(r)])
                   .arg(c[2]);
    return out;
}

// How many pixels of the image inside r have colour c (or one within a few steps of it).
int pixelsOf(const QImage& img, const QRect& r, const QColor& c, int slack = 12) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= slack && std::abs(p.green() - c.green()) <= slack &&
                std::abs(p.blue() - c.blue()) <= slack)
                ++n;
        }
    return n;
}

QImage grabbed(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct ResultsWindow : ::testing::Test {
    ResultsWindow() { testsupport::application(); }

    QTemporaryDir dir;
    testsupport::FakeLims lims;
    testsupport::ModalScript modals;
    QString batch = QStringLiteral("PC002_20261214_001");

    void SetUp() override {
        pcb::AppState& app = lims.app;
        app.ActiveTestGroup = QStringLiteral("PrtCount");
        app.currentEmployee().Emp_Num = 417;
        app.currentEmployee().Full_name = Value(QStringLiteral("Dana Whitfield"));
        app.settings.results.folder = dir.path();
        lims.driver.onStatement(
            "instrument_batch_log",
            FakeAnswer::rows({"BATCH_ID", "BATCH"}, {{Value(41), Value(batch)}}));
        lims.driver.onStatement(
            "get_batch_samples",
            FakeAnswer::rows(testsupport::batchColumns(),
                             {testsupport::batchRow(41, 1, Value(QString()), Value(QString())),
                              testsupport::batchRow(41, 2, Value(QString()), Value(QString())),
                              testsupport::batchRow(41, 3, Value(QStringLiteral("PRCCTRL")),
                                                    Value(QStringLiteral("STANDARD"))),
                              testsupport::batchRow(41, 4, Value(QStringLiteral("00410021")),
                                                    Value(QStringLiteral("SAMPLE"))),
                              testsupport::batchRow(41, 5, Value(QStringLiteral("00410022")),
                                                    Value(QStringLiteral("SAMPLE"))),
                              testsupport::batchRow(41, 6, Value(QStringLiteral("00410023")),
                                                    Value(QStringLiteral("SAMPLE")))}));
        // Awaiting counts, and every save taken.
        lims.driver.onStatement(
            "Get_RackSample",
            FakeAnswer::rows({"RACK_DESC", "STATUS"},
                             {{Value(QStringLiteral("R01")), Value(QStringLiteral("PENDING"))}}));
        lims.driver.onStatement("import_PC002",
                                FakeAnswer::rows({"STATUS"}, {{Value(QStringLiteral("DONE"))}}));
        // 00410023's component was far cleaner before: a jump. The others have no history.
        lims.driver.onStatement(
            "get_PC_History @labCode = 'KESTRA', @labNumber = '00410023'",
            FakeAnswer::rows({"WORK_ORDER_NO", "DATE_COMPLETED", "PC2", "PC5", "PC15"},
                             {{Value(QStringLiteral("00400001")),
                               Value(QDateTime(QDate(2026, 9, 1), QTime(10, 0), Qt::UTC)),
                               Value(300.0), Value(70.0), Value(6.0)},
                              {Value(QStringLiteral("00400002")),
                               Value(QDateTime(QDate(2026, 10, 1), QTime(10, 0), Qt::UTC)),
                               Value(500.0), Value(120.0), Value(9.0)},
                              {Value(QStringLiteral("00400003")),
                               Value(QDateTime(QDate(2026, 11, 1), QTime(10, 0), Qt::UTC)),
                               Value(600.0), Value(150.0), Value(12.0)}}));
        lims.driver.onStatement("get_PC_History",
                                FakeAnswer::rows({"WORK_ORDER_NO", "DATE_COMPLETED", "PC2"}));
    }

    // The file: the control standard (within 17/15/12 unless told), 00410021 clean, 00410022
    // with repeats that disagree at >=5 um, 00410023 clean but above its history.
    QString writeFile(bool controlWithin = true) {
        QString text = QStringLiteral(
            "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,"
            ">=200um\n");
        text += controlWithin ? vialLines("PRCCTRL", 3, {1150, 0, 31}, {290, 291, 289})
                              : vialLines("PRCCTRL", 3, {5000, 0, 150}, {1200, 1201, 1199});
        text += vialLines("00410021", 4, {2410, 0, 55}, {610, 612, 608});
        text += vialLines("00410022", 5, {2410, 0, 55}, {300, 600, 310});
        text += vialLines("00410023", 6, {2410, 0, 55}, {610, 611, 609});
        const QString path = dir.filePath(batch + QStringLiteral(".csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    // Opens the results window on the file and runs `check` on it once its history is in.
    void openWindow(const QString& path, std::function<void(pcb::ui::Form_Results&)> check) {
        bool ran = false;
        modals.expect(QStringLiteral("Form_Results"), [&](QDialog& d) {
            auto& w = static_cast<pcb::ui::Form_Results&>(d);
            w.loadHistory();
            check(w);
            ran = true;
            if (w.isVisible()) w.accept();
        });
        pcb::ui::openResultFile(lims.app, path, nullptr);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    }
};

TEST_F(ResultsWindow, ControlLineFirstFlagsAsSignsAndWordsThenSendOnce) {
    const QString path = writeFile();
    openWindow(path, [&](pcb::ui::Form_Results& w) {
        pcb::ui::ResultsTable& t = *w.table;
        // The control line: open, its sign a tick in a green circle, the words beside it.
        EXPECT_TRUE(w.lbl_Gate->isOpen());
        EXPECT_EQ(w.lbl_Gate->text(), QStringLiteral("Control standard 17/15/12 is within its "
                                                     "certified code 17/15/12 \u00b11"));
        const QImage gate = grabbed(*w.lbl_Gate);
        EXPECT_GT(pixelsOf(gate, w.lbl_Gate->sign(), look::kGood), 200);
        EXPECT_EQ(pixelsOf(gate, w.lbl_Gate->sign(), look::kBad), 0);

        const QImage rows = grabbed(t);
        // Row 0 is the control standard, on its own colour.
        EXPECT_GT(pixelsOf(rows, t.rowRect(0).adjusted(0, 2, 0, -2), look::kControlRow, 2), 1000);
        // 00410021 (row 1): no flag, no sign. 00410022 (row 2): repeats disagree. 00410023
        // (row 3): a jump against history. Each flag a yellow triangle with its letter.
        EXPECT_EQ(pixelsOf(rows, t.cell(1, pcb::ui::ResultsTable::Flags), look::kFlag, 20), 0);
        EXPECT_GT(pixelsOf(rows, t.flagSign(2, 0), look::kFlag, 20), 150);
        EXPECT_GT(pixelsOf(rows, t.flagSign(2, 0), Qt::black, 40), 20);  // the letter
        EXPECT_GT(pixelsOf(rows, t.flagSign(3, 0), look::kFlag, 20), 150);
        EXPECT_FALSE(w.cmd_Send->isHidden());
        EXPECT_TRUE(w.cmd_Send->isEnabled());

        // Send: only 00410021 is accepted; the others wait for review.
        w.cmd_Send_Click();
        EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 1);
        EXPECT_TRUE(lims.driver.sent(QStringLiteral("import_PC002"))
                        .front()
                        .contains(QStringLiteral("@labnumber = '00410021'")));
        EXPECT_TRUE(lims.driver.sent(QStringLiteral("import_PC002"))
                        .front()
                        .contains(QStringLiteral("@empnum = 417")));
        const QImage after = grabbed(t);
        EXPECT_GT(pixelsOf(after, t.stateSign(1), look::kGood), 150);  // a tick: sent
        EXPECT_EQ(pixelsOf(after, t.stateSign(2), look::kGood), 0);
        EXPECT_TRUE(w.lbl_Progress->text().startsWith(QStringLiteral("Sent 1 of 1")))
            << w.lbl_Progress->text().toStdString();

        // Accept 00410022 in its detail, then a second Send sends that one only.
        modals.expect(QStringLiteral("Form_VialDetail"), [](QDialog& d) {
            auto& v = static_cast<pcb::ui::Form_VialDetail&>(d);
            EXPECT_TRUE(v.cmd_Accept->isEnabled());
            QTest::mouseClick(v.cmd_Accept, Qt::LeftButton);
            EXPECT_FALSE(v.cmd_Accept->isEnabled());
            v.accept();
        });
        QTest::mouseClick(&t, Qt::LeftButton, {}, t.rowRect(2).center());
        w.cmd_Send_Click();
        w.cmd_Send_Click();
        EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 2);
    });
    EXPECT_EQ(lims.alerts.size(), 1) << lims.alerts.join(QLatin1Char('|')).toStdString();
    // After the window closes (and after a restart) the ledger keeps them sent.
    EXPECT_EQ(pcb::SendLedger(path).settledCount(), 2);
    const auto listed = pcb::listResultFiles(lims.app.settings.results);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].vials, 3);
    EXPECT_EQ(listed[0].settled, 2);
}

TEST_F(ResultsWindow, AControlOutsideItsCodeShutsTheGateRetestStillWorks) {
    lims.driver.onStatement("labtrack_inserttest",
                            FakeAnswer::rows({"STATUS"}, {{Value(QStringLiteral("READY"))}}));
    openWindow(writeFile(false), [&](pcb::ui::Form_Results& w) {
        EXPECT_FALSE(w.lbl_Gate->isOpen());
        EXPECT_TRUE(w.lbl_Gate->text().startsWith(
            QStringLiteral("No sample can be sent: the control standard 19/17/14 is outside")))
            << w.lbl_Gate->text().toStdString();
        const QImage gate = grabbed(*w.lbl_Gate);
        EXPECT_GT(pixelsOf(gate, w.lbl_Gate->sign(), look::kBad), 200);
        EXPECT_EQ(pixelsOf(gate, w.lbl_Gate->sign(), look::kGood), 0);
        EXPECT_FALSE(w.cmd_Send->isEnabled());
        w.cmd_Send_Click();
        EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 0);

        modals.expect(QStringLiteral("Form_VialDetail"), [this](QDialog& d) {
            auto& v = static_cast<pcb::ui::Form_VialDetail&>(d);
            ASSERT_TRUE(v.cmd_Retest->isEnabled());
            modals.expect(QStringLiteral("Form_AlertYesNo"), [](QDialog& q) {
                QTest::mouseClick(static_cast<pcb::ui::Form_AlertYesNo&>(q).lbl_Yes,
                                  Qt::LeftButton);
            });
            QTest::mouseClick(v.cmd_Retest, Qt::LeftButton);
            EXPECT_EQ(v.lbl_State->text(), QStringLiteral("State: Retest ordered"));
            v.accept();
        });
        QTest::mouseClick(w.table, Qt::LeftButton, {}, w.table->rowRect(1).center());
    });
    EXPECT_EQ(lims.driver.sent(QStringLiteral("labtrack_inserttest")).size(), 1);
    EXPECT_EQ(lims.alerts.size(), 1);  // the gate's line, for the touch on Send
}

TEST_F(ResultsWindow, TheTrendPictureDrawsEveryEarlierResultAndRingsThisOne) {
    openWindow(writeFile(), [&](pcb::ui::Form_Results& w) {
        modals.expect(QStringLiteral("Form_VialDetail"), [](QDialog& d) {
            auto& v = static_cast<pcb::ui::Form_VialDetail&>(d);
            EXPECT_TRUE(v.lbl_Flags->text().contains(QStringLiteral("Jump against history")));
            const QImage pic = grabbed(*v.pic_Trend);
            const auto& colours = pcb::ui::TrendPicture::sizeColours();
            for (int k = 0; k < 3; ++k)
                for (int s = 0; s < 3; ++s) {
                    const QPoint c = v.pic_Trend->pointAt(k, s).toPoint();
                    EXPECT_GT(pixelsOf(pic, QRect(c - QPoint(3, 3), QSize(7, 7)),
                                       colours[static_cast<std::size_t>(s)], 20),
                              20)
                        << "point " << k << " size " << s;
                }
            // This vial at the right, above the others (18 at >=2 um), ringed in amber.
            const QPointF self = v.pic_Trend->pointAt(-1, 0);
            EXPECT_GT(self.x(), v.pic_Trend->pointAt(2, 0).x());
            EXPECT_LT(self.y(), v.pic_Trend->pointAt(2, 0).y());
            const int ring = pcb::ui::TrendPicture::kPointRadius + 8;
            EXPECT_GT(
                pixelsOf(pic,
                         QRect(QPoint(int(self.x()) + ring - 2, int(self.y()) - 2), QSize(5, 5)),
                         look::kAmber, 30),
                3);
            v.accept();
        });
        QTest::mouseClick(w.table, Qt::LeftButton, {}, w.table->rowRect(3).center());
    });
}

TEST_F(ResultsWindow, WithTheDebugBoxTickedNothingIsSentAndTheWindowSaysSo) {
    lims.app.DebugMode = true;
    openWindow(writeFile(), [&](pcb::ui::Form_Results& w) {
        EXPECT_FALSE(w.lbl_Debug->isHidden());
        EXPECT_FALSE(w.cmd_Send->isEnabled());
        w.cmd_Send_Click();
    });
    EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 0);
    ASSERT_EQ(lims.alerts.size(), 1);
    EXPECT_EQ(lims.alerts[0],
              QStringLiteral("Debug is ticked on the test panel: nothing was sent."));
}

// In another language the results window's alerts are shown translated while the station log
// keeps them, and the line of each action sent to the LIMS, in English.
TEST_F(ResultsWindow, AlertsAreShownTranslatedAndLoggedInEnglish) {
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("station.log"));
    ASSERT_TRUE(pcb::stationlog::installFile(logPath));
    ASSERT_TRUE(pcb::i18n::useLanguage(pcb::i18n::kPseudo));
    struct Back {
        ~Back() {
            pcb::stationlog::uninstall();
            pcb::i18n::useLanguage(pcb::i18n::kEnglish);
        }
    } back;
    // As the station does: the alert shown, its logged text to the station log.
    QStringList shown;
    lims.app.ui.showAlert = [&shown](const QString& t) {
        shown.append(t);
        pcb::stationlog::alertShown(t);
    };
    lims.app.ui.showTranslatedAlert = [&shown](const QString& s, const QString& logged) {
        shown.append(s);
        pcb::stationlog::alertShown(logged);
    };
    // A retest the LIMS answers with no row: our words for that inside the LIMS's refusal.
    lims.driver.onStatement("labtrack_inserttest", FakeAnswer::rows({"STATUS"}));
    const auto retestRow = [this](pcb::ui::Form_Results& w) {
        modals.expect(QStringLiteral("Form_VialDetail"), [this](QDialog& d) {
            auto& v = static_cast<pcb::ui::Form_VialDetail&>(d);
            modals.expect(QStringLiteral("Form_AlertYesNo"), [](QDialog& q) {
                QTest::mouseClick(static_cast<pcb::ui::Form_AlertYesNo&>(q).lbl_Yes,
                                  Qt::LeftButton);
            });
            QTest::mouseClick(v.cmd_Retest, Qt::LeftButton);
            v.accept();
        });
        QTest::mouseClick(w.table, Qt::LeftButton, {}, w.table->rowRect(1).center());
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        QString english;  // the logged alert
    };
    const std::vector<Case> cases = {
        {"no results folder",
         [this]() {
             lims.app.settings.results.folder.clear();
             pcb::ui::openResults(lims.app, nullptr);
             lims.app.settings.results.folder = dir.path();
         },
         QStringLiteral("No results folder is set: the [results] folder key of the station "
                        "settings file names the folder the counter writes to.")},
        {"file refused",
         [this]() {
             QFile bad(dir.filePath(QStringLiteral("bad.csv")));
             ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
             bad.write("\x01");
             bad.close();
             pcb::ui::openResultFile(lims.app, bad.fileName(), nullptr);
             bad.remove();
         },
         QStringLiteral("The result file bad.csv is refused: it is not a text file: it holds a "
                        "byte 0x01 at offset 0, which no result file has.")},
        {"debug ticked",
         [this]() {
             lims.app.DebugMode = true;
             openWindow(writeFile(), [](pcb::ui::Form_Results& w) { w.cmd_Send_Click(); });
             lims.app.DebugMode = false;
         },
         QStringLiteral("Debug is ticked on the test panel: nothing was sent.")},
        {"gate shut",
         [this]() {
             openWindow(writeFile(false), [](pcb::ui::Form_Results& w) { w.cmd_Send_Click(); });
         },
         QStringLiteral("No sample can be sent: the control standard 19/17/14 is outside its "
                        "certified code 17/15/12 \u00b11")},
        {"retest refused", [&]() { openWindow(writeFile(false), retestRow); },
         QStringLiteral("The LIMS did not order a retest of 00410021: no answer row")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        c.act();
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_NE(shown[0], c.english) << "not translated";
        QFile file(logPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(log.contains(c.english)) << log.toStdString();
        EXPECT_FALSE(log.contains(shown[0])) << log.toStdString();
    }
    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll())
                    .contains(QStringLiteral(
                        "result of sample 00410021: retest ordered, LIMS answered no row")));
}

// The way in: the test panel's Results control, enabled once a technician is logged in, lists
// the files that still hold vials to send and opens the chosen one.
TEST_F(ResultsWindow, TheResultsControlListsTheFilesAndOpensTheChosenOne) {
    pcb::ui::Windows windows{lims.app};
    pcb::wireWindows(windows);
    lims.app.currentEmployee().Emp_Num = -1;
    pcb::ui::Form_Test panel(lims.app, windows);
    EXPECT_FALSE(panel.img_Results->isEnabled());
    lims.app.currentEmployee().Emp_Num = 417;
    panel.Refresh_Results_Button();
    ASSERT_TRUE(panel.img_Results->isEnabled());
    EXPECT_EQ(panel.img_Results->accessibleName(), QStringLiteral("Results of the counter"));
    EXPECT_GE(panel.img_Results->width(), 200);  // touch size, as the batch button
    EXPECT_GE(panel.img_Results->height(), 56);

    writeFile();
    bool opened = false;
    modals.expect(QStringLiteral("Form_ResultFiles"), [](QDialog& d) {
        auto& list = static_cast<pcb::ui::Form_ResultFiles&>(d);
        ASSERT_EQ(list.cmd_File.size(), 1u);
        EXPECT_TRUE(list.cmd_File[0]->text().startsWith(QStringLiteral("PC002_20261214_001   ")));
        EXPECT_TRUE(list.cmd_File[0]->text().endsWith(QStringLiteral("3 vials \u00b7 0 sent")))
            << list.cmd_File[0]->text().toStdString();
        EXPECT_GE(list.cmd_File[0]->height(), 80);
        QTest::mouseClick(list.cmd_File[0], Qt::LeftButton);
    });
    modals.expect(QStringLiteral("Form_Results"), [&](QDialog& d) {
        opened = true;
        d.accept();
    });
    QTest::mouseClick(panel.img_Results, Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(modals.failures().empty());

    // No folder set: the station says so and opens nothing.
    lims.app.settings.results.folder.clear();
    QTest::mouseClick(panel.img_Results, Qt::LeftButton);
    ASSERT_EQ(lims.alerts.size(), 1);
    EXPECT_TRUE(lims.alerts[0].startsWith(QStringLiteral("No results folder is set")));
}

}  // namespace

// In a language 40 % longer (the pseudo language, every text in markers) every text of the
// results windows stays inside its control: the list of files (one refused), the results window
// with a row in every state and every flag, a vial's detail with its history and the test
// actions shown, and every alert these windows raise. The painted parts (table, header, control
// line, counts, trend) are checked by the room each text needed against the room it had.
TEST_F(ResultsWindow, EveryTextFitsInALongerLanguage) {
    ASSERT_TRUE(pcb::i18n::useLanguage(pcb::i18n::kPseudo));
    struct Back {
        ~Back() {
            look::notePaintedTexts(nullptr);
            pcb::i18n::useLanguage(pcb::i18n::kEnglish);
        }
    } back;
    std::vector<look::PaintedText> painted;
    look::notePaintedTexts(&painted);
    const auto paintedCuts = [&painted]() {
        std::vector<std::string> cut;
        if (painted.empty()) cut.push_back("nothing painted");
        for (const look::PaintedText& t : painted)
            if (!t.fits())
                cut.push_back(t.text.toStdString() + " needs " + std::to_string(t.needed.width()) +
                              "x" + std::to_string(t.needed.height()) + " in " +
                              std::to_string(t.room.width()) + "x" +
                              std::to_string(t.room.height()));
        painted.clear();
        return cut;
    };
    using Cuts = std::vector<std::string>;

    // The batch: the control standard, ten samples, a place the file has no vial for; the file
    // adds a vial the batch does not hold, and lines that cannot be read.
    QString text = QStringLiteral(
        "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,"
        ">=200um\n");
    text += vialLines("PRCCTRL", 3, {1150, 0, 31}, {290, 291, 289});
    std::vector<pcb::results::BatchPlace> places{
        {3, QStringLiteral("PRCCTRL"), QStringLiteral("STANDARD")}};
    for (int p = 4; p <= 13; ++p) {
        const QByteArray id = QStringLiteral("004100%1").arg(p + 18).toLatin1();
        if (p != 13)
            text += p == 5 ? vialLines(id.constData(), p, {2410, 0, 55}, {300, 600, 310})
                           : vialLines(id.constData(), p, {2410, 0, 55}, {610, 611, 609});
        places.push_back({p, QString::fromLatin1(id), QStringLiteral("SAMPLE")});
    }
    text += QStringLiteral("00410027,9,4,10,abc,1,1,1,1,1,0\n");
    text += vialLines("00419999", 14, {2410, 0, 55}, {610, 611, 609});
    const QString path = dir.filePath(batch + QStringLiteral(".csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QFile refused(dir.filePath(QStringLiteral("PC002_20261214_002.csv")));
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    refused.write(QByteArray("no header\0here", 14));
    refused.close();

    // The list of files.
    {
        pcb::ui::Form_ResultFiles list(lims.app, pcb::listResultFiles(lims.app.settings.results));
        ASSERT_EQ(list.cmd_File.size(), 2u);
        list.show();
        EXPECT_TRUE(testsupport::fit::fits(list));
        pcb::ui::Form_ResultFiles none(lims.app, {});
        none.show();
        EXPECT_TRUE(testsupport::fit::fits(none));
    }

    const pcb::results::ResultFile file =
        pcb::results::readResultFile(path, lims.app.settings.results);
    pcb::TrayReview tray(lims.app, file, QStringLiteral("41"), places);
    pcb::review::Review& rv = tray.review();
    const auto row = [&rv](int position) {
        for (int i = 0; i < rv.size(); ++i)
            if (rv.row(i).position == position) return i;
        return -1;
    };
    // 00410023 (5) to review with every flag a sample to review can carry, 00410024 (6) to
    // send, 00410022 (4) on its way, the others as the LIMS answered them.
    for (const Flag f : {Flag::LowCount, Flag::HistoryJump}) rv.addFlag(row(5), f);
    rv.restore(row(7), State::Sent, QStringLiteral("DONE"));
    rv.restore(row(8), State::Refused, QStringLiteral("NOT AWAITED BY THE LABORATORY"));
    rv.restore(row(9), State::Retest, QStringLiteral("READY"));
    rv.restore(row(10), State::Unconfirmed, {});
    rv.restore(row(11), State::NotAwaited, {});
    rv.restore(row(13), State::Removed, QStringLiteral("DONE"));
    ASSERT_TRUE(rv.beginSend(row(4)));
    // The place without a result carries every flag at once: the widest flags cell.
    for (const Flag f : pcb::review::kAllFlags) rv.addFlag(row(13), f);

    lims.app.DebugMode = true;  // its line shows too
    {
        pcb::ui::Form_Results w(lims.app, tray);
        w.show();
        w.loadHistory();
        w.grab();
        w.table->grab();
        EXPECT_TRUE(w.cmd_Send->text().startsWith(QLatin1Char('[')))
            << "not in the pseudo language";
        EXPECT_TRUE(testsupport::fit::fits(w));
        EXPECT_EQ(paintedCuts(), Cuts{});
        for (const State s : {State::ToReview, State::ToSend, State::Sending, State::Sent,
                              State::Refused, State::Unconfirmed, State::NotAwaited, State::Retest,
                              State::Removed, State::NotSendable})
            EXPECT_GT(rv.count(s), 0) << "no row in state " << int(s);

        // The vial with the history, its test actions shown.
        pcb::ui::Form_VialDetail v(lims.app, tray, row(5));
        v.show();
        v.cmd_Remove_Click();
        v.grab();
        EXPECT_FALSE(tray.history(row(5)).empty());
        EXPECT_TRUE(testsupport::fit::fits(v));
        EXPECT_EQ(paintedCuts(), Cuts{});
        // The vial with a bad line (a discarded repeat's words, too).
        pcb::ui::Form_VialDetail bad(lims.app, tray, row(9));
        bad.show();
        bad.grab();
        EXPECT_TRUE(testsupport::fit::fits(bad));
        EXPECT_EQ(paintedCuts(), Cuts{});
    }

    // Every alert of these windows, with data of the usual length where it has some.
    const QString id = QStringLiteral("00410023");
    for (const QString& alert :
         {pcb::resultsFolderProblem({}).shown(),
          pcb::results::readResultFile(refused.fileName(), lims.app.settings.results)
              .refusalText()
              .shown(),
          tray.gate().line.shown(),
          pcb::ui::Form_Results::tr("The LIMS did not answer for %1. Sending stopped there; the "
                                    "vial is asked about before it is sent again.")
              .arg(id),
          pcb::ui::Form_Results::tr("%1 vial(s) jumped against their component's history and "
                                    "wait for review: they were not sent.")
              .arg(3),
          pcb::ui::Form_VialDetail::tr("Order a retest of %1? The LIMS gets a new particle-count "
                                       "test for it; this result is not sent.")
              .arg(id),
          pcb::ui::Form_VialDetail::tr("The LIMS did not answer: whether a retest of %1 was "
                                       "ordered is not known. Look at its rack before ordering "
                                       "again.")
              .arg(id)})
        EXPECT_TRUE(testsupport::fit::alertFits(alert)) << alert.toStdString();
}
