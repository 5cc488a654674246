#include "batches/run_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "batches/batch.h"
#include "common/app_state.h"
#include "common/station_log.h"

namespace pcb {

namespace runfile {

QByteArray toCp1252(const QString& text) {
    // 0x80 to 0x9F of the code page; 0 marks the five unassigned bytes.
    static constexpr char16_t k80[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            if (k80[i] != 0 && k80[i] == u) {
                b = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(b);
    }
    return out;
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

bool isSafeBatchName(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return false;
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

WriteResult write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk) shows here: with a buffer, Qt 6.4 can lose a
    // failed flush and still commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        QString why = file.errorString();
        if (file.error() == QFileDevice::NoError) why = QStringLiteral("the disk is full");
        file.cancelWriting();
        return {false, why};
    }
    if (!file.commit()) return {false, file.errorString()};
    return {true, {}};
}

}  // namespace runfile

ImportOutcome Make_ImportFile(AppState& app, QString& exportFolder) {
    Batch& batch = app.currentBatch();
    if (batch.Set_BatchFile_Location(app.ActiveInstrumentId, app.ActiveTestGroup))
        exportFolder = conv::trim(batch.Export_Dir);

    ImportOutcome out;
    const QString name = conv::trim(app.ActiveBatchName.toText());
    out.path = exportFolder + name + QStringLiteral(".run");

    if (exportFolder.isEmpty() || !QFileInfo(exportFolder).isDir()) {
        out.kind = ImportOutcome::Kind::FolderMissing;
        return out;
    }
    if (!runfile::isSafeBatchName(name)) {
        out.kind = ImportOutcome::Kind::BadName;
        out.error = QStringLiteral("The batch name \"%1\" cannot name a run file.").arg(name);
        return out;
    }
    const QByteArray bytes = runfile::contents(batch.sample());
    const runfile::WriteResult w = runfile::write(out.path, bytes);
    if (w.ok)
        stationlog::runFileWritten(out.path, bytes);
    else
        stationlog::runFileFailed(out.path, w.error);
    if (!w.ok) {
        out.kind = ImportOutcome::Kind::WriteFailed;
        out.error = w.error;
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
