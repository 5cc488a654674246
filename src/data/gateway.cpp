#include "data/gateway.h"

#include <QRegularExpression>

namespace pcb {

ResultSet::ResultSet(QStringList columns, std::vector<std::vector<Value>> rows)
    : open_(true), rows_(std::move(rows)) {
    for (const QString& c : columns) columns_.append(c.toUpper());
}

int ResultSet::indexOf(const QString& name) const {
    const QString key = name.toUpper();
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i) == key) return i;
    return -1;
}

Value ResultSet::field(const QString& name) const {
    if (eof()) return {};
    const int i = indexOf(name);
    if (i < 0) return {};
    const auto& row = rows_[row_];
    return static_cast<std::size_t>(i) < row.size() ? row[static_cast<std::size_t>(i)] : Value{};
}

Gateway::Gateway(DbDriver& driver, QString& connectionString, AlertFn showAlert)
    : driver_(driver), connectionString_(connectionString), showAlert_(std::move(showAlert)) {}

QString Gateway::fallbackConnectionString() {
    return QStringLiteral(
        "DRIVER={Microsoft Access Driver (*.mdb)}; DBQ=dilG215.mdb; DefaultDIR=C:\\pcbench; ");
}

QString Gateway::dataSourceName(const QString& connectionString) {
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*(DSN|SERVER)\\s*=\\s*([^;]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(connectionString);
    if (m.hasMatch()) return m.captured(2).trimmed();
    return QStringLiteral("(unnamed data source)");
}

QString Gateway::messagesText(const std::vector<DbDiag>& messages, int* count) {
    QString text;
    int n = 0;
    for (const DbDiag& m : messages) {
        if (m.native == 0) continue;
        ++n;
        text += QStringLiteral("Error[") + QString::number(m.native) + QStringLiteral("]\r\n\r\n") +
                m.text + QStringLiteral("\r\n\r\n\r\n");
    }
    if (count) *count = n;
    return text;
}

int Gateway::Report_DB_Errors(const std::vector<DbDiag>& messages, bool show,
                              const AlertFn& showAlert) {
    if (messages.empty()) return 0;
    int count = 0;
    const QString text = messagesText(messages, &count);
    if (!text.isEmpty() && show && showAlert) showAlert(text);
    return count;
}

ResultSet Gateway::Run_SQL(const QString& statement, bool showErrors) {
    // A top-level call starts the execution count at 1; the retries below share it.
    retryCount_ = 1;
    ResultSet result;
    for (;;) {
        const QString text = statement;  // the caller's text is never changed
        if (connectionString_.isEmpty()) connectionString_ = fallbackConnectionString();

        std::vector<DbDiag> openErrors;
        std::unique_ptr<DbConnection> connection =
            driver_.open(connectionString_, kLoginTimeoutSeconds, kQueryTimeoutSeconds, &openErrors);
        if (!connection) {
            // The LIMS cannot be reached: the caller gets the empty result; the technician is
            // told once per outage, with the data source named and nothing of the credentials.
            if (!unreachableReported_ && showAlert_) {
                unreachableReported_ = true;
                QString why;
                for (const DbDiag& d : openErrors) {
                    if (!why.isEmpty()) why += QStringLiteral("\r\n");
                    why += d.text;
                }
                showAlert_(QStringLiteral("The LIMS cannot be reached (data source ") +
                           dataSourceName(connectionString_) + QStringLiteral(").\r\n\r\n") +
                           why + QStringLiteral("\r\n\r\nThe station keeps trying with every action."));
            }
            break;
        }
        unreachableReported_ = false;

        ExecResult r = connection->execute(text);
        if (r.ok) {
            Report_DB_Errors(r.messages, showErrors, showAlert_);
            result = std::move(r.result);
            break;
        }
        // The driver may report one timeout in several records (HYT00 and HY008): an
        // execution counts once.
        bool timedOut = false;
        for (const DbDiag& d : r.errors)
            if (d.sqlState == QLatin1String(kTimeoutSqlState) || d.native == kProviderTimeoutNumber)
                timedOut = true;
        if (timedOut) ++retryCount_;
        connection.reset();  // a retry always runs on a fresh connection
        if (!(timedOut && retryCount_ <= kRetryLimit)) break;
    }
    retryCount_ = 0;
    return result;
}

}  // namespace pcb
