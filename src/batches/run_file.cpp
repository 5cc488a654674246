#include "batches/run_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <climits>

#include "batches/batch.h"
#include "common/app_state.h"
#include "common/cp1252.h"
#include "common/station_log.h"
#include "common/whole_file.h"

namespace pcb {

namespace runfile {

QByteArray toCp1252(const QString& text) {
    return cp1252::encode(text);
}

QByteArray contents(const std::vector<Samples>& records) {
    QByteArray bytes;
    for (std::size_t k = 3; k <= records.size(); ++k) {
        const QString& line = records[k - 1].Extra_1;
        if (line.isEmpty()) continue;
        bytes += toCp1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

namespace {
// Does the code page have this character?
bool inCodePage(QChar ch) {
    return ch == QLatin1Char('?') || toCp1252(QString(ch)) != "?";
}

}  // namespace

bool isSafeBatchName(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch.category() == QChar::Other_Control ||
            ch.category() == QChar::Other_Format || ch.category() == QChar::Separator_Line ||
            ch.category() == QChar::Separator_Paragraph)
            return false;
    }
    return QFile::encodeName(name + QStringLiteral(".run")).size() <= NAME_MAX;
}

Said lineProblem(const QString& line, int position) {
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() != 5)
        return Said(QT_TRANSLATE_NOOP("RunFile", "it has %1 fields instead of 5"), "RunFile")
            .arg(f.size());
    if (f[0] != QString::number(position))
        return Said(QT_TRANSLATE_NOOP("RunFile", "its first field is not its position %1"),
                    "RunFile")
            .arg(position);
    if (f[1].isEmpty())
        return Said(QT_TRANSLATE_NOOP("RunFile", "its sample id is empty"), "RunFile");
    for (const QChar ch : f[1])
        if (ch.isSpace() || ch.unicode() < 0x20 || ch.category() == QChar::Other_Control ||
            !inCodePage(ch))
            return Said(QT_TRANSLATE_NOOP(
                            "RunFile", "its sample id holds a character the run file cannot carry"),
                        "RunFile");
    static const QStringList kClasses = {QStringLiteral("1,1"), QStringLiteral("2,1"),
                                         QStringLiteral("2,2"), QStringLiteral("2,3")};
    if (!kClasses.contains(f[2] + QLatin1Char(',') + f[3]))
        return Said(
            QT_TRANSLATE_NOOP("RunFile", "its viscosity codes are not 1,1 / 2,1 / 2,2 / 2,3"),
            "RunFile");
    static const QStringList kVolumes = {QStringLiteral("15"), QStringLiteral("30"),
                                         QStringLiteral("10"), QStringLiteral("5"),
                                         QStringLiteral("3")};
    if (!kVolumes.contains(f[4]))
        return Said(QT_TRANSLATE_NOOP("RunFile", "its volume is not 15, 30, 10, 5 or 3"),
                    "RunFile");
    return {};
}

WriteResult write(const QString& folder, const QString& fileName, const QByteArray& bytes) {
    const wholefile::Written w = wholefile::write(folder, fileName, bytes, "run");
    return {w.ok, w.error};
}

WriteResult writePath(const QString& path, const QByteArray& bytes) {
    // A folder text without its final separator glues the name to the folder's last component,
    // as the path sent to the LIMS says.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return write(slash < 0 ? QStringLiteral(".") : path.left(slash + 1), path.mid(slash + 1),
                 bytes);
}

QString locateFolder(AppState& app, QString& exportFolder) {
    Batch& batch = app.currentBatch();
    if (batch.Set_BatchFile_Location(app.ActiveInstrumentId, app.ActiveTestGroup))
        exportFolder = conv::trim(batch.Export_Dir);
    return exportFolder;
}

}  // namespace runfile

ImportOutcome Make_ImportFile(AppState& app, QString& exportFolder) {
    Batch& batch = app.currentBatch();
    runfile::locateFolder(app, exportFolder);

    ImportOutcome out;
    const QString name = conv::trim(app.ActiveBatchName.toText());
    out.path = exportFolder + name + QStringLiteral(".run");

    if (exportFolder.isEmpty() || !QFileInfo(exportFolder).isDir()) {
        out.kind = ImportOutcome::Kind::FolderMissing;
        return out;
    }
    if (!runfile::isSafeBatchName(name)) {
        out.kind = ImportOutcome::Kind::BadName;
        out.error = name.isEmpty()
                        ? Said(QT_TRANSLATE_NOOP(
                                   "RunFile", "The batch has no name: it cannot name a run file."),
                               "RunFile")
                        : Said(QT_TRANSLATE_NOOP("RunFile",
                                                 "The batch name \"%1\" cannot name a run file."),
                               "RunFile")
                              .arg(stationlog::escaped(name));
        return out;
    }
    const std::vector<Samples>& records = batch.sample();
    for (std::size_t k = 3; k <= records.size(); ++k) {
        const QString& line = records[k - 1].Extra_1;
        if (line.isEmpty()) continue;
        const Said why = runfile::lineProblem(line, static_cast<int>(k));
        if (why.isEmpty()) continue;
        out.kind = ImportOutcome::Kind::BadLine;
        out.error = Said(QT_TRANSLATE_NOOP("RunFile",
                                           "The sample line of position %1 cannot go into the run "
                                           "file: %2.\r\n\r\nOpen the position and confirm its "
                                           "details again (or delete it), then save again."),
                         "RunFile")
                        .args({Said::plain(QString::number(k)), why});
        return out;
    }
    const QByteArray bytes = runfile::contents(records);
    const runfile::WriteResult w = runfile::writePath(out.path, bytes);
    if (w.ok)
        stationlog::runFileWritten(out.path, bytes);
    else
        stationlog::runFileFailed(out.path, w.error);
    if (!w.ok) {
        out.kind = ImportOutcome::Kind::WriteFailed;
        out.error = Said::plain(w.error);
        return out;
    }
    out.kind = ImportOutcome::Kind::Written;
    batch.closeAnswered = true;
    if (batch.count() >= 3 && batch.Set_Batch_Closed(app.ActiveBatchId, Value(out.path))) {
        out.batchClosed = true;
        app.SampleKind.clear();
        app.CurrentSampleId.clear();
        app.ActiveBatchId = Value(QString());
        app.ActiveBatchName = Value(QString());
        app.AllSamplesWeighed = false;
    }
    out.closeUnanswered = !batch.closeAnswered;
    stationlog::batchClosed(name, out.path, out.batchClosed, !out.closeUnanswered);
    return out;
}

}  // namespace pcb
