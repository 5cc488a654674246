#include "batches/station_link.h"

#include "common/app_state.h"
#include "racks/rack.h"
#include "station/employee.h"

namespace pcb::link {

Value employeeNumber(AppState& app) {
    return Value(static_cast<int>(app.currentEmployee().Emp_Num));
}

QString rackDesc(AppState& app) {
    return app.currentRack().Rack_Desc;
}

QString rackId(AppState& app) {
    return app.currentRack().Rack_id;
}

void markRackPositionDone(AppState& app, int k) {
    if (RackPositions* p = app.currentRack().Pos.find(k)) {
        p->isSaved = false;
        p->Status = QStringLiteral("DONE");
    }
}

}  // namespace pcb::link
