/*
 * Keeps what each of the 104 tray places shows in step with the records of the open Batch. A load
 * is reset (item, test group, colours) followed by reload, which clears, fetches
 * get_batch_samples, pads the records and paints. Placing goes through touch or append, which move
 * the single marker with markerAction: clearMarker blanks record marked_+1 and its place, and
 * setMarker writes the item in hand into record a+1. reset must come first, because clear and
 * paint read kf_ and testGroup_.
 */
#include "batches/batch_tray.h"

#include "batches/batch.h"
#include "batches/sample_line.h"
#include "data/gateway.h"

namespace pcb {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

void BatchTray::reset(const Item& item, const QString& testGroup) {
    item_ = item;
    testGroup_ = testGroup;
    kf_ = testGroup == QLatin1String("KF");
    marked_ = -1;
    // Only a reset repaints every place dark grey; clear and reload leave the colours of earlier
    // paints.
    for (Place& p : places_) p.colour = kDarkGrey;
    clear();
}

void BatchTray::clear() {
    for (int i = 0; i < kPlaces; ++i) {
        Place& p = at(i);
        // Under "KF", place 0 is always the orange blank; every other place is emptied.
        if (!kf_ || i != 0) {
            p.kind = QStringLiteral("EMPTY");
            p.caption.clear();
        } else {
            p.colour = kOrange;
            p.kind = QStringLiteral("BLANK");
            p.caption = kCrLf + QStringLiteral("BLANK");
        }
    }
}

void BatchTray::reload(const Value& batchId, const QString& instrumentId) {
    clear();
    ResultSet rows =
        batch_.Get_Batch_Samples(batchId, instrumentId, QLatin1String(Batch::kLabCode), testGroup_);
    loaded_ = rows.isOpen();
    const Value blank{QString()};
    // Pads with empty-text records until there are 104: for example, 40 records loaded gives new
    // records 41 to 104, each numbered count + 1 when it is added.
    while (batch_.count() <= 103)
        batch_.Add_New_Batch_Sample(batchId, Value(batch_.count() + 1), blank, blank, blank, blank,
                                    blank, blank, blank, blank);
    paint(rows);
}

void BatchTray::paint(ResultSet& rows) {
    while (!rows.eof()) {
        const auto p = rows.field(QStringLiteral("POSITION")).toInt16();
        // toInt16 gives no value when POSITION is not a number, and that row also stops the loop.
        if (!p || *p < 1 || *p > kPlaces) break;  // a row that cannot be painted ends painting
        Place& place = at(*p - 1);
        std::uint32_t colour = kDarkGrey;
        QString kindTag = QStringLiteral("EMPTY");
        QString kind, text;
        // Under "KF", position 1 paints as a blank whatever the row says.
        if (kf_ && *p == 1) {
            kind = QStringLiteral("BLANK");
            text = QStringLiteral("BLANK");
            kindTag = kind;
        } else {
            const Value type = rows.field(QStringLiteral("SAMPLE_TYPE"));
            // The sample id is read only when there is a type, so a row with an id but no type
            // paints as "EMPTY".
            if (!type.isNull() && !type.isEmpty()) {
                kind = conv::trim(type.toText()).toUpper();
                const Value id = rows.field(QStringLiteral("SAMPLE_ID"));
                if (!id.isNull() && !id.isEmpty()) text = conv::trim(id.toText());
            }
        }
        if (!kind.isEmpty()) kindTag = kind;
        // Only a blank is coloured without an id; a "SAMPLE" or "STANDARD" with no id stays dark
        // grey. For example, type " sample " with id "1234" gives kind "SAMPLE", orange, and
        // caption CR LF "1234".
        if (kind == QLatin1String("BLANK"))
            colour = kLightGrey;
        else if (kind == QLatin1String("STANDARD") && !text.isEmpty())
            colour = kRed;
        else if (kind == QLatin1String("SAMPLE") && !text.isEmpty())
            colour = kOrange;
        // A row without an id leaves the place's previous sampleId in place, but its caption is
        // still cleared.
        if (!conv::trim(text).isEmpty()) {
            place.sampleId = text;
            text = kCrLf + text;
        }
        place.kind = kindTag;
        place.colour = colour;
        place.caption = text;
        rows.moveNext();
    }
    rows.close();
}

int BatchTray::sampleLineCount() const {
    int n = 0;
    for (const Samples& s : batch_.sample())
        if (!s.Extra_1.isEmpty()) ++n;
    return n;
}

int BatchTray::firstFree() const {
    for (int i = 0; i < kPlaces; ++i)
        if (shown(i) && conv::trim(place(i).kind) == QLatin1String("EMPTY")) return i;
    return -1;
}

// Index a is 0-based, so highest is the last index that may be coloured.
void BatchTray::colour(int a, bool marked) {
    const int highest = kf_ ? 102 : 103;
    if (a < 0 || a > highest) {
        if (onInvalidPlace) onInvalidPlace(a);
        return;
    }
    at(a).colour = !marked ? kDarkGrey : (item_.kind == QLatin1String("STANDARD") ? kRed : kOrange);
}

// Moves no earlier marker itself; markerAction clears that first. a must be 0 to 103, or at()
// throws.
void BatchTray::setMarker(int a) {
    marked_ = a;
    at(a).caption = kCrLf + QStringLiteral(" ") + item_.sampleId;
    colour(a, true);
    undo_ = true;
    at(a).kind = item_.kind;
    if (batch_.hasRecord(a + 1)) {
        Samples& s = batch_.sample(a + 1);
        s.Batch_Id = item_.batchId;
        s.Position = static_cast<std::int16_t>(a + 1);
        s.Sample_ID = Value(item_.sampleId);
        s.Sample_Type = item_.kind;
        s.Weight = item_.weight;
    }
}

// Position and the other fields of the record stay as they are; only the id, type and weight
// become empty text.
void BatchTray::clearMarker() {
    if (marked_ == -1) return;
    if (batch_.hasRecord(marked_ + 1)) {
        Samples& s = batch_.sample(marked_ + 1);
        s.Batch_Id = item_.batchId;
        s.Sample_ID = Value(QString());
        s.Sample_Type.clear();
        s.Weight = Value(QString());
    }
    at(marked_).caption.clear();
    colour(marked_, false);
    undo_ = false;
    at(marked_).kind = QStringLiteral("EMPTY");
    marked_ = -1;
}

void BatchTray::markerAction(int a, const QString& word) {
    if (word.toUpper() == QLatin1String("APPEND")) {
        if (a != -1) {
            clearMarker();
            setMarker(a);
        }
    } else if (marked_ != -1) {
        clearMarker();
    }
}

// DEFAULT accepts a place that the LIMS gave the item in hand, or a place with no caption; EDIT
// accepts any place with a caption. Any other touch returns no dialog and a null position.
BatchTray::Touch BatchTray::touch(int i, const QString& mode) {
    Touch t;
    const QString cap = place(i).caption;
    const QString& current = item_.sampleId;
    const bool defaultMode = mode == QLatin1String("DEFAULT");
    const bool editMode = mode == QLatin1String("EDIT");
    if (!((defaultMode && (place(i).sampleId == current || cap.isEmpty())) ||
          (editMode && !cap.isEmpty())))
        return t;
    t.opensDialog = true;
    // In EDIT the marker is left alone; the dialog only learns the position.
    if (editMode) {
        t.batchPosition = Value(i + 1);
        return t;
    }
    if (conv::trim(cap).isEmpty()) {
        markerAction(i, QStringLiteral("APPEND"));
        t.batchPosition = Value(i + 1);
        return t;
    }
    // The place already holds the item in hand: the marker goes.
    if (!cap.contains(current)) {
        if (current.isEmpty() || cap.isEmpty()) return t;
        at(i).caption = current;
    }
    t.batchPosition = Value(i + 1);
    // Any word but "APPEND" removes the marker, wherever it was set.
    markerAction(-1, QStringLiteral("UNDO"));
    return t;
}

int BatchTray::append() {
    // Places 0 and 1 are skipped, so the first candidate is index 2 (position 3).
    const int f = firstFree();
    if (f == -1) return -1;
    // The free place itself counts as marked: the marker step clears it before marking it.
    marked_ = f;
    markerAction(f, QStringLiteral("APPEND"));
    return f;
}

QString BatchTray::sampleLine(const QString& position, const QString& sampleId,
                              std::optional<int> viscosityClass, std::optional<QString> volume) {
    if (!viscosityClass || !volume) return QString();
    return sampleline::compose(position, sampleId, *viscosityClass, *volume);
}

// Trimming strips the CR LF of the caption; keys are 1-based positions, so index 2 becomes key 3.
std::map<int, QString> BatchTray::filledPlaces() const {
    std::map<int, QString> out;
    for (int i = 0; i < kPlaces; ++i) {
        const QString id = places_[static_cast<std::size_t>(i)].caption.trimmed();
        if (shown(i) && !id.isEmpty()) out.emplace(i + 1, id);
    }
    return out;
}

}  // namespace pcb
