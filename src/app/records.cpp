// The station's records: the logged-in employee, the rack being worked and the open batch.
// Each exists once for the whole run and is made when first used; AppState hands them out.
// They live here, above every feature folder, so that the common code below them needs none
// of their types.
#include <memory>

#include "batches/batch.h"
#include "common/app_state.h"
#include "racks/rack.h"
#include "station/employee.h"

namespace pcb {

struct StationRecords {
    std::unique_ptr<Employee> employee;
    std::unique_ptr<Rack> rack;
    std::unique_ptr<Batch> batch;
};

StationRecords& AppState::records() {
    if (!records_) records_ = std::make_shared<StationRecords>();
    return *records_;
}

Employee& AppState::currentEmployee() {
    StationRecords& r = records();
    if (!r.employee) r.employee = std::make_unique<Employee>(*this);
    return *r.employee;
}

Rack& AppState::currentRack() {
    StationRecords& r = records();
    if (!r.rack) r.rack = std::make_unique<Rack>(*this);
    return *r.rack;
}

Batch& AppState::currentBatch() {
    StationRecords& r = records();
    if (!r.batch) r.batch = std::make_unique<Batch>(*this);
    return *r.batch;
}

}  // namespace pcb
