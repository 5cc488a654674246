/*
 * Matches a result file's vials to the batch's places and decides for each whether it may be sent.
 * matchResults builds one row per place in position order, attaches vials in two passes, then
 * fills each attached row's values, code and flags from its vial. The control standard is checked
 * over all rows before any row is judged, because every sample's judgement reads the control's
 * outcome. Vials that match no place become extra rows, judged last and appended after the batch's
 * rows.
 */
#include "results/batch_results.h"

#include <algorithm>
#include <cmath>

namespace pcb::results {

// Trims and ignores case, so " prcctrl" also counts as the control standard.
bool isControlId(const QString& sampleId) {
    return sampleId.trimmed().compare(QLatin1String(kControlId), Qt::CaseInsensitive) == 0;
}

// Lower-cases the untranslated English words, so the report reads "low count" whatever the
// window's language.
QString flagText(Flag flag) {
    return flagSource(flag).toLower();
}

bool PlaceResult::has(Flag f) const {
    return std::find(flags.begin(), flags.end(), f) != flags.end();
}

QString PlaceResult::flagsText() const {
    QStringList words;
    for (const Flag f : flags) words.append(flagText(f));
    return words.join(QStringLiteral(", "));
}

// Counts every row with the given sending state, the appended stray vials included.
int BatchResults::count(Sending s) const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                          [s](const PlaceResult& r) { return r.sending == s; }));
}

namespace {

// What is sent is what the codes are read from: averages to 0.01 per mL.
double sentValue(double v) {
    // Rounds to two decimals, e.g. 12.346 gives 1234.6, then 1235, then 12.35. Codes are computed
    // from this rounded value, so the code matches what would be sent.
    return std::round(v * 100.0) / 100.0;
}

QString number(double v) {
    if (std::isinf(v)) return QStringLiteral("infinitely");
    // Two decimals below 10 and one from 10 up: 3.456 gives "3.46", 12.34 gives "12.3".
    return QString::number(v, 'f', v < 10 ? 2 : 1);
}

void fillFromVial(PlaceResult& row) {
    const Vial& v = *row.vial;
    if (v.hasBadLines()) row.flags.push_back(Flag::BadLines);
    // A vial with bad lines and no accepted repeat gets only BadLines, not NoRepeat, and no code.
    // With accepted repeats it still gets a code, but vialProblems lists its bad lines, so judge
    // holds it.
    if (v.acceptedRepeats == 0) {
        if (!v.hasBadLines()) row.flags.push_back(Flag::NoRepeat);
        return;
    }
    for (std::size_t i = 0; i < row.perMl.size(); ++i) row.perMl[i] = sentValue(v.perMl[i]);
    row.volume = sentValue(v.volume);
    row.code = iso4406::code({row.perMl[0], row.perMl[1], row.perMl[2]},
                             {v.counted[0], v.counted[1], v.counted[2]});
    row.hasCode = true;
    // LowCount is set when any one of the three scale numbers was built from too few counted
    // particles.
    if (std::any_of(row.code.numbers.begin(), row.code.numbers.end(),
                    [](const iso4406::ScaleNumber& s) { return s.fewCounted; }))
        row.flags.push_back(Flag::LowCount);
    if (v.spread) row.flags.push_back(Flag::RepeatSpread);
}

// Why a vial's own result cannot serve (bad lines, no repeat), one sentence each.
QStringList vialProblems(const PlaceResult& row) {
    QStringList why;
    // A row without a vial has exactly this one reason; bad lines and NoRepeat are only read from
    // a vial.
    if (!row.vial) return {QStringLiteral("the result file has no result for it")};
    for (const BadLine& b : row.vial->badLines) why.append(QStringLiteral("bad ") + b.text());
    if (row.has(Flag::NoRepeat))
        why.append(
            QStringLiteral("it has no accepted repeat (the first repeat is discarded by "
                           "the profile)"));
    return why;
}

QString certified(const ResultProfile& p) {
    return certifiedCodeText(p.controlCode) + QStringLiteral(" \u00b1 %1").arg(p.controlTolerance);
}

// Only control rows of the batch are checked; a stray control vial is skipped. A control with no
// code, a vial problem or a wrong position counts as missing and is not compared with the code.
// Only a control found outside the code gets ControlOutside.
ControlCheck checkControl(std::vector<PlaceResult>& rows, const ResultProfile& p) {
    ControlCheck c;
    QStringList within, outside, missing;
    for (PlaceResult& r : rows) {
        if (!r.isControl || !r.inBatch) continue;
        const QString at = QStringLiteral("position %1").arg(r.position);
        if (!r.hasCode || !vialProblems(r).isEmpty() || r.has(Flag::WrongPosition)) {
            missing.append(at);
        } else if (iso4406::within(r.code, p.controlCode, p.controlTolerance)) {
            within.append(r.code.text() + QStringLiteral(" at ") + at);
        } else {
            r.flags.push_back(Flag::ControlOutside);
            outside.append(r.code.text() + QStringLiteral(" at ") + at);
        }
    }
    const QString code = certified(p);
    const QString held = QStringLiteral(": no sample of the batch is sent.");
    // One control outside wins over any missing one, and missing wins over absent. The state is
    // Within only when every control of the batch is usable and within its code.
    if (!outside.isEmpty()) {
        c.state = ControlCheck::State::Outside;
        c.text = QStringLiteral("The control standard is outside its certified code ") + code +
                 QStringLiteral(" (") + outside.join(QStringLiteral(", ")) + QStringLiteral(")") +
                 held;
    } else if (!missing.isEmpty()) {
        c.state = ControlCheck::State::NoResult;
        c.text = QStringLiteral("The control standard has no usable result (") +
                 missing.join(QStringLiteral(", ")) + QStringLiteral(")") + held;
    } else if (within.isEmpty()) {
        c.state = ControlCheck::State::Absent;
        c.text = QStringLiteral("The batch has no control standard (") + QLatin1String(kControlId) +
                 QStringLiteral(")") + held;
    } else {
        c.state = ControlCheck::State::Within;
        c.text = QStringLiteral("The control standard is within its certified code ") + code +
                 QStringLiteral(" (") + within.join(QStringLiteral(", ")) + QStringLiteral(").");
    }
    return c;
}

void judge(PlaceResult& r, const ControlCheck& control, const ResultProfile& p) {
    // Cleared first, so judging a row again does not pile up reasons.
    r.why.clear();
    if (!r.inBatch) {
        r.sending = Sending::Held;
        r.why.append(QStringLiteral("it is not a sample of this batch"));
        r.why.append(vialProblems(r));
        r.why.removeAll(QString());
        return;
    }
    // A control of the batch is always Held, whatever its own result; it acts on the samples only
    // through the gate.
    if (r.isControl) {
        r.sending = Sending::Held;
        r.why.append(QStringLiteral("the control standard is checked, not sent"));
        return;
    }
    // The type is compared ignoring case; any other type, e.g. STANDARD or BLANK, becomes a hold
    // reason.
    if (r.sampleType.compare(QLatin1String("SAMPLE"), Qt::CaseInsensitive) != 0)
        r.why.append(QStringLiteral("only samples are sent; this place holds a ") +
                     (r.sampleType.isEmpty() ? QStringLiteral("place of no type") : r.sampleType));
    r.why.append(vialProblems(r));
    if (r.has(Flag::WrongPosition))
        r.why.append(QStringLiteral("the result file puts it at position %1, the batch at %2")
                         .arg(r.vial->position)
                         .arg(r.position));
    // While the gate is closed, every sample carries the control's sentence as one of its reasons
    // and so is held.
    if (!control.opensGate()) r.why.append(control.text);
    // All hold reasons are gathered before this test, so a held row lists every reason, not only
    // the first.
    if (!r.why.isEmpty()) {
        r.sending = Sending::Held;
        return;
    }
    // Review is reached only when there is no hold reason; a spread on its own never holds a
    // sample.
    if (r.has(Flag::RepeatSpread)) {
        r.sending = Sending::Review;
        r.why.append(QStringLiteral("its repeats disagree: the >=5 \u00b5m counts lie %1 times "
                                    "apart (more than %2)")
                         .arg(number(r.vial->spreadFactor), number(p.repeatSpread)));
        return;
    }
    r.sending = Sending::Ready;
}

}  // namespace

BatchResults matchResults(const ResultFile& file, const std::vector<BatchPlace>& places,
                          const ResultProfile& profile) {
    BatchResults out;
    out.strayLines = file.strayLines;
    // Sorts a copy; stable_sort keeps the LIMS's order among places that share a position.
    std::vector<BatchPlace> sorted = places;
    std::stable_sort(sorted.begin(), sorted.end(), [](const BatchPlace& a, const BatchPlace& b) {
        return a.position < b.position;
    });
    for (const BatchPlace& place : sorted) {
        PlaceResult r;
        r.position = place.position;
        r.sampleId = place.sampleId.trimmed();
        r.sampleType = place.sampleType.trimmed();
        r.isControl = isControlId(r.sampleId);
        out.rows.push_back(std::move(r));
    }

    // Each vial to the place of its sample id at its position; then those left over to a place
    // of their sample id that has none (at another position); the rest are not in the batch.
    std::vector<const Vial*> left;
    // First pass: the position and the sample id must both match, and each place takes at most one
    // vial, the first in file order. It runs over all vials before the second pass, so an exact
    // match always beats a match on the id alone.
    for (const Vial& v : file.vials) {
        auto it = std::find_if(out.rows.begin(), out.rows.end(), [&v](const PlaceResult& r) {
            return !r.vial && r.position == v.position && r.sampleId == v.sampleId;
        });
        if (it != out.rows.end())
            it->vial = v;
        else
            left.push_back(&v);
    }
    std::vector<PlaceResult> strays;
    // Second pass: a leftover vial takes the first place, in position order, that has its id and
    // still no vial, and is flagged WrongPosition. A sample at 5 in the batch but read at 7 thus
    // lands on place 5. Otherwise it becomes a stray row at its file position, outside the batch.
    for (const Vial* v : left) {
        auto it = std::find_if(out.rows.begin(), out.rows.end(), [v](const PlaceResult& r) {
            return !r.vial && r.sampleId == v->sampleId;
        });
        if (it != out.rows.end()) {
            it->vial = *v;
            it->flags.push_back(Flag::WrongPosition);
            continue;
        }
        PlaceResult r;
        r.position = v->position;
        r.sampleId = v->sampleId;
        r.inBatch = false;
        r.isControl = isControlId(v->sampleId);
        r.vial = *v;
        r.flags.push_back(Flag::NotInBatch);
        strays.push_back(std::move(r));
    }
    // A place still without a vial gets NoResult and keeps zero counts and no code.
    for (PlaceResult& r : out.rows) {
        if (r.vial)
            fillFromVial(r);
        else
            r.flags.push_back(Flag::NoResult);
    }
    for (PlaceResult& r : strays) fillFromVial(r);

    // Must run after every row is filled and before any judge call: it reads the codes and adds
    // ControlOutside, and judge reads its state.
    out.control = checkControl(out.rows, profile);
    for (PlaceResult& r : out.rows) judge(r, out.control, profile);
    for (PlaceResult& r : strays) judge(r, out.control, profile);
    // Strays are appended only after judging, so rows holds the batch's places in position order,
    // then the strays in file order.
    out.rows.insert(out.rows.end(), std::make_move_iterator(strays.begin()),
                    std::make_move_iterator(strays.end()));
    return out;
}

}  // namespace pcb::results
