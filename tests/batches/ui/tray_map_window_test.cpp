// "Tray map" in the batch window against a scripted LIMS: the PDF beside the run file with
// the batch's places, the technician told where it is, and the print dialog only where this
// computer has a printer.
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include "batches/tray_map.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/tray_map_print.h"
#include "common/ui/modal.h"
#include "support/batch_station.h"
#include "support/pdf_words.h"

using batchtest::BatchStation;
using batchtest::FakeAnswer;
using batchtest::S;
using batchtest::T;
using pcb::Value;
using pcb::ui::Form_Batch_PC;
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
    void TearDown() override { pcb::ui::setPrinterAvailableForTests(-1); }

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

QString boxText(QDialog& d) {
    auto* box = qobject_cast<QMessageBox*>(&d);
    return box ? box->text() : QString();
}

}  // namespace

TEST_F(TrayMapWindow, SavesThePdfBesideTheRunFileAndSaysWhere) {
    pcb::ui::setPrinterAvailableForTests(0);
    ModalScript script;
    QString told;
    touchTrayMap(script, [&](ModalScript& s) {
        s.expect(S("MessageBox"), [&](QDialog& d) {
            told = boxText(d);
            d.accept();
        });
    });
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(script.allConsumed());
    const QString pdf = folder + S("PC002-41.pdf");
    EXPECT_TRUE(told.contains(pdf)) << told.toStdString();
    EXPECT_TRUE(told.contains(S("No printer is set up"))) << told.toStdString();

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

TEST_F(TrayMapWindow, ThePrintDialogOpensOnlyWhereThereIsAPrinter) {
    pcb::ui::setPrinterAvailableForTests(1);
    ModalScript script;
    QString told;
    touchTrayMap(script, [&](ModalScript& s) {
        s.expect(S("TrayMapPrint"), [](QDialog& d) { d.reject(); });
        s.expect(S("MessageBox"), [&](QDialog& d) {
            told = boxText(d);
            d.accept();
        });
    });
    for (const auto& f : script.failures()) ADD_FAILURE() << f;
    EXPECT_TRUE(script.allConsumed());
    // Not printed, but saved all the same.
    EXPECT_TRUE(told.startsWith(S("The tray map is saved beside the run file")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(S("printer"))) << told.toStdString();
    EXPECT_TRUE(QFile::exists(folder + S("PC002-41.pdf")));
}

TEST_F(TrayMapWindow, AFolderThatIsNotThereIsAnAlertAndNothingIsWritten) {
    pcb::ui::setPrinterAvailableForTests(0);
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
