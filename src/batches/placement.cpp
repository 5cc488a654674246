#include "batches/placement.h"

#include "batches/batch.h"
#include "common/app_state.h"
#include "racks/rack.h"

namespace pcb {

Placement rackPlacement(Rack& rack, int Index, const QString& sampleId) {
    Placement p;
    p.sampleId = sampleId;
    p.kind = QStringLiteral("SAMPLE");
    p.rackIndex = Index;
    if (const RackPositions* r = rack.Pos.find(Index + 1)) {
        p.fromRack = true;
        p.KV40C_Actual = r->KV40C_Actual;
        p.KV40C_Fluid = r->KV40C_Fluid;
        p.Sample_Desc = r->Sample_Desc;
    }
    return p;
}

Placement standardPlacement() {
    Placement p;
    p.sampleId = QStringLiteral("PRCCTRL");
    p.kind = QStringLiteral("STANDARD");
    return p;
}

PlacementOutcome placementOutcome(bool answered, const Value& error, const Value& message) {
    if (!answered) return {PlacementOutcome::Kind::Unanswered, {}};
    if (error.toInt16() == std::int16_t{0}) return {PlacementOutcome::Kind::Placed, {}};
    const QString text = conv::trim(message.toText());
    if (!text.isEmpty()) return {PlacementOutcome::Kind::Refused, Said::plain(text)};
    // A refusal without a MESSAGE would otherwise pass unseen (an empty alert is not shown).
    return {PlacementOutcome::Kind::Refused, refusedWithoutReason(conv::trim(error.toText()))};
}

void recordPlacement(AppState& app, const Placement& p) {
    app.CurrentSampleId = p.sampleId;
    app.SampleKind = p.kind;
    Rack& rack = app.currentRack();
    rack.curr_Position = p.fromRack ? rack.Pos.find(p.rackIndex + 1) : nullptr;
}

void recordPlacementDone(AppState& app, bool placed, const QString& keptSampleId) {
    if (placed) {
        app.CurrentSampleId = keptSampleId;
    } else {
        app.SampleKind.clear();
        app.CurrentSampleId.clear();
    }
    app.currentRack().curr_Position = nullptr;
}

}  // namespace pcb
