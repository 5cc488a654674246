/*
 * Finds a batch in the LIMS by name within the app's active test group, then reads its filled
 * places. The first statement's rows are reduced to distinct, trimmed, non-blank batch ids. No id,
 * or more than one, ends the lookup with a sentence for the technician. A single id is passed to a
 * temporary Batch, and the places are read from that batch's records rather than from the rows.
 * Each failure sets kind and why and returns at once, so batchId is set only once exactly one id
 * was found.
 */
#include "batches/batch_lookup.h"

#include <QCoreApplication>

#include "batches/batch.h"
#include "common/app_state.h"
#include "data/gateway.h"

namespace pcb {

namespace {
const QString kInstrument = QStringLiteral("PC002");
}  // namespace

BatchLookup lookUpBatch(AppState& app, const QString& batchName) {
    BatchLookup out;
    out.batchName = conv::trim(batchName);
    const QString group = app.ActiveTestGroup;
    ResultSet byName = app.db().Run_SQL(batchsql::batchByName(out.batchName, group), true);
    if (!byName.isOpen()) {
        out.kind = BatchLookup::Kind::NoAnswer;
        out.why = Said(QT_TRANSLATE_NOOP("BatchLookup",
                                         "The LIMS gave no answer when asked for batch %1."),
                       "BatchLookup")
                      .arg(out.batchName);
        return out;
    }
    // Several rows can carry the same id: for example, rows "12", " 12 " and "" leave the single
    // id "12", which counts as one batch rather than an ambiguous name.
    QStringList ids;
    for (; !byName.eof(); byName.moveNext()) {
        const QString id = conv::trim(byName.field(QStringLiteral("BATCH_ID")).toText());
        if (!id.isEmpty() && !ids.contains(id)) ids.append(id);
    }
    byName.close();
    if (ids.isEmpty()) {
        out.kind = BatchLookup::Kind::NotFound;
        out.why = Said(QT_TRANSLATE_NOOP("BatchLookup", "The LIMS has no batch named %1 for %2."),
                       "BatchLookup")
                      .arg(out.batchName, group);
        return out;
    }
    if (ids.size() > 1) {
        out.kind = BatchLookup::Kind::Ambiguous;
        out.why = Said(QT_TRANSLATE_NOOP(
                           "BatchLookup",
                           "The LIMS has %1 batches named %2 (ids %3): which one the counter read "
                           "cannot be told."),
                       "BatchLookup")
                      .args({Said::plain(QString::number(ids.size())), Said::plain(out.batchName),
                             Said::plain(ids.join(QStringLiteral(", ")))});
        return out;
    }
    out.batchId = ids.constFirst();

    // The Batch is local, so the records it loads are dropped when the lookup returns and never
    // touch the window's open batch.
    Batch batch(app);
    ResultSet rows = batch.Get_Batch_Samples(Value(out.batchId), kInstrument,
                                             QLatin1String(Batch::kLabCode), group);
    if (!rows.isOpen()) {
        out.kind = BatchLookup::Kind::NoAnswer;
        out.why = Said(QT_TRANSLATE_NOOP(
                           "BatchLookup",
                           "The LIMS gave no answer when asked for the places of batch %1."),
                       "BatchLookup")
                      .arg(out.batchName);
        return out;
    }
    // No records with rows still unread means the rows hold only the LIMS's refusal, which
    // refusalMessage turns into the reason.
    if (batch.count() == 0 && !rows.eof()) {
        // Only refusals came back.
        out.kind = BatchLookup::Kind::NoAnswer;
        out.why =
            Said(QT_TRANSLATE_NOOP("BatchLookup", "The LIMS refused the places of batch %1: %2"),
                 "BatchLookup")
                .args({Said::plain(out.batchName), refusalMessage(rows)});
        rows.close();
        return out;
    }
    rows.close();
    out.kind = BatchLookup::Kind::Found;
    // Records 1 and 2 are reserved: the run file never carries them, so no result comes back.
    for (const Samples& s : batch.sample()) {
        // An empty position is one whose sample id is null or blank, so such records give no
        // place.
        if (s.Position < 3 || s.isEmptyPosition()) continue;
        out.places.push_back({s.Position, conv::trim(s.Sample_ID.toText()), s.Sample_Type});
    }
    return out;
}

}  // namespace pcb
