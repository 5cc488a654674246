#include "app/tray_map_cli.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/cli_session.h"
#include "batches/batch.h"
#include "batches/run_file.h"
#include "batches/tray_map.h"
#include "common/app_state.h"
#include "common/settings.h"
#include "common/station_log.h"
#include "common/whole_file.h"
#include "data/gateway.h"

namespace pcb::traymapcli {

namespace {

int trayMapFailed(int status, const QString& why) {
    return cli::failed(QStringLiteral("tray map not written"), status, why);
}

// Why the map cannot go to this output, before the LIMS is asked; "" when it can. The folder
// is taken as the path names it (links in it included); the name must be free, a regular file
// or a symbolic link (which is replaced, not followed).
QString outputProblem(const QString& output, QString* folder, QString* fileName) {
    const QFileInfo out(output);
    const QString kind = wholefile::notAFileAt(output);
    if (output.endsWith(QLatin1Char('/')) || kind == QLatin1String("a folder"))
        return QStringLiteral("it is a folder; --output names the PDF file to write.");
    *folder = QFileInfo(out.absolutePath()).canonicalFilePath();
    *fileName = out.fileName();
    if (folder->isEmpty() || !QFileInfo(*folder).isDir())
        return QStringLiteral("no such folder ") + out.absolutePath() + QLatin1Char('.');
    if (!kind.isEmpty())
        return QStringLiteral("it is ") + kind +
               QStringLiteral(", not a regular file; it was left as it is.");
    return {};
}

}  // namespace

QString batchNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 10) return {};
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    const qlonglong id = t.toLongLong();
    if (id <= 0 || id > kMaxBatchId) return {};
    return QString::number(id);
}

int run(int argc, char** argv, const Request& req, const QString& version) {
    // Nothing is shown: the page is drawn without a display, whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(cli::quietQtNotes);
    QGuiApplication qapp(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("pcbench"));
    QGuiApplication::setApplicationVersion(version);
    cli::installLog();
    qCInfo(pcb::lcApp).noquote() << QStringLiteral("tray map of batch %1 to %2 (pcbench %3)")
                                        .arg(req.batchId, req.output, version);

    QString folder, fileName;
    if (const QString why = outputProblem(req.output, &folder, &fileName); !why.isEmpty())
        return trayMapFailed(4, QStringLiteral("the tray map cannot be written to ") + req.output +
                                    QStringLiteral(": ") + why);

    cli::LimsSession lims(kConnectSeconds);
    pcb::AppState& app = lims.app();
    if (!lims.configured()) return trayMapFailed(3, lims.notConfigured());
    pcb::Batch& batch = app.currentBatch();
    pcb::ResultSet rows =
        batch.Get_Batch_Samples(pcb::Value(req.batchId), app.ActiveInstrumentId,
                                QLatin1String(pcb::Batch::kLabCode), app.ActiveTestGroup);
    if (!rows.isOpen())
        return trayMapFailed(3,
                             lims.noAnswer(QStringLiteral("batch ") + req.batchId, rows.failure()));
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

    // The file is written whole under another name and then renamed, so a link at the name is
    // replaced rather than followed and a half-written map never shows.
    const QFileInfo out(req.output);
    const pcb::runfile::WriteResult w = pcb::runfile::write(folder, fileName, pdf);
    if (!w.ok)
        return trayMapFailed(4, QStringLiteral("the tray map cannot be written to ") + req.output +
                                    QStringLiteral(": ") + w.error);
    qCInfo(pcb::lcRunFile).noquote()
        << QStringLiteral("tray map written %1, %2 bytes")
               .arg(out.absoluteFilePath(), QString::number(pdf.size()));
    cli::sayUnwritableLog();
    return 0;
}

}  // namespace pcb::traymapcli
