// The open instrument batch and its 104 tray positions.
// Placeholder: completed with the batch record.
#pragma once

#include <QString>
#include <cstdint>

namespace pcb {
class AppState;

class Batch {
public:
    explicit Batch(AppState& app) : app_(app) {}

private:
    AppState& app_;
};
}  // namespace pcb
