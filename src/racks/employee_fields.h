// The few fields of the logged-in technician that the rack statements need: the employee
// number, the station name, the laboratory code and the full name. Read through these helpers
// so the rack code does not care whether the employee record offers fields or getters.
#pragma once

#include <QString>
#include <cstdint>

#include "common/app_state.h"
#include "common/value.h"
#include "station/employee.h"

namespace pcb::emp {

namespace detail {
template <class E>
Value empNum(E& e) {
    if constexpr (requires { e.Emp_Num(); })
        return Value(static_cast<int>(e.Emp_Num()));
    else if constexpr (requires { e.Emp_Num; })
        return Value(static_cast<int>(e.Emp_Num));
    else
        return Value(-1);
}
template <class E>
QString station(E& e) {
    if constexpr (requires { e.Station(); })
        return QString(e.Station());
    else if constexpr (requires { e.Station; })
        return QString(e.Station);
    else
        return QString();
}
template <class E>
QString labCode(E& e) {
    if constexpr (requires { e.Lab_Code(); })
        return QString(e.Lab_Code());
    else if constexpr (requires { e.Lab_Code; })
        return QString(e.Lab_Code);
    else
        return QStringLiteral("KESTRA");
}
template <class E>
QString fullName(E& e) {
    if constexpr (requires { e.Full_name(); })
        return Value(e.Full_name()).toText();
    else if constexpr (requires { e.Full_name; })
        return Value(e.Full_name).toText();
    else
        return QString();
}
}  // namespace detail

// The employee number (-1 when nobody is logged in).
inline Value empNum(AppState& app) {
    return detail::empNum(app.currentEmployee());
}
inline QString station(AppState& app) {
    return detail::station(app.currentEmployee());
}
inline QString labCode(AppState& app) {
    return detail::labCode(app.currentEmployee());
}
inline QString fullName(AppState& app) {
    return detail::fullName(app.currentEmployee());
}

}  // namespace pcb::emp
