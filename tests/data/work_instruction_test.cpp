// Work instructions: the lookup statement, the document address and how the browser starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "common/app_state.h"
#include "data/gateway.h"
#include "data/work_instruction.h"

using namespace pcb;

namespace wi_test {

// Answers every statement with the scripted result and records the statements.
struct Driver : DbDriver {
    struct Conn : DbConnection {
        Driver& d;
        explicit Conn(Driver& owner) : d(owner) {}
        // Ignores the statement's text: every statement is recorded into the owning driver and
        // answered with a copy of the scripted result, always marked ok.
        ExecResult execute(const QString& statement) override {
            d.statements << statement;
            ExecResult r;
            r.ok = true;
            r.result = d.answer;
            return r;
        }
    };
    // Ignores the connection string and both timeouts; every connection refers back to this
    // driver, which must outlive it.
    std::unique_ptr<DbConnection> open(const QString&, int, int, std::vector<DbDiag>*) override {
        return std::make_unique<Conn>(*this);
    }
    QStringList statements;
    ResultSet answer;
};

struct WorkInstructionDb : ::testing::Test {
    AppState app;
    Driver driver;
    // Declared after app and driver so that both exist when the gateway is built; alerts are
    // dropped. The connection string is set afterwards in the constructor body.
    Gateway gateway{driver, app.ConnectionString, [](const QString&) {}};
    QList<QUrl> opened;
    // Records each address instead of starting a browser and reports success, so tests can see
    // what would have been opened.
    UrlOpener opener = [this](const QUrl& u) {
        opened << u;
        return true;
    };
    WorkInstructionDb() {
        app.ConnectionString = QStringLiteral("DSN=X");
        app.setGateway(&gateway);
        // The host every expected address below begins with.
        app.settings.documentServerHost = QStringLiteral("docserver");
    }
    // Replaces the scripted answer; every later statement gets these rows under the three column
    // names.
    void answerRows(std::vector<std::vector<Value>> rows) {
        driver.answer = ResultSet(
            {QStringLiteral("TEST_GROUP"), QStringLiteral("DOC_ID"), QStringLiteral("DOC_TYPE")},
            std::move(rows));
    }
};

}  // namespace wi_test

using wi_test::WorkInstructionDb;

TEST(WorkInstruction, StatementTrimsTheGroupAndKeepsItOneLiteral) {
    // The group is trimmed and ';' is appended inside the charindex literal, and an apostrophe is
    // doubled, so "a'b" becomes 'a''b;'.
    EXPECT_EQ(pcb::instructionsql::workInstruction(QStringLiteral("  PrtCount ")),
              QStringLiteral("select * from sop.dbo.documents (nolock) where "
                             "charindex('PrtCount;', Test_Group) > 0"));
    EXPECT_EQ(pcb::instructionsql::workInstruction(QStringLiteral("a'b")),
              QStringLiteral("select * from sop.dbo.documents (nolock) where "
                             "charindex('a''b;', Test_Group) > 0"));
}

TEST(WorkInstruction, AddressOfTheDocument) {
    struct Case {
        Value id, type;
        const char* expected;  // nullptr: no document
    } cases[] = {
        {Value(QStringLiteral("LWI-017 ")), Value(QStringLiteral("pdf")),
         "http://docserver/DocsOnLine//ISO9001-2000/LWI/LWI-017.pdf"},
        {Value(QStringLiteral("LWI-017")), Value(QStringLiteral(" pdf ")),
         "http://docserver/DocsOnLine//ISO9001-2000/LWI/LWI-017.pdf"},
        // Whatever the database holds stays inside the one file-name segment.
        {Value(QStringLiteral("../../etc/passwd")), Value(QStringLiteral("pdf")),
         "http://docserver/DocsOnLine//ISO9001-2000/LWI/..%2F..%2Fetc%2Fpasswd.pdf"},
        {Value(QStringLiteral("a b\"c'd")), Value(QStringLiteral("pdf")),
         "http://docserver/DocsOnLine//ISO9001-2000/LWI/a%20b%22c%27d.pdf"},
        {Value(QStringLiteral("x")), Value(QStringLiteral("pdf?q=1#f")),
         "http://docserver/DocsOnLine//ISO9001-2000/LWI/x.pdf%3Fq%3D1%23f"},
        {Value(QStringLiteral("LWI-017")), Value::null(), nullptr},
        {Value(QStringLiteral("LWI-017")), Value(QStringLiteral("  ")), nullptr},
        {Value::null(), Value(QStringLiteral("pdf")), nullptr},
        {Value(QStringLiteral(".")), Value(QStringLiteral(".")), nullptr},  // ".." dot segment
    };
    for (const Case& c : cases) {
        // Id and type are trimmed; slashes, quotes, spaces, '?' and '#' are percent-encoded. A
        // null or blank id or type gives no address.
        const auto url = workInstructionAddress(QStringLiteral("docserver"), c.id, c.type);
        if (!c.expected) {
            EXPECT_FALSE(url.has_value()) << c.id.toText().toStdString();
            continue;
        }
        ASSERT_TRUE(url.has_value()) << c.expected;
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
        EXPECT_EQ(url->host(), QStringLiteral("docserver"));
        EXPECT_TRUE(url->path(QUrl::FullyEncoded)
                        .startsWith(QStringLiteral("/DocsOnLine//ISO9001-2000/LWI/")));
        // Normalising the path segments changes nothing, so no ".." or "." segment survives in any
        // address that is produced.
        EXPECT_EQ(url->adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded),
                  url->path(QUrl::FullyEncoded));
    }
}

TEST(WorkInstruction, BrowserCommandGetsTheAddressAsOneArgument) {
    const auto url = workInstructionAddress(QStringLiteral("docserver"),
                                            Value(QStringLiteral("\" & rm -rf / & \"")),
                                            Value(QStringLiteral("pdf")));
    ASSERT_TRUE(url);
    // The first entry of the command becomes the program, the rest become leading arguments, and
    // the encoded address is appended as the last argument.
    const auto launch =
        browserLaunch({QStringLiteral("/usr/bin/firefox"), QStringLiteral("--new-window")}, *url);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->program, QStringLiteral("/usr/bin/firefox"));
    ASSERT_EQ(launch->arguments.size(), 2);
    EXPECT_EQ(launch->arguments[0], QStringLiteral("--new-window"));
    EXPECT_EQ(launch->arguments[1], QStringLiteral("http://docserver/DocsOnLine//ISO9001-2000/LWI/"
                                                   "%22%20%26%20rm%20-rf%20%2F%20%26%20%22.pdf"));
    // An empty command gives no launch at all.
    EXPECT_FALSE(browserLaunch({}, *url));
}

TEST_F(WorkInstructionDb, OpensTheFirstMatchingDocumentWithTheDesktopBrowser) {
    answerRows({{Value(QStringLiteral("KF;PrtCount;")), Value(QStringLiteral("LWI-017 ")),
                 Value(QStringLiteral("pdf"))},
                {Value(QStringLiteral("PrtCount;")), Value(QStringLiteral("LWI-099")),
                 Value(QStringLiteral("pdf"))}});
    // Of two matching rows, only the first one is used; the group is trimmed before the statement
    // is built, and the id's trailing space is dropped from the address.
    const auto url = Show_Work_Instruction(app, QStringLiteral(" PrtCount "), opener);
    ASSERT_EQ(driver.statements.size(), 1);
    EXPECT_EQ(driver.statements[0],
              pcb::instructionsql::workInstruction(QStringLiteral("PrtCount")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              QStringLiteral("http://docserver/DocsOnLine//ISO9001-2000/LWI/LWI-017.pdf"));
    EXPECT_EQ(url, opened[0]);
}

TEST_F(WorkInstructionDb, NoDocumentOrNoTypeOpensNothing) {
    // An empty result and a row with a null type each return nothing and open nothing, yet each
    // still sends its one statement.
    answerRows({});
    EXPECT_FALSE(Show_Work_Instruction(app, QStringLiteral("PrtCount"), opener));
    answerRows(
        {{Value(QStringLiteral("PrtCount;")), Value(QStringLiteral("LWI-017")), Value::null()}});
    EXPECT_FALSE(Show_Work_Instruction(app, QStringLiteral("PrtCount"), opener));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(driver.statements.size(), 2);
}

// The configured browser is started directly: a database text full of shell syntax reaches it
// as one argument and runs nothing.
TEST_F(WorkInstructionDb, ConfiguredBrowserReceivesTheAddressUnchanged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString argsFile = dir.filePath(QStringLiteral("args.txt"));
    const QString marker = dir.filePath(QStringLiteral("pwned"));
    // A stand-in browser that writes each argument it received on a line of its own.
    app.settings.browserCommand = {
        QStringLiteral("/bin/sh"), QStringLiteral("-c"),
        QStringLiteral("printf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\""), argsFile};
    answerRows({{Value(QStringLiteral("PrtCount;")),
                 Value(QStringLiteral("x\"; touch ") + marker + QStringLiteral("; \" ../y")),
                 Value(QStringLiteral("pdf"))}});
    const auto url = Show_Work_Instruction(app, QStringLiteral("PrtCount"), opener);
    ASSERT_TRUE(url);
    // When a browser command is configured, the desktop opener is not used.
    EXPECT_TRUE(opened.isEmpty());
    QFile f(argsFile);
    // Waits up to 500 * 10 ms = 5 seconds for the started process to write the file.
    for (int i = 0; i < 500 && !f.exists(); ++i) QThread::msleep(10);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the browser command did not run";
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], url->toString(QUrl::FullyEncoded));
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("http://docserver/DocsOnLine//ISO9001-2000/LWI/x%22%3B%20touch%20")));
    // The marker file was never created, so the touch inside the database text did not run.
    EXPECT_FALSE(QFile::exists(marker));
}
