#include "batches/ui/tray_map_print.h"

#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "batches/tray_map.h"
#include "common/app_state.h"
#include "common/station_log.h"
#include "common/ui/modal.h"

namespace pcb::ui {

namespace {
int printerAnswer = -1;
}

bool printerAvailable() {
    if (printerAnswer >= 0) return printerAnswer == 1;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void setPrinterAvailableForTests(int answer) {
    printerAnswer = answer;
}

void saveAndPrintTrayMap(AppState& app, QWidget& owner, QString& exportFolder, const TrayMap& map) {
    const TrayMapSaved saved = saveTrayMapBesideRunFile(app, exportFolder, traymap::pdf(map));

    QString printed;
    if (printerAvailable()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        printer.setFullPage(true);
        printer.setDocName(QStringLiteral("Tray map ") + map.batchName);
        QPrintDialog dialog(&printer, &owner);
        dialog.setObjectName(QStringLiteral("TrayMapPrint"));
        dialog.setWindowTitle(QStringLiteral("Print the tray map"));
        if (showModal(dialog) == QDialog::Accepted) {
            QPainter painter;
            if (painter.begin(&printer)) {
                traymap::paint(painter, map);
                painter.end();
                printed = QStringLiteral("It went to the printer ") + printer.printerName() +
                          QStringLiteral(".");
            } else {
                printed = QStringLiteral("The printer ") + printer.printerName() +
                          QStringLiteral(" could not be used: nothing was printed.");
            }
        }
    } else {
        printed = QStringLiteral(
            "No printer is set up on this computer: print the file from "
            "another one.");
    }

    QString text;
    switch (saved.kind) {
        case TrayMapSaved::Kind::Written:
            text =
                QStringLiteral("The tray map is saved beside the run file:\r\n\r\n") + saved.path;
            break;
        case TrayMapSaved::Kind::FolderMissing:
            text = QStringLiteral(
                       "The tray map could not be saved: the run file's folder does "
                       "not exist.\r\n\r\n") +
                   saved.path;
            break;
        case TrayMapSaved::Kind::BadName:
        case TrayMapSaved::Kind::WriteFailed:
            text = QStringLiteral("The tray map could not be saved: ") + saved.error +
                   QStringLiteral("\r\n\r\n") + saved.path;
            break;
    }
    if (!printed.isEmpty()) text += QStringLiteral("\r\n\r\n") + printed;
    if (saved.kind != TrayMapSaved::Kind::Written) {
        Show_Alert(app, text);
        return;
    }
    stationlog::alertShown(text);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("pcbench"), text, QMessageBox::Ok, &owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    showModal(box);
}

}  // namespace pcb::ui
