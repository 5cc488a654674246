// A private ODBC set-up for tests: odbcinst.ini (driver FreeTDS), odbc.ini (DSN
// LIMSLINK_ODBC on 127.0.0.1:port) and freetds.conf in one folder, with ODBCSYSINI, ODBCINI
// and FREETDSCONF pointed at them. The environment is process-wide: the last call wins.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Path of the FreeTDS ODBC driver on this machine; throws when it is not installed.
std::string findTdsDriver();
void writeOdbcConfig(const std::filesystem::path& folder, int port);

}  // namespace testsupport
