// Schema and demo data of the simulated LIMS, compiled into the program from sim/fixtures.
#pragma once

namespace lims::fixtures {

const char* schemaSql();
const char* demoSql();

}  // namespace lims::fixtures
