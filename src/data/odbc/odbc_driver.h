// The gateway's driver on unixODBC's C API (FreeTDS behind it in production).
//
// One RAII owner per handle kind (environment, connection, statement): move-only, freed in
// noexcept destructors. Every ODBC call goes through one checked function that collects the
// diagnostic records (SQLSTATE, native number, text) of the handle it used.
//
// A connection executes literal text with SQLExecDirectW (no parameters, autocommit on,
// forward-only cursor): it reaches the server as a plain SQL batch. All rows of the first
// result that has columns are read at once into the ResultSet, so nothing keeps the
// connection after execute() returns.
//
// The gateway calls open() and execute() on a worker thread and frees the connection there;
// cancel() comes from the waiting thread (SQLCancel is the ODBC call meant for that).
#pragma once

#include <memory>
#include <mutex>

#include "data/gateway.h"

namespace pcb::odbc {

class OdbcDriver : public DbDriver {
public:
    OdbcDriver();
    ~OdbcDriver() override;
    OdbcDriver(const OdbcDriver&) = delete;
    OdbcDriver& operator=(const OdbcDriver&) = delete;

    std::unique_ptr<DbConnection> open(const QString& connectionString, int loginTimeoutSeconds,
                                       int queryTimeoutSeconds,
                                       std::vector<DbDiag>* error) override;

    struct Environment;  // the shared environment handle

private:
    std::mutex envMutex_;
    std::shared_ptr<Environment> env_;  // created on first open; connections share it
};

}  // namespace pcb::odbc
