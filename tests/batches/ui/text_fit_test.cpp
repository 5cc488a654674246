// Our captions on the batch window and the dilution dialog: shown whole on controls that
// neither wrap nor shrink by themselves, and, where they fit as designed, exactly as designed.
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTest>
#include <QWindow>

#include "batches/batch.h"
#include "batches/ui/fitted_text.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "common/language.h"
#include "common/ui/controls.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "common/ui/twip_geometry.h"
#include "dialogs/ui/form_print.h"
#include "support/application.h"
#include "support/batch_station.h"
#include "support/fit_check.h"

using batchtest::BatchStation;
using batchtest::S;
using batchtest::T;
using pcb::ui::fitText;
using pcb::ui::FlatButton;
using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using testsupport::ModalScript;

namespace {

// The caption's lines lie inside the control (a flat button keeps a pixel's edge each side).
void expectInside(const QWidget* w, const QString& fullText) {
    // Reads the caption from whichever of button or label the widget is; for any other widget the
    // shown text stays empty, so the final equality fails unless fullText is empty too.
    SCOPED_TRACE(fullText.toStdString());
    const QFontMetricsF fm(w->font(), w);
    QString shown;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) shown = b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w)) shown = l->text();
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // Each line's width must fit inside the control less one pixel on each side.
    for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), w->width() - 2);
    // Line height times line count must fit the height: for example, two lines at 13 px need 26
    // px, which fits the 41 px orange button.
    EXPECT_LE(fm.height() * lines.size(), w->height());
    // Nothing of the caption is lost: only a space may have become the line break.
    EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')),
              QString(fullText).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

}  // namespace

// The batch window's orange button, 113 x 41 pixels, 8 pt bold as designed.
TEST(FittedText, ACaptionKeepsItsFontWhileItFitsThenBreaksThenShrinks) {
    // A QApplication must exist before any widget is made.
    testsupport::application();
    QWidget parent;
    // The parent owns the button and deletes it at the end of the test.
    auto* b = new FlatButton(&parent, S("b"));
    b->resize(113, 41);
    const QFont design = pcb::ui::designFont(S("Arial"), 8, true);
    // twoLines says whether the fitted caption holds a line break; smaller says whether its font
    // fell below the design's size.
    struct Case {
        const char* text;
        bool twoLines;
        bool smaller;
    } cases[] = {
        {"Save to File", false, false},
        {"In place order", false, false},
        {"In Platzreihenfolge speichern", true, false},  // two words a line
        {"Probentellerpruefungen", false, true},         // one long word
        {"Ein sehr langer Knopftext mit vielen Woertern darauf", true, true},
    };
    // The cases run in turn on the same button, so each fit starts from the font and text the one
    // before left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fitText(b, S(c.text), design);
        expectInside(b, S(c.text));
        EXPECT_EQ(b->text().contains(QLatin1Char('\n')), c.twoLines);
        EXPECT_EQ(b->font().pointSizeF() < design.pointSizeF(), c.smaller);
        // However long the caption, the font may never shrink below 6 pt.
        EXPECT_GE(b->font().pointSizeF(), 6.0);
        // fullText gives back the caption as passed, with no break and no shrinking, so the
        // unfitted text stays available.
        EXPECT_EQ(pcb::ui::fullText(b), S(c.text));
    }
    // Fitted again after a shorter caption: back to the design's font.
    fitText(b, S("Close"), design);
    // The font comes back equal to the design, so fitText works from the design font and not from
    // the shrunken font of the last case.
    EXPECT_EQ(b->font(), design);
    EXPECT_EQ(b->text(), S("Close"));
}

// In English every caption stands as designed: the design's font, on one line as written.
TEST(FittedText, TheWindowsCaptionsStandAsDesigned) {
    BatchStation st(S("EDIT"));
    st.app.CurrentSampleId = S("PRCCTRL");
    // A single row (the standard at place 3) makes the count read "0 of 1".
    st.batchRows({batchtest::batchRow(41, 3, T("PRCCTRL"), T("STANDARD"), T("3,PRCCTRL,1,1,15"))});
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    // ModalScript runs this action once the window named here is shown modally, and collects its
    // failures.
    script.expect(S("Form_Batch_PC"), [&](QDialog&) {
        // Starting a check shows the order button and the count label, so their captions can be
        // checked too.
        w.cmd_CheckTray->click();
        const QFont design = pcb::ui::designFont(S("Arial"), 8, true);
        for (QPushButton* b : {w.cmd_Append, w.cmd_saveNow, w.cmd_Exit, w.cmd_saveFile,
                               w.cmd_TrayMap, w.cmd_CheckTray, w.cmd_CheckOrder}) {
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_EQ(b->font(), design);
            // The text equals the full caption, which means no break was added and nothing was
            // cut.
            EXPECT_EQ(b->text(), pcb::ui::fullText(b));
            expectInside(b, b->text());
        }
        EXPECT_EQ(w.lbl_CheckCount->font(), pcb::ui::designFont(S("Arial"), 12, true));
        EXPECT_EQ(w.lbl_CheckCount->text(), S("Confirmed\n0 of 1"));
        w.accept();
    });
    pcb::ui::showModal(w);
    EXPECT_TRUE(script.failures().empty());
    // The check belongs to the batch and outlives the window, so it is stopped before the next
    // dialog uses the same station.
    st.app.currentBatch().trayCheck.stop();

    Form_Dil_Details d(st.app, st.windows);
    script.expect(S("Form_Dil_Details"), [&](QDialog&) {
        const QFont design = pcb::ui::designFont(S("Arial"), 8, true);
        // These captions follow the order in which the four groups are gathered below: viscosity,
        // dilution, volume, then action. The viscosity captions keep their designed line breaks.
        const QStringList captions = {S("LOW\n< 68 cst"),
                                      S("MEDIUM\n68 >cst< 220"),
                                      S("HIGH\n220 >cst< 460"),
                                      S("VERY HIGH\n> 460 cst"),
                                      S("STANDARD"),
                                      S("NON-STANDARD"),
                                      S("3 mls"),
                                      S("5 mls"),
                                      S("10 mls"),
                                      S("30 mls"),
                                      S("OK"),
                                      S("CANCEL"),
                                      S("DELETE")};
        std::vector<QPushButton*> buttons;
        for (auto* b : d.cmdVisc) buttons.push_back(b);
        for (auto* b : d.cmdDilution) buttons.push_back(b);
        for (auto* b : d.cmdVolume) buttons.push_back(b);
        for (auto* b : d.cmdAction) buttons.push_back(b);
        // If the counts differ, the assertion leaves the action before captions[i] could read past
        // the end of the list.
        ASSERT_EQ(buttons.size(), static_cast<std::size_t>(captions.size()));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(buttons[i]->objectName().toStdString());
            EXPECT_EQ(buttons[i]->font(), design);
            EXPECT_EQ(buttons[i]->text(), captions[static_cast<qsizetype>(i)]);
        }
        for (auto* l : d.lblField) EXPECT_EQ(l->text(), pcb::ui::fullText(l));
        // Each KV40C result label keeps its designed left edge, given in twips.
        for (auto* v : d.lblKV40CResult) EXPECT_EQ(pcb::ui::twips(v).left, 2160);
        d.reject();
    });
    pcb::ui::showModal(d);
    EXPECT_TRUE(script.failures().empty());
}

namespace {

// The pseudo language holds only while this object lives. English comes back on destruction, even
// when a failed assertion leaves the test early.
struct PseudoLanguage {
    PseudoLanguage() { pcb::i18n::useLanguage(pcb::i18n::kPseudo); }
    ~PseudoLanguage() { pcb::i18n::useLanguage(pcb::i18n::kEnglish); }
};

// Keys go to the window rather than to a widget, as from a scanner typing into whatever has focus.
// If the window has no native handle yet, the assertion ends the call.
void scan(QWidget& w, const char* label) {
    QWindow* window = w.windowHandle();
    ASSERT_NE(window, nullptr);
    for (const char* c = label; *c; ++c) QTest::keyClick(window, *c);
    QTest::keyClick(window, Qt::Key_Return);
}

}  // namespace

// In the pseudo language (every text 40 % longer, in [ ]) the batch window with a tray check
// going on, the dilution dialog, the print choice and the batches' alerts show every text whole.
TEST(FittedText, BatchWindowsAndAlertsShowEveryTextWholeInALongerLanguage) {
    BatchStation st(S("EDIT"));
    // This is declared after the station, so it is destroyed first and English is back before the
    // station goes.
    const PseudoLanguage pseudo;
    st.app.CurrentSampleId = S("PRCCTRL");
    st.batchRows({batchtest::batchRow(41, 3, T("PRCCTRL"), T("STANDARD"), T("3,PRCCTRL,1,1,15")),
                  batchtest::batchRow(41, 4, T("0012345"), T("SAMPLE"), T("4,0012345,2,1,15")),
                  batchtest::batchRow(41, 5, T("0012346"), T("SAMPLE"), T("5,0012346,2,2,10"))});
    Form_Batch_PC w(st.app, st.windows, batchtest::placementInHand(st.app));
    ModalScript script;
    script.expect(S("Form_Batch_PC"), [&](QDialog&) {
        // The window must be exposed before scanning, because the key presses go to its native
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.cmd_CheckTray->click();
        scan(w, "PRCCTRL");  // lights place 3; place 4 comes next
        // The leading bracket shows that the check button's caption is really in the pseudo
        // language.
        EXPECT_TRUE(w.cmd_CheckTray->text().startsWith(QLatin1Char('[')));
        // Append and Close of the placing panel stand under the editing panel here.
        EXPECT_TRUE(testsupport::fit::fits(w, {.ignore = {S("cmd_Append"), S("cmd_saveFile")}}));
        w.accept();
    });
    pcb::ui::showModal(w);
    EXPECT_TRUE(script.failures().empty());
    st.app.currentBatch().trayCheck.stop();
    // Placing: the placing panel and the item in hand.
    st.app.BatchWindowMode = S("DEFAULT");
    Form_Batch_PC placing(st.app, st.windows, batchtest::placementInHand(st.app));
    script.expect(S("Form_Batch_PC"), [&](QDialog&) {
        EXPECT_TRUE(testsupport::fit::fits(placing));
        placing.reject();
    });
    pcb::ui::showModal(placing);

    // The dilution dialog as it edits a place (DELETE shown).
    Form_Dil_Details d(st.app, st.windows);
    d.placement.mode = S("EDIT");
    d.Sample_Position = S("4");
    // These values are long, so the result fields are checked with many digits.
    d.KV40C_Actual = T("46.0833333333333");
    d.KV40C_Fluid = T("0.000123456789012");
    script.expect(S("Form_Dil_Details"), [&](QDialog&) {
        d.cmdDilution[1]->click();  // the volumes shown
        EXPECT_TRUE(testsupport::fit::fits(d));
        // The longer names of the values took room beside them, not a smaller font.
        for (auto* l : d.lblField) EXPECT_GE(l->font().pointSize(), 9) << l->text().toStdString();
        d.reject();
    });
    pcb::ui::showModal(d);

    // The printer is paused and the default, with a long description and location, so the print
    // choice carries all of its texts.
    pcb::printing::Printer office;
    office.name = S("Office");
    office.description = S("Office laser");
    office.location = S("Oil laboratory, room 2");
    office.isDefault = true;
    office.paused = true;
    // This is the single printer offered.
    pcb::ui::Form_Print choice(st.app, {office});
    choice.Title = QCoreApplication::translate("TrayMapPrint", "Print the tray map");
    script.expect(S("Form_Print"), [&](QDialog&) {
        // The printer's name and detail are shortened by their own rule.
        EXPECT_TRUE(testsupport::fit::fits(choice, {.ignore = {S("cmd_Printer(0)")}}));
        choice.reject();
    });
    pcb::ui::showModal(choice);
    EXPECT_TRUE(script.failures().empty());

    // The alerts, with the longest values they carry.
    const QString path =
        S("/srv/laboratory/instruments/particle-counter-PC002/import-queue/2026/december/"
          "PC002_20261213_001_particle_count_batch_for_the_night_shift.run");
    // The position has three digits, the widest place text the alerts use here.
    const QString place =
        QCoreApplication::translate("TrayCheck", "position %1 (column %2, row %3)")
            .arg(104)
            .arg(13)
            .arg(8);
    // 32 characters, the most a label may hold according to the run-away scan test.
    const QString vial = S("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // Each alert is built by the same calls the station uses, filled with the long values above.
    const QStringList alerts = {
        Form_Batch_PC::batchFullText().shown(),
        Form_Batch_PC::tr("Waiting for the LIMS: it has not said yet whether vial %1 went into %2. "
                          "The place shows the answer as soon as the LIMS gives it.")
            .arg(vial, place),
        Form_Batch_PC::tr(
            "The run file could not be written. The batch stays open.\r\n\r\n%1\r\n\r\n%2")
            .arg(S("No space left on device"), path),
        Form_Batch_PC::tr("Nothing was written; the batch stays open.\r\n\r\n%1")
            .arg(QCoreApplication::translate(
                     "RunFile",
                     "The sample line of position %1 cannot go into the run file: %2.\r\n\r\nOpen "
                     "the position and confirm its details again (or delete it), then save again.")
                     .arg(S("104"), QCoreApplication::translate(
                                        "RunFile",
                                        "its sample id holds a character the run file cannot "
                                        "carry"))),
        pcb::TrayCheck::WrongScans{
            pcb::TrayCheck::alertText({pcb::TrayCheck::Outcome::OutOfOrder, vial, 104, 103, vial}),
            12,
            {vial, vial, vial}}
            .text()
            .shown(),
        pcb::TrayCheck::refusedText(S("<Esc>0041<Tab>0042"), 40, true).shown(),
        QCoreApplication::translate("TrayMapPrint",
                                    "The tray map is saved beside the run file:\r\n\r\n%1")
                .arg(path) +
            S("\r\n\r\n") +
            QCoreApplication::translate("TrayMapPrint",
                                        "The printer %1 is paused: the tray map waits in its "
                                        "queue as job %2.")
                .arg(S("Office-laser-of-the-oil-laboratory"), S("4711")),
    };
    // Every alert text, translated and filled in, must be shown whole in the alert dialog.
    for (const QString& text : alerts) EXPECT_TRUE(testsupport::fit::alertFits(text));
}
