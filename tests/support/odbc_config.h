// A private ODBC set-up for tests: odbcinst.ini (driver FreeTDS), odbc.ini (DSN
// LIMSLINK_ODBC on 127.0.0.1:port) and freetds.conf in one folder, with ODBCSYSINI, ODBCINI
// and FREETDSCONF pointed at them. The environment is process-wide: the last call wins.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Path of the FreeTDS ODBC driver on this machine; throws when it is not installed.
std::string findTdsDriver();
// With caFile the DSN names a freetds.conf entry for localhost:port that requires encryption
// and checks the server's certificate against caFile and its host name (FreeTDS applies a
// CA file only from such an entry).
void writeOdbcConfig(const std::filesystem::path& folder, int port, const std::string& caFile = "");

// unixODBC caches what it read from odbc.ini for 20 s, whatever the file or ODBCINI say
// meanwhile, so servers started one after another in one test process share one port:
// the first is given a free port, the later ones ask for the same (0 = none yet).
int stickyPort();
void setStickyPort(int port);

}  // namespace testsupport
