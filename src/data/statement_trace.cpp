#include "data/statement_trace.h"

#include "common/settings.h"
#include "common/station_log.h"

namespace pcb::stationlog {

namespace {

QString ms(const QElapsedTimer& t) {
    return QString::number(t.elapsed()) + QStringLiteral(" ms");
}

}  // namespace

QString diagnosticsText(const std::vector<DbDiag>& diags, const QString& connectionString) {
    QString text;
    for (const DbDiag& d : diags) {
        if (!text.isEmpty()) text += QStringLiteral(" / ");
        // A driver may echo the connection string: its password never reaches the log.
        text += d.sqlState + QStringLiteral(" native ") + QString::number(d.native) +
                QLatin1Char(' ') + oneLine(redactPassword(d.text.trimmed(), connectionString));
    }
    return text.isEmpty() ? QStringLiteral("no diagnostics") : text;
}

StatementTrace::StatementTrace(const QString& statement, const QString& connectionString)
    : statement_(statement), connectionString_(connectionString) {
    timer_.start();
}

void StatementTrace::connectFailed(const std::vector<DbDiag>& errors) {
    connectFailed_ = true;
    errors_ = errors;
}

void StatementTrace::executed(const ExecResult& r) {
    ++executions_;
    connectFailed_ = false;
    if (r.ok)
        errors_.clear();
    else
        errors_ = r.errors;
}

void StatementTrace::finish(const ResultSet& result) {
    if (!lcLims().isInfoEnabled() && !lcLims().isWarningEnabled()) return;
    const QString text = statementText(statement_);
    const int retries = executions_ > 1 ? executions_ - 1 : 0;
    const QString retryText = retries == 0   ? QString()
                              : retries == 1 ? QStringLiteral(", after 1 retry")
                                             : QStringLiteral(", after %1 retries").arg(retries);
    if (connectFailed_) {
        qCWarning(lcLims).noquote() << text + QStringLiteral(" | ") + ms(timer_) + retryText +
                                           QStringLiteral(", not sent: no connection: ") +
                                           diagnosticsText(errors_, connectionString_);
    } else if (!result.isOpen()) {
        qCWarning(lcLims).noquote() << text + QStringLiteral(" | ") + ms(timer_) + retryText +
                                           QStringLiteral(", failed: ") +
                                           diagnosticsText(errors_, connectionString_);
    } else {
        const auto rows = result.rowCount();
        qCInfo(lcLims).noquote() << text + QStringLiteral(" | ") + ms(timer_) +
                                        QStringLiteral(", ") + QString::number(rows) +
                                        (rows == 1 ? QStringLiteral(" row")
                                                   : QStringLiteral(" rows")) +
                                        retryText;
    }
}

}  // namespace pcb::stationlog
