// The batch of a result file, found in the LIMS by its name (the run file the counter read is
// named after the batch): its id from labrack.dbo.instrument_batch_log, its filled places from
// get_batch_samples. A thin read over the gateway; what the places mean for the results is
// results/batch_results.h.
#pragma once

#include <QString>
#include <vector>

#include "common/said.h"
#include "results/batch_results.h"

namespace pcb {
class AppState;

struct BatchLookup {
    enum class Kind {
        Found,
        NotFound,   // no batch of that name in the station's test group
        Ambiguous,  // more than one batch of that name
        NoAnswer,   // the LIMS gave no answer (cannot be reached, or the statement failed)
    };
    Kind kind = Kind::NoAnswer;
    QString batchId;
    QString batchName;
    std::vector<results::BatchPlace> places;  // filled places from position 3 on
    Said why;  // for anything but Found: one sentence for the technician
};

// Looks the batch up by name through app's gateway, for the station's test group.
BatchLookup lookUpBatch(AppState& app, const QString& batchName);

}  // namespace pcb
