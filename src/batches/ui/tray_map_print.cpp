#include "batches/ui/tray_map_print.h"

#include <QCoreApplication>

#include "batches/tray_map.h"
#include "common/app_state.h"
#include "common/printing.h"
#include "common/ui/modal.h"
#include "dialogs/ui/form_print.h"

namespace pcb::ui {

namespace {

QString savedText(const TrayMapSaved& saved) {
    switch (saved.kind) {
        case TrayMapSaved::Kind::Written:
            return QCoreApplication::translate(
                       "TrayMapPrint", "The tray map is saved beside the run file:\r\n\r\n%1")
                .arg(saved.path);
        case TrayMapSaved::Kind::FolderMissing:
            return QCoreApplication::translate("TrayMapPrint",
                                               "The tray map could not be saved: the run file's "
                                               "folder does not exist.\r\n\r\n%1")
                .arg(saved.path);
        case TrayMapSaved::Kind::BadName:
        case TrayMapSaved::Kind::WriteFailed:
            break;
    }
    return QCoreApplication::translate("TrayMapPrint",
                                       "The tray map could not be saved: %1\r\n\r\n%2")
        .arg(saved.error, saved.path);
}

QString jobText(const printing::Job& job, const QString& printer) {
    using Kind = printing::Job::Kind;
    switch (job.kind) {
        case Kind::Queued:
            return QCoreApplication::translate("TrayMapPrint",
                                               "It went to the printer %1 as job %2.")
                .arg(printer, QString::number(job.id));
        case Kind::Held:
            return QCoreApplication::translate("TrayMapPrint",
                                               "The printer %1 is paused: the tray map waits in "
                                               "its queue as job %2.")
                .arg(printer, QString::number(job.id));
        case Kind::NotAccepting:
            return QCoreApplication::translate("TrayMapPrint",
                                               "The printer %1 takes no jobs now: the tray map "
                                               "was not printed.")
                .arg(printer);
        case Kind::NoSuchPrinter:
            return QCoreApplication::translate("TrayMapPrint",
                                               "The printer %1 is not set up any more: the tray "
                                               "map was not printed.")
                .arg(printer);
        case Kind::NoAnswer:
            return QCoreApplication::translate("TrayMapPrint",
                                               "The print service does not answer: the tray map "
                                               "was not printed.");
        case Kind::Refused:
            break;
    }
    return QCoreApplication::translate("TrayMapPrint",
                                       "The printer %1 did not take the tray map (%2): it was "
                                       "not printed.")
        .arg(printer, job.error);
}

// Offers the printers and sends the map to the one chosen. What to tell the technician; ""
// when the choice was cancelled.
QString printTrayMap(AppState& app, QWidget& owner, const TrayMap& map, const QByteArray& pdf) {
    const printing::Printers found = printing::printers();
    if (!found.answered)
        return QCoreApplication::translate("TrayMapPrint",
                                           "The print service of this computer does not answer: "
                                           "print the file from another one.");
    if (!found.error.isEmpty())
        return QCoreApplication::translate("TrayMapPrint",
                                           "The print service of this computer did not list its "
                                           "printers (%1): print the file from another one.")
            .arg(found.error);
    if (found.list.empty())
        return QCoreApplication::translate("TrayMapPrint",
                                           "No printer is set up on this computer: print the "
                                           "file from another one.");
    Form_Print choice(app, found.list, &owner);
    choice.Title = QCoreApplication::translate("TrayMapPrint", "Print the tray map");
    if (showModal(choice) != QDialog::Accepted) return {};
    const printing::Job job =
        printing::printPdf(choice.Printer, pdf, traymap::title(map), choice.Copies);
    return jobText(job, choice.Printer);
}

}  // namespace

void saveAndPrintTrayMap(AppState& app, QWidget& owner, QString& exportFolder, const TrayMap& map) {
    const QByteArray pdf = traymap::pdf(map);
    const TrayMapSaved saved = saveTrayMapBesideRunFile(app, exportFolder, pdf);
    QString text = savedText(saved);
    const QString printed = printTrayMap(app, owner, map, pdf);
    if (!printed.isEmpty()) text += QStringLiteral("\r\n\r\n") + printed;
    Show_Alert(app, text);
}

}  // namespace pcb::ui
