#include "batches/station_link.h"

#include "common/app_state.h"
#include "racks/rack.h"

namespace pcb::link {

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
