// The station log's line for each LIMS statement of the gateway (category pcbench.lims): the
// statement as statementText shows it, its duration, rows and retries and, on failure, the
// SQLSTATE and native error of the last attempt.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <vector>

#include "data/gateway.h"

namespace pcb::stationlog {

// Diagnostics on one line, as the log shows them: "SQLSTATE native N text" joined by " / ", the
// password the connection string carries hidden; "no diagnostics" when there are none.
QString diagnosticsText(const std::vector<DbDiag>& diags, const QString& connectionString);

// One LIMS statement of the gateway, from the call to its outcome: created when the call
// starts, told what each connect and execution gave, and written once at the end.
class StatementTrace {
public:
    // connectionString: the password it carries never reaches the log.
    StatementTrace(const QString& statement, const QString& connectionString);
    void connectFailed(const std::vector<DbDiag>& errors);
    void executed(const ExecResult& r);
    void finish(const ResultSet& result);

private:
    QString statement_;
    QString connectionString_;
    QElapsedTimer timer_;
    int executions_ = 0;
    bool connectFailed_ = false;
    std::vector<DbDiag> errors_;  // of the last attempt
};

}  // namespace pcb::stationlog
