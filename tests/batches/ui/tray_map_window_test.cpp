// "Tray map" in the batch window against a scripted LIMS: the PDF beside the run file with
// the batch's places, the technician told where it is, and the print choice only where the
// print service offers a printer. The print service is a real cupsd (tests/support/
// cups_service.h) with a virtual PDF printer; without one the service named is a socket
// that is not there.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>

#include "batches/tray_map.h"
#include "batches/ui/form_batch_pc.h"
#include "common/printing.h"
#include "common/ui/modal.h"
#include "dialogs/ui/form_print.h"
#include "support/batch_station.h"
#include "support/cups_service.h"
#include "support/pdf_words.h"

using batchtest::BatchStation;
using batchtest::FakeAnswer;
using batchtest::S;
using batchtest::T;
using pcb::Value;
using pcb::ui::Form_Batch_PC;
using testsupport::CupsService;
using testsupport::ModalScript;

namespace {

struct TrayMapWindow : ::testing::Test {
    QTemporaryDir dir;
    QString folder;
    BatchStation st{S("EDIT")};
    void SetUp() override {
        folder = dir.path() + QLatin1Char('/');
        st.driver.onStatement(S("select batchfile_location"),
                              FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(folder)}}));
        st.batchRows(
            {batchtest::batchRow(41, 3, T("PRCCTRL"), T("STANDARD"), T("3,PRCCTRL,1,1,15")),
             batchtest::batchRow(41, 4, T("0012345"), T("SAMPLE"), T("4,0012345,2,2,10")),
             batchtest::batchRow(41, 17, T("0012346"), T("SAMPLE"), T(""))});
    }
    // No print service unless a test starts one.
    const bool hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    const QByteArray oldServer = qgetenv("CUPS_SERVER");
    void setNoPrintService() {
        qputenv("CUPS_SERVER", QFile::encodeName(dir.filePath(S("no-print-service.sock"))));
    }
    void TearDown() override {
        if (hadServer)
            qputenv("CUPS_SERVER", oldServer);
        else
            qunsetenv("CUPS_SERVER");
    }

    // Opens the window, touches "Tray map", answers the dialogs it opens with `then`, closes
    // the window.
    void touchTrayMap(ModalScript& script, const std::function<void(ModalScript&)>& then = {}) {
        Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
        script.expect(S("Form_Batch_PC"), [&](QDialog&) {
            EXPECT_TRUE(w.cmd_TrayMap->isVisible());
            batchtest::touch(w.cmd_TrayMap);
            w.accept();
        });
        if (then) then(script);
        pcb::ui::showModal(w);
    }
};

#define SKIP_WITHOUT(cups) \
    if (!(cups).skipReason().isEmpty()) GTEST_SKIP() << (cups).skipReason().toStdString()

// The print choice's step: checks what it offers, then runs `then` on it.
ModalScript::Action choosePrinter(const std::function<void(pcb::ui::Form_Print&)>& then) {
    return [then](QDialog& d) {
        auto& choice = static_cast<pcb::ui::Form_Print&>(d);
        EXPECT_EQ(choice.lbl_Title->text(), S("Print the tray map"));
        EXPECT_EQ(choice.Printer, S("PDF"));
        then(choice);
    };
}

}  // namespace

TEST_F(TrayMapWindow, SavesThePdfBesideTheRunFileAndSaysWhere) {
    setNoPrintService();
    ModalScript script;
    touchTrayMap(script);
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(script.allConsumed());
    ASSERT_EQ(st.alerts.size(), 1u);
    const QString told = st.alerts[0];
    const QString pdf = folder + S("PC002-41.pdf");
    EXPECT_TRUE(told.startsWith(S("The tray map is saved beside the run file:\r\n\r\n") + pdf))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(
        S("The print service of this computer does not answer: print the file from another one.")))
        << told.toStdString();

    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto words = traymaptest::pdfWords(f.readAll());
    const struct {
        int position;
        const char* id;
        const char* detail;
    } placed[] = {{3, "PRCCTRL", "CONTROL"},
                  {4, "0012345", "NON-STD 10 mls"},
                  {17, "0012346", "no sample line"}};
    for (const auto& p : placed) {
        const QString cell =
            traymaptest::wordsIn(words, pcb::traymap::cellRect(p.position)).join(QLatin1Char(' '));
        EXPECT_TRUE(cell.contains(QLatin1String(p.id))) << cell.toStdString();
        EXPECT_TRUE(cell.contains(QLatin1String(p.detail))) << cell.toStdString();
    }
    EXPECT_TRUE(traymaptest::pageText(words).contains(S("Tray map PC002-41")));
}

TEST_F(TrayMapWindow, AFolderThatIsNotThereIsAnAlertAndNothingIsWritten) {
    setNoPrintService();
    st.driver.forget(S("select batchfile_location"));
    st.driver.onStatement(
        S("select batchfile_location"),
        FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(dir.path() + S("/gone/"))}}));
    ModalScript script;
    touchTrayMap(script);
    ASSERT_EQ(st.alerts.size(), 1u);
    EXPECT_TRUE(st.alerts[0].startsWith(
        S("The tray map could not be saved: the run file's folder does not exist.")))
        << st.alerts[0].toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Printed on the virtual PDF printer, two copies: the technician is told the job's number, and
// the page lands as a PDF in the printer's folder with the batch's map on it. Cancel prints nothing
// and says nothing of a printer.
TEST_F(TrayMapWindow, PrintedTheMapLandsAsAPdfAndTheJobIsNamed) {
    CupsService cups;
    SKIP_WITHOUT(cups);
    ModalScript script;
    touchTrayMap(script, [&](ModalScript& s) {
        s.expect(S("Form_Print"), choosePrinter([](pcb::ui::Form_Print& choice) {
                     ASSERT_EQ(choice.cmd_Printer.size(), 1u);
                     EXPECT_EQ(choice.cmd_Printer[0]->detail(), S("default"));
                     QTest::mouseClick(choice.cmd_More, Qt::LeftButton);
                     QTest::mouseClick(choice.cmd_Print, Qt::LeftButton);
                 }));
    });
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
    ASSERT_EQ(st.alerts.size(), 1u);
    const QString told = st.alerts[0];
    EXPECT_TRUE(told.startsWith(S("The tray map is saved beside the run file:")))
        << told.toStdString();
    const auto job =
        QRegularExpression(S("It went to the printer PDF as job (\\d+)\\.$")).match(told);
    ASSERT_TRUE(job.hasMatch()) << told.toStdString();
    ASSERT_TRUE(cups.completed(job.captured(1).toInt(), 30000));
    // The service's page log: the job under its title, its one page twice (the copies).
    const QString pages = cups.pageLog();
    EXPECT_TRUE(QRegularExpression(S("^PDF \\S+ ") + job.captured(1) +
                                       S(" \\[[^]]*\\] total 2 .*Tray map PC002-41"),
                                   QRegularExpression::MultilineOption)
                    .match(pages)
                    .hasMatch())
        << pages.toStdString();

    const QStringList landed = cups.pdfs();
    ASSERT_EQ(landed.size(), 1) << "no PDF in " << cups.outFolder().toStdString();
    QFile printed(cups.outFolder() + QLatin1Char('/') + landed[0]);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QString page = traymaptest::pageText(traymaptest::pdfWords(printed.readAll()));
    EXPECT_TRUE(page.contains(S("Tray map PC002-41"))) << page.toStdString();
    EXPECT_TRUE(page.contains(S("0012345"))) << page.toStdString();

    st.alerts.clear();
    ModalScript cancelled;
    touchTrayMap(cancelled, [&](ModalScript& s) {
        s.expect(S("Form_Print"), choosePrinter([](pcb::ui::Form_Print& choice) {
                     QTest::mouseClick(choice.cmd_Cancel, Qt::LeftButton);
                 }));
    });
    for (const auto& f : cancelled.failures()) ADD_FAILURE() << f;
    ASSERT_EQ(st.alerts.size(), 1u);
    EXPECT_FALSE(st.alerts[0].contains(S("print"), Qt::CaseInsensitive))
        << st.alerts[0].toStdString();
}

// A queue that holds its jobs (cupsdisable) or refuses them (cupsreject) is named as such, on
// its button and after Print: the held job waits in the queue under the number given; a
// refused one was never made. A printer taken away while the choice is open is named as gone.
TEST_F(TrayMapWindow, APausedRefusingOrRemovedQueueIsNamedAsSuch) {
    CupsService cups;
    SKIP_WITHOUT(cups);
    const struct {
        QStringList tool;
        bool whileOpen;      // run while the choice is open (else before "Tray map")
        const char* detail;  // what the printer's button says
        const char* told;    // the alert's last line, up to a job number
        bool queued;
    } cases[] = {
        {{S("cupsdisable"), S("PDF")},
         false,
         "default \u00b7 paused: jobs wait",
         "The printer PDF is paused: the tray map waits in its queue as job ",
         true},
        {{S("cupsreject"), S("PDF")},
         false,
         "default \u00b7 takes no jobs now",
         "The printer PDF takes no jobs now: the tray map was not printed.",
         false},
        {{S("lpadmin"), S("-x"), S("PDF")},
         true,
         "default \u00b7 takes no jobs now",
         "The printer PDF is not set up any more: the tray map was not printed.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool.join(QLatin1Char(' ')).toStdString());
        if (!c.whileOpen) cups.admin(c.tool.front(), c.tool.mid(1));
        if (c.queued) {
            ASSERT_TRUE(cups.admin(S("lpstat"), {S("-o"), S("PDF")}).isEmpty());
        }
        st.alerts.clear();
        ModalScript script;
        touchTrayMap(script, [&](ModalScript& s) {
            s.expect(S("Form_Print"), choosePrinter([&](pcb::ui::Form_Print& choice) {
                         ASSERT_EQ(choice.cmd_Printer.size(), 1u);
                         EXPECT_EQ(choice.cmd_Printer[0]->detail(), QString::fromUtf8(c.detail));
                         if (c.whileOpen) cups.admin(c.tool.front(), c.tool.mid(1));
                         QTest::mouseClick(choice.cmd_Print, Qt::LeftButton);
                     }));
        });
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        ASSERT_EQ(st.alerts.size(), 1u);
        const QString told = st.alerts[0];
        const QString last = told.mid(told.lastIndexOf(S("\r\n")) + 2);
        EXPECT_TRUE(last.startsWith(QLatin1String(c.told))) << told.toStdString();
        if (c.queued) {
            const QString jobs = cups.admin(S("lpstat"), {S("-o"), S("PDF")});
            const QString id = last.mid(static_cast<int>(qstrlen(c.told))).chopped(1);
            EXPECT_TRUE(jobs.contains(S("PDF-") + id + QLatin1Char(' '))) << jobs.toStdString();
        }
    }
    // None printed anything: the held job is still held, the refused one never made.
    EXPECT_TRUE(cups.pdfs().isEmpty());
}

// The print service stops while the choice is open: Print says so and nothing claims a print.
// With no printer set up, or no print service at all, no choice opens and the alert says which.
TEST_F(TrayMapWindow, AStoppedServiceOrNoPrinterIsNamed) {
    {
        CupsService cups;
        SKIP_WITHOUT(cups);
        ModalScript script;
        touchTrayMap(script, [&](ModalScript& s) {
            s.expect(S("Form_Print"), choosePrinter([&](pcb::ui::Form_Print& choice) {
                         cups.stop();
                         QTest::mouseClick(choice.cmd_Print, Qt::LeftButton);
                     }));
        });
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        ASSERT_EQ(st.alerts.size(), 1u);
        EXPECT_TRUE(st.alerts[0].endsWith(
            S("The print service does not answer: the tray map was not printed.")))
            << st.alerts[0].toStdString();
    }
    {
        CupsService cups(CupsService::Options{.pdfQueue = false});
        SKIP_WITHOUT(cups);
        st.alerts.clear();
        ModalScript script;
        touchTrayMap(script);
        for (const auto& f : script.failures()) ADD_FAILURE() << f;
        ASSERT_EQ(st.alerts.size(), 1u);
        EXPECT_TRUE(st.alerts[0].endsWith(
            S("No printer is set up on this computer: print the file from another one.")))
            << st.alerts[0].toStdString();
    }
}

// A print service that takes the connection but never answers is given up within the
// deadline, and named as not answering.
TEST_F(TrayMapWindow, APrintServiceThatNeverAnswersIsGivenUpInTime) {
    const QByteArray path = QFile::encodeName(dir.filePath(S("silent.sock")));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);  // connections wait in the backlog, never answered
    qputenv("CUPS_SERVER", path);

    ModalScript script;
    QElapsedTimer took;
    took.start();
    touchTrayMap(script);
    const qint64 ms = took.elapsed();
    ::close(fd);
    ASSERT_EQ(st.alerts.size(), 1u);
    EXPECT_TRUE(st.alerts[0].endsWith(
        S("The print service of this computer does not answer: print the file from another one.")))
        << st.alerts[0].toStdString();
    // The connection deadline, the answer deadline and a margin for a loaded machine.
    EXPECT_LT(ms, pcb::printing::kConnectMs +
                      static_cast<qint64>(pcb::printing::kAnswerSeconds * 1000) + 3000);
}
