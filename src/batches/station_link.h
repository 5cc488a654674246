// What the batch code reads from, and marks on, the rack being worked. Kept in one place so
// the batch code depends on that record through these few calls only.
#pragma once

#include <QString>
#include <cstdint>

#include "common/value.h"

namespace pcb {
class AppState;

namespace link {
// Rack_Desc and Rack_id of CurrentRack.
QString rackDesc(AppState& app);
QString rackId(AppState& app);

// Rack position record Pos(k) (1-based): isSaved := false, Status := "DONE". Nothing when k
// is out of range.
void markRackPositionDone(AppState& app, int k);
}  // namespace link
}  // namespace pcb
