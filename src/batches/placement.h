// One placement of a vial on the open batch, as a value handed down the road from the touch
// that starts it (a rack position, or the standard button) through the batch window and the
// pre-dilution dialog to the LIMS, and the outcome handed back up.
#pragma once

#include <QString>
#include <optional>

#include "common/said.h"
#include "common/value.h"

namespace pcb {
class AppState;
class Rack;

struct Placement {
    QString sampleId;  // the lab number, or "PRCCTRL" for the standard
    QString kind;      // "SAMPLE" or "STANDARD"
    // The rack position touched (none for the standard) and its viscosities.
    int rackIndex = -1;  // 0-based position on the rack
    bool fromRack = false;
    Value KV40C_Actual;
    Value KV40C_Fluid;
    QString Sample_Desc;
    Value batchPosition;  // the 1-based batch place, once chosen
    QString mode;         // the batch window's mode: "DEFAULT" or "EDIT"

    bool standard() const { return kind == QLatin1String("STANDARD"); }
    bool editing() const { return mode == QLatin1String("EDIT"); }
};

struct PlacementOutcome {
    enum class Kind {
        Placed,      // the LIMS took it (ERROR 0)
        Refused,     // the LIMS answered a refusal; message says why
        Unanswered,  // nothing was sent, or no row came back
        Cancelled,   // the technician left without placing
    };
    Kind kind = Kind::Cancelled;
    Said message;

    bool placed() const { return kind == Kind::Placed; }
    bool refused() const { return kind == Kind::Refused; }
    static PlacementOutcome cancelled() { return {}; }
};

// The placement a touch on rack position Index (0-based) starts: the sample with that lab
// number, and the position's viscosities when the rack holds that position.
Placement rackPlacement(Rack& rack, int Index, const QString& sampleId);
// The placement the standard button starts: the control standard "PRCCTRL".
Placement standardPlacement();

// The outcome of an answer to the placing statement: no row is Unanswered; ERROR 0 is Placed;
// anything else is Refused with the message the LIMS gave (or, without one, its ERROR).
PlacementOutcome placementOutcome(bool answered, const Value& error, const Value& message);

// The record of the last placement the station keeps (CurrentSampleId, SampleKind and the
// rack's curr_Position), written here only. The rack position pointer is cleared when the
// placement is done.
void recordPlacement(AppState& app, const Placement& p);
void recordPlacementDone(AppState& app, bool placed, const QString& keptSampleId);

}  // namespace pcb
