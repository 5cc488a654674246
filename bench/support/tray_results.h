// A result file for a batch of the LIMS as the counter writes it, for the results window's
// figures: three repeats for each filled place, the control standard's inside its certified
// code (the default profile), the samples' counts alike and their repeats close together, so
// that every sample is to send without review. Header only: it needs the station's core, which
// bench_support does not link.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "batches/batch_lookup.h"
#include "common/app_state.h"
#include "common/settings.h"

namespace benchsupport {

// Writes "<batch name>.csv" into `folder` for the batch the LIMS holds under batchName and makes
// that folder the station's result folder; the file's path, or "" when the batch was not found or
// the file could not be written.
inline QString writeTrayResults(pcb::AppState& app, const QString& batchName,
                                const QString& folder) {
    const pcb::BatchLookup b = pcb::lookUpBatch(app, batchName);
    if (b.kind != pcb::BatchLookup::Kind::Found) return {};
    QByteArray text =
        "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,"
        ">=200um\n";
    for (const pcb::results::BatchPlace& p : b.places)
        for (int r = 1; r <= 3; ++r) {
            const bool control = p.sampleId == QLatin1String("PRCCTRL");
            text += QStringLiteral("%1,%2,%3,10,%4,%5,%6,9.1,1.1,0.2,0\n")
                        .arg(p.sampleId)
                        .arg(p.position)
                        .arg(r)
                        .arg(control ? 1000 : 2410 + r)
                        .arg(control ? 250 : 610 + r)
                        .arg(control ? 30 : 55)
                        .toUtf8();
        }
    const QString path = QDir(folder).filePath(b.batchName + QStringLiteral(".csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
    app.settings.results.folder = folder;
    return path;
}

}  // namespace benchsupport
