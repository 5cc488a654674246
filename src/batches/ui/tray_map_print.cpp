/*
 * Builds the tray map's PDF once, saves it beside the run file and offers it for printing, then
 * joins the save report and the print report into one alert. Each report is a Said made from an
 * English source marked with QT_TRANSLATE_NOOP in the "TrayMapPrint" context, so the alert can
 * show the translation and log the English. The save always runs before the printer choice, and a
 * failed save does not stop the print. A cancelled printer choice gives an empty Said, which
 * leaves only the save report.
 */
#include "batches/ui/tray_map_print.h"

#include <QCoreApplication>

#include "batches/tray_map.h"
#include "common/app_state.h"
#include "common/printing.h"
#include "common/ui/modal.h"
#include "dialogs/ui/form_print.h"

namespace pcb::ui {

namespace {

// Written and FolderMissing have their own texts. BadName and WriteFailed fall through to the
// generic text, which quotes the error.
Said savedText(const TrayMapSaved& saved) {
    switch (saved.kind) {
        case TrayMapSaved::Kind::Written:
            return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                          "The tray map is saved beside the run file:\r\n\r\n%1"),
                        "TrayMapPrint")
                .arg(saved.path);
        case TrayMapSaved::Kind::FolderMissing:
            return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                          "The tray map could not be saved: the run file's "
                                          "folder does not exist.\r\n\r\n%1"),
                        "TrayMapPrint")
                .arg(saved.path);
        case TrayMapSaved::Kind::BadName:
        case TrayMapSaved::Kind::WriteFailed:
            break;
    }
    // The generic text takes both the error and the path; the path goes in through Said::plain.
    return Said(QT_TRANSLATE_NOOP("TrayMapPrint", "The tray map could not be saved: %1\r\n\r\n%2"),
                "TrayMapPrint")
        .args({saved.error, Said::plain(saved.path)});
}

// There is one sentence for each job outcome. Only Queued and Held, where the job sits in a queue,
// report its id.
Said jobText(const printing::Job& job, const QString& printer) {
    using Kind = printing::Job::Kind;
    switch (job.kind) {
        case Kind::Queued:
            return Said(QT_TRANSLATE_NOOP("TrayMapPrint", "It went to the printer %1 as job %2."),
                        "TrayMapPrint")
                .arg(printer, QString::number(job.id));
        case Kind::Held:
            return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                          "The printer %1 is paused: the tray map waits in "
                                          "its queue as job %2."),
                        "TrayMapPrint")
                .arg(printer, QString::number(job.id));
        case Kind::NotAccepting:
            return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                          "The printer %1 takes no jobs now: the tray map "
                                          "was not printed."),
                        "TrayMapPrint")
                .arg(printer);
        case Kind::NoSuchPrinter:
            return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                          "The printer %1 is not set up any more: the tray "
                                          "map was not printed."),
                        "TrayMapPrint")
                .arg(printer);
        case Kind::NoAnswer:
            return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                          "The print service does not answer: the tray map "
                                          "was not printed."),
                        "TrayMapPrint");
        // Refused falls through to the last text, which quotes job.error.
        case Kind::Refused:
            break;
    }
    return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                  "The printer %1 did not take the tray map (%2): it was "
                                  "not printed."),
                "TrayMapPrint")
        .arg(printer, job.error);
}

// Offers the printers and sends the map to the one chosen. What to tell the technician; ""
// when the choice was cancelled.
Said printTrayMap(AppState& app, QWidget& owner, const TrayMap& map, const QByteArray& pdf) {
    // The three early returns stop before the printer dialog when the service did not answer,
    // answered with an error, or listed no printer. Each one tells the technician to print the
    // saved file from another computer.
    const printing::Printers found = printing::printers();
    if (!found.answered)
        return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                      "The print service of this computer does not answer: "
                                      "print the file from another one."),
                    "TrayMapPrint");
    if (!found.error.isEmpty())
        return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                      "The print service of this computer did not list its "
                                      "printers (%1): print the file from another one."),
                    "TrayMapPrint")
            .arg(found.error);
    if (found.list.empty())
        return Said(QT_TRANSLATE_NOOP("TrayMapPrint",
                                      "No printer is set up on this computer: print the "
                                      "file from another one."),
                    "TrayMapPrint");
    // Form_Print supplies the chosen printer and the number of copies. Its title is translated
    // directly, not through a Said.
    Form_Print choice(app, found.list, &owner);
    choice.Title = QCoreApplication::translate("TrayMapPrint", "Print the tray map");
    // A cancelled choice returns an empty Said, so the caller appends nothing.
    if (showModal(choice) != QDialog::Accepted) return {};
    const printing::Job job =
        printing::printPdf(choice.Printer, pdf, traymap::title(map), choice.Copies);
    return jobText(job, choice.Printer);
}

}  // namespace

void saveAndPrintTrayMap(AppState& app, QWidget& owner, QString& exportFolder, const TrayMap& map) {
    // The PDF is built once and used both for the file and for the print job.
    const QByteArray pdf = traymap::pdf(map);
    const TrayMapSaved saved = saveTrayMapBesideRunFile(app, exportFolder, pdf);
    Said text = savedText(saved);
    const Said printed = printTrayMap(app, owner, map, pdf);
    // A blank line separates the two reports; the separator goes in through Said::plain.
    if (!printed.isEmpty()) text = text + Said::plain(QStringLiteral("\r\n\r\n")) + printed;
    // Showing a Said displays its translation and logs its English. A blank shown text gives no
    // alert.
    Show_Alert(app, text);
}

}  // namespace pcb::ui
