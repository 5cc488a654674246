#include "data/work_instruction.h"

#include <QProcess>

#include "common/app_state.h"
#include "data/gateway.h"
#include "data/sql_text.h"

namespace pcb {

QString instructionsql::workInstruction(const QString& testGroup) {
    return QStringLiteral("select * from sop.dbo.documents (nolock) where charindex('") +
           sqlText(conv::trim(testGroup)) + QStringLiteral(";', Test_Group) > 0");
}

std::optional<QUrl> workInstructionAddress(const QString& host, const Value& docId,
                                           const Value& docType) {
    if (docType.isNull() || docType.isEmpty()) return std::nullopt;
    const QString type = conv::trim(docType.toText());
    const QString id = conv::trim(docId.toText());
    if (type.isEmpty() || id.isEmpty()) return std::nullopt;
    const QString fileName = id + QLatin1Char('.') + type;
    // A name made of dots alone would be read as "." or ".." by a browser, even encoded.
    bool onlyDots = true;
    for (QChar c : fileName)
        if (c != QLatin1Char('.')) onlyDots = false;
    if (onlyDots) return std::nullopt;

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(conv::trim(host), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString path = QStringLiteral("/DocsOnLine/") + QStringLiteral("/ISO9001-2000/LWI/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(fileName));
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<BrowserLaunch> browserLaunch(const QStringList& browserCommand, const QUrl& url) {
    if (browserCommand.isEmpty() || browserCommand.front().trimmed().isEmpty()) return std::nullopt;
    BrowserLaunch launch;
    launch.program = browserCommand.front();
    launch.arguments = browserCommand.mid(1);
    launch.arguments << url.toString(QUrl::FullyEncoded);
    return launch;
}

std::optional<QUrl> Show_Work_Instruction(AppState& app, const QString& testGroup,
                                          const UrlOpener& openUrl) {
    ResultSet rs = app.db().Run_SQL(instructionsql::workInstruction(testGroup), true);
    if (!rs.isOpen()) return std::nullopt;
    std::optional<QUrl> opened;
    if (!rs.eof()) {
        if (auto url = workInstructionAddress(app.settings.documentServerHost,
                                              rs.field(QStringLiteral("DOC_ID")),
                                              rs.field(QStringLiteral("DOC_TYPE")))) {
            if (auto launch = browserLaunch(app.settings.browserCommand, *url)) {
                // Started directly, never through a shell: the address is one argument.
                if (QProcess::startDetached(launch->program, launch->arguments)) opened = url;
            } else if (openUrl && openUrl(*url)) {
                opened = url;
            }
        }
    }
    rs.close();
    return opened;
}

}  // namespace pcb
