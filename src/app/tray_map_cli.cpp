#include "app/tray_map_cli.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include "batches/batch.h"
#include "batches/run_file.h"
#include "batches/tray_map.h"
#include "common/app_state.h"
#include "common/settings.h"
#include "common/station_log.h"
#include "data/gateway.h"
#include "data/odbc/odbc_driver.h"

namespace pcb::traymapcli {

void printTo(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
}

namespace {

// The one-line reason of a failed --tray-map, on standard error; returns the exit status.
int trayMapFailed(int status, const QString& why) {
    const QString line = pcb::stationlog::oneLine(why);
    qCWarning(pcb::lcApp).noquote() << QStringLiteral("tray map not written: ") + line;
    printTo(stderr, QStringLiteral("pcbench: ") + line + QLatin1Char('\n'));
    return status;
}

// A script reads one line from --tray-map: Qt's own notes (about the session's folders and
// the like) are left out; what goes wrong badly is still said.
void quietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    printTo(stderr, text + QLatin1Char('\n'));
}

}  // namespace

int run(int argc, char** argv, const Request& req, const QString& version) {
    // Nothing is shown: the page is drawn without a display, whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQtNotes);
    QGuiApplication qapp(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("pcbench"));
    QGuiApplication::setApplicationVersion(version);
    pcb::stationlog::install();
    qCInfo(pcb::lcApp).noquote() << QStringLiteral("tray map of batch %1 to %2 (pcbench %3)")
                                        .arg(req.batchId, req.output, version);

    pcb::AppState app;
    app.settings = pcb::StationSettings::load();
    app.ConnectionString = app.settings.connectionString;
    app.ActiveTestGroup = QStringLiteral("PrtCount");
    app.ActiveInstrumentId = QStringLiteral("PC002");
    if (app.ConnectionString.isEmpty())
        return trayMapFailed(3, QStringLiteral("the LIMS login is not configured in the settings "
                                               "file ") +
                                    app.settings.path + QLatin1Char('.'));

    pcb::odbc::OdbcDriver driver;
    QString unreachable;  // the gateway's alert of an outage, when there is one
    pcb::Gateway gateway(driver, app.ConnectionString, [&unreachable](const QString& text) {
        if (unreachable.isEmpty() && text.startsWith(QStringLiteral("The LIMS database cannot")))
            unreachable = text;
    });
    // A script (or a technician at a shell) waits for this command: a LIMS that accepts the
    // connection but never answers it is given up after kConnectSeconds, not after the
    // station's 300 s.
    gateway.setTimeouts(pcb::Gateway::kQueryTimeoutSeconds, kConnectSeconds);
    app.setGateway(&gateway);
    pcb::Batch& batch = app.currentBatch();
    pcb::ResultSet rows =
        batch.Get_Batch_Samples(pcb::Value(req.batchId), app.ActiveInstrumentId,
                                QLatin1String(pcb::Batch::kLabCode), app.ActiveTestGroup);
    if (!rows.isOpen()) {
        const QString source = pcb::Gateway::dataSourceName(app.ConnectionString);
        if (unreachable.isEmpty())
            return trayMapFailed(3, QStringLiteral("the LIMS gave no answer for batch ") +
                                        req.batchId + QStringLiteral(" (data source ") + source +
                                        QStringLiteral(")."));
        // The driver's words follow the alert's first paragraph (the password masked there).
        const qsizetype words = unreachable.indexOf(QStringLiteral("\r\n\r\n"));
        return trayMapFailed(3,
                             QStringLiteral("the LIMS cannot be reached through the data "
                                            "source ") +
                                 source +
                                 (words < 0 ? QStringLiteral(".")
                                            : QStringLiteral(": ") + unreachable.mid(words + 4)));
    }
    // The batch's name comes with its rows where the LIMS sends it, else from the open batch.
    QString name, refusal;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const auto error = rows.field(QStringLiteral("ERROR")).toInt16();
        if (error && *error == 0) {
            if (name.isEmpty())
                name = pcb::conv::trim(rows.field(QStringLiteral("BATCH")).toText());
        } else if (refusal.isEmpty()) {
            refusal = pcb::conv::trim(rows.field(QStringLiteral("MESSAGE")).toText());
        }
    }
    rows.close();
    if (batch.count() == 0)
        return trayMapFailed(
            1, QStringLiteral("there is no batch ") + req.batchId + QStringLiteral(" in the LIMS") +
                   (refusal.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + refusal));
    if (name.isEmpty()) {
        pcb::Batch lookup(app);
        pcb::ResultSet open = lookup.get_active_batch(app.ActiveTestGroup);
        for (; !open.eof(); open.moveNext())
            if (pcb::conv::trim(open.field(QStringLiteral("BATCH_ID")).toText()) == req.batchId)
                name = pcb::conv::trim(open.field(QStringLiteral("BATCH")).toText());
        open.close();
    }

    pcb::TrayMap map = pcb::TrayMap::fromRecords(batch.sample());
    map.batchName = name;
    map.batchId = req.batchId;
    map.made = QDateTime::currentDateTime();
    const QByteArray pdf = pcb::traymap::pdf(map);

    // The file is the caller's own: the folder is taken as the path names it (links in it
    // included); the file itself is written whole under another name and then renamed, so a
    // link at the name is replaced rather than followed and a half-written map never shows.
    const QFileInfo out(req.output);
    const QString folder = QFileInfo(out.absolutePath()).canonicalFilePath();
    if (out.fileName().isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return trayMapFailed(4, QStringLiteral("the tray map cannot be written to ") + req.output +
                                    QStringLiteral(": no such folder."));
    const pcb::runfile::WriteResult w = pcb::runfile::write(folder, out.fileName(), pdf);
    if (!w.ok)
        return trayMapFailed(4, QStringLiteral("the tray map cannot be written to ") + req.output +
                                    QStringLiteral(": ") + w.error);
    qCInfo(pcb::lcRunFile).noquote()
        << QStringLiteral("tray map written %1, %2 bytes")
               .arg(out.absoluteFilePath(), QString::number(pdf.size()));
    return 0;
}

}  // namespace pcb::traymapcli
