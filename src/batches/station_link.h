// What the batch code reads from, and marks on, the records of the other station parts: the
// logged-in employee and the rack being worked. Kept in one place so the batch code depends
// on those records through these few calls only.
#pragma once

#include <QString>
#include <cstdint>

#include "common/value.h"

namespace pcb {
class AppState;

namespace link {
// Emp_Num of CurrentEmployee (-1 when nobody is logged in).
Value employeeNumber(AppState& app);
// Rack_Desc and Rack_id of CurrentRack.
QString rackDesc(AppState& app);
QString rackId(AppState& app);

// Rack position record Pos(k) (1-based): isSaved := false, Status := "DONE". Nothing when k
// is out of range.
void markRackPositionDone(AppState& app, int k);
}  // namespace link
}  // namespace pcb
