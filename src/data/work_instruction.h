// Work instructions: the quality-system document of a test group, listed in the LIMS
// (sop.dbo.documents) and served by the document web server, opened in a browser.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "common/value.h"

namespace pcb {

class AppState;

// The lookup: the documents whose Test_Group holds the group name followed by a semicolon.
namespace instructionsql {
QString workInstruction(const QString& testGroup);
}  // namespace instructionsql

// The document's address on the server:
// http://HOST/DocsOnLine//ISO9001-2000/LWI/<DOC_ID>.<DOC_TYPE>. The file name is one
// percent-encoded path segment (a slash, quote or blank in it stays inside the segment).
// nullopt when there is no document: DOC_TYPE null or blank, DOC_ID blank, or a file name
// that would read as a dot segment.
std::optional<QUrl> workInstructionAddress(const QString& host, const Value& docId,
                                           const Value& docType);

// A program to start without a shell: the program and its arguments.
struct BrowserLaunch {
    QString program;
    QStringList arguments;
};
// The configured browser command (program and fixed arguments) with the address appended as
// one argument; nullopt when no browser command is configured.
std::optional<BrowserLaunch> browserLaunch(const QStringList& browserCommand, const QUrl& url);

// How an address is opened when no browser command is configured (the desktop's browser);
// returns whether it started.
using UrlOpener = std::function<bool(const QUrl&)>;

// Looks up the test group's work instruction and opens it: with the configured browser
// command, started detached, or else through openUrl. Nothing happens when no document
// matches or it has no type. Returns the address opened, if any.
std::optional<QUrl> Show_Work_Instruction(AppState& app, const QString& testGroup,
                                          const UrlOpener& openUrl = {});

}  // namespace pcb
