#include "app/cli_session.h"

#include <QCoreApplication>

#include "common/language.h"
#include "common/settings.h"
#include "common/station_log.h"
#include "data/gateway.h"
#include "data/odbc/odbc_driver.h"
#include "data/statement_trace.h"

namespace pcb::cli {

void printTo(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
}

void quietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    printTo(stderr, text + QLatin1Char('\n'));
}

namespace {
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(pcbench)
};

// Why the station log cannot be written, when it cannot ("" else).
QString logProblem;

QString logProblemNote() {
    return logProblem.isEmpty() ? QString()
                                : Texts::tr(" (The station log cannot be written: %1.)")
                                      .arg(stationlog::escaped(logProblem));
}
}  // namespace

void installLog() {
    if (stationlog::install(stationlog::Unwritable::Dropped).isEmpty())
        logProblem = stationlog::fileProblem();
}

void sayUnwritableLog() {
    if (!logProblem.isEmpty())
        printTo(stderr,
                QStringLiteral("pcbench: ") + Texts::tr("the station log cannot be written: %1.\n")
                                                  .arg(stationlog::escaped(logProblem)));
}

int failed(const QString& what, int status, const QString& why) {
    const QString line = stationlog::oneLine(why);
    qCWarning(lcApp).noquote() << what + QStringLiteral(": ") + line;
    printTo(stderr, QStringLiteral("pcbench: ") + stationlog::escaped(line) + logProblemNote() +
                        QLatin1Char('\n'));
    return status;
}

LimsSession::LimsSession(int connectSeconds) : driver_(std::make_unique<odbc::OdbcDriver>()) {
    app_.settings = StationSettings::load();
    i18n::use(i18n::choose(app_.settings.language));
    app_.ConnectionString = app_.settings.connectionString;
    app_.ActiveTestGroup = QStringLiteral("PrtCount");
    app_.ActiveInstrumentId = QStringLiteral("PC002");
    gateway_ =
        std::make_unique<Gateway>(*driver_, app_.ConnectionString, [this](const QString& text) {
            if (unreachable_.isEmpty() &&
                text.startsWith(QStringLiteral("The LIMS database cannot")))
                unreachable_ = text;
        });
    gateway_->setTimeouts(Gateway::kQueryTimeoutSeconds, connectSeconds);
    gateway_->setConnectionReuse(std::chrono::seconds(app_.settings.connectionReuseSeconds));
    app_.setGateway(gateway_.get());
}

LimsSession::~LimsSession() {
    app_.setGateway(nullptr);
}

QString LimsSession::notConfigured() const {
    if (!app_.settings.unreadable.isEmpty())
        return QStringLiteral("the settings file ") + app_.settings.path +
               QStringLiteral(" cannot be read: ") + app_.settings.unreadable +
               QStringLiteral("; the LIMS login is not configured.");
    return QStringLiteral("the LIMS login is not configured in the settings file ") +
           app_.settings.path + QLatin1Char('.');
}

QString LimsSession::noAnswer(const QString& what, const std::vector<DbDiag>& failure) const {
    const QString source = Gateway::dataSourceName(app_.ConnectionString);
    if (unreachable_.isEmpty() && !failure.empty())
        return QStringLiteral("the LIMS answered with an error for ") + what +
               QStringLiteral(" (data source ") + source + QStringLiteral("): ") +
               stationlog::diagnosticsText(failure, app_.ConnectionString);
    if (unreachable_.isEmpty())
        return QStringLiteral("the LIMS gave no answer for ") + what +
               QStringLiteral(" (data source ") + source + QStringLiteral(").");
    // The driver's words follow the alert's first paragraph (the password masked there).
    const qsizetype words = unreachable_.indexOf(QStringLiteral("\r\n\r\n"));
    return QStringLiteral("the LIMS cannot be reached through the data source ") + source +
           (words < 0 ? QStringLiteral(".") : QStringLiteral(": ") + unreachable_.mid(words + 4));
}

}  // namespace pcb::cli
