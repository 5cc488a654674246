// The technician at the station (filled by a password check against the LIMS).
// Placeholder: completed with the employee record.
#pragma once

#include <QString>
#include <cstdint>

namespace pcb {
class AppState;

class Employee {
public:
    explicit Employee(AppState& app) : app_(app) {}

private:
    AppState& app_;
};
}  // namespace pcb
