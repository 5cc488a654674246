// The few fields of the logged-in technician that the rack, batch and result statements need:
// the employee number, the station name, the laboratory code and the full name.
#pragma once

#include <QString>

#include "common/app_state.h"
#include "common/value.h"
#include "station/employee.h"

namespace pcb::emp {

// The employee number (-1 when nobody is logged in).
inline Value empNum(AppState& app) {
    return Value(static_cast<int>(app.currentEmployee().Emp_Num));
}
inline QString station(AppState& app) {
    return app.currentEmployee().Station;
}
inline QString labCode(AppState& app) {
    return app.currentEmployee().Lab_Code;
}
inline QString fullName(AppState& app) {
    return app.currentEmployee().Full_name.toText();
}

}  // namespace pcb::emp
