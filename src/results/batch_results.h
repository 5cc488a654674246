// The batch's results: the vials of a result file matched to the filled places of the batch
// whose run file the counter read, coded by ISO 4406, flagged, and each judged: may it be
// sent to the LIMS, and if not, why. The control standard (PRCCTRL) is checked against its
// certified code; while it is outside it, or has no result, no sample of the batch is sent.
//
// A pure function of the file, the batch's places and the profile: the LIMS reads that give
// the places are elsewhere (batches/batch_lookup.h), the window and the command line only
// show what comes out.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/result_profile.h"
#include "results/flags.h"
#include "results/iso4406.h"
#include "results/result_file.h"

namespace pcb::results {

// The sample id of the control standard.
inline constexpr const char* kControlId = "PRCCTRL";
bool isControlId(const QString& sampleId);

// A filled place of the batch as the LIMS gives it (get_batch_samples).
struct BatchPlace {
    int position = 0;
    QString sampleId;    // trimmed
    QString sampleType;  // "SAMPLE", "STANDARD", "BLANK"
};

// The flag in words as the report writes them (English, lower case): "low count", ...
QString flagText(Flag flag);

enum class Sending {
    Ready,   // may be sent
    Review,  // may be sent once the technician has accepted it (see `why`)
    Held,    // not sent (see `why`); a sample that the control gate holds is Held too
};

struct PlaceResult {
    int position = 0;  // the batch's place; for a vial not in the batch, the file's position
    QString sampleId;
    QString sampleType;  // as the batch gives it; "" for a vial not in the batch
    bool inBatch = true;
    bool isControl = false;

    std::optional<Vial> vial;  // the file's vial for this place; none: no result
    Counts perMl{};            // what would be sent: averaged counts, rounded to 0.01 per mL
    double volume = 0;         // the analysed volume that would be sent, mL
    iso4406::Code code;        // valid when there is a vial with an accepted repeat
    bool hasCode = false;
    std::vector<Flag> flags;

    Sending sending = Sending::Held;
    QStringList why;  // why it is held or needs review, one sentence each; empty when Ready

    bool has(Flag f) const;
    QString flagsText() const;  // the flags' words joined by ", "
};

struct ControlCheck {
    enum class State { Within, Outside, NoResult, Absent };
    State state = State::Absent;
    QString text;  // one line for the technician, e.g. "Control standard 17/15/12 is within ..."
    bool opensGate() const { return state == State::Within; }
};

struct BatchResults {
    QString batchName;
    QString batchId;
    // The batch's filled places in position order, then the file's vials that match no place.
    std::vector<PlaceResult> rows;
    ControlCheck control;
    std::vector<BadLine> strayLines;  // bad lines of the file that name no vial

    int count(Sending s) const;
};

// Matches the file's vials to the batch's places and judges each; see the top of this file.
BatchResults matchResults(const ResultFile& file, const std::vector<BatchPlace>& places,
                          const ResultProfile& profile);

}  // namespace pcb::results
