// The rack being worked and its tube positions.
// Placeholder: completed with the rack record.
#pragma once

#include <QString>
#include <cstdint>

namespace pcb {
class AppState;

class Rack {
public:
    explicit Rack(AppState& app) : app_(app) {}

private:
    AppState& app_;
};
}  // namespace pcb
