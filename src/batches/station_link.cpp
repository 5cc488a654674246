#include "batches/station_link.h"

#include "common/app_state.h"
#include "racks/rack.h"
#include "station/employee.h"

namespace pcb::link {

Value employeeNumber(AppState&) {
    return Value(-1);
}
QString rackDesc(AppState&) {
    return {};
}
QString rackId(AppState&) {
    return {};
}
RackItem currentRackPosition(AppState&) {
    return {};
}
void markRackPositionDone(AppState&, int) {}

}  // namespace pcb::link
