// Real ODBC clients (unixODBC + FreeTDS) against the TDS server running in this process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "harness.h"
#include "tds/statement_log.h"

using simtest::LocalServer;
using simtest::OdbcConnection;

TEST(OdbcClient, ReadsValuesNullsDatesAndUpperCaseNamesThroughDsnAndDsnLess) {
    LocalServer server;
    // Each pass opens a new OdbcConnection, so the DSN string and the DSN-less driver string are
    // each checked from login through to the rows.
    for (const auto& cs : {server.dsnConnection(), server.driverConnection()}) {
        OdbcConnection c;
        ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs))) << c.diagText();
        ASSERT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();
        ASSERT_EQ(c.results().size(), 1u);
        // The column names are expected in upper case, exactly as the server sends them, for the
        // single result set.
        EXPECT_EQ(c.columnNames()[0],
                  (std::vector<std::string>{"ID", "NAME", "VISC", "WHEN_TAKEN", "NOTE"}));
        const auto& rows = c.results()[0];
        ASSERT_EQ(rows.size(), 3u);
        // The non-ASCII text must arrive intact, and the datetime must carry three digits of
        // fractional seconds.
        EXPECT_EQ(rows[0], (std::vector<std::string>{"7", "Öl-Probe ✓", "46.25",
                                                     "2023-11-14 22:13:20.500", "<NULL>"}));
        // This row expects an empty NAME to read as "", which is distinct from the "<NULL>" text
        // in the other columns.
        EXPECT_EQ(rows[1], (std::vector<std::string>{"<NULL>", "", "<NULL>", "<NULL>", "x"}));
        // -9000000000 lies outside the 32-bit range, so ID must survive as a 64-bit value; the
        // 1970-01-01 midnight date checks the zero point of the datetime.
        EXPECT_EQ(rows[2], (std::vector<std::string>{"-9000000000", "B", "-0.5",
                                                     "1970-01-01 00:00:00.000", "y"}));
    }
}

// results() is indexed as [result set][row][column], and every value is compared as text.
TEST(OdbcClient, ResultShapes) {
    LocalServer server;
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(server.dsnConnection()))) << c.diagText();

    ASSERT_EQ(c.exec("select two"), SQL_SUCCESS) << c.diagText();
    // "select two" yields two result sets, each with one row whose first value is its ordinal.
    ASSERT_EQ(c.results().size(), 2u);
    EXPECT_EQ(c.results()[0][0][0], "1");
    EXPECT_EQ(c.results()[1][0][0], "2");

    ASSERT_EQ(c.exec("select empty"), SQL_SUCCESS) << c.diagText();
    // A result set with no rows still counts as one entry in results().
    ASSERT_EQ(c.results().size(), 1u);
    EXPECT_TRUE(c.results()[0].empty());

    // An update yields no result sets, only an affected-row count of 3.
    ASSERT_EQ(c.exec("update things"), SQL_SUCCESS) << c.diagText();
    EXPECT_EQ(c.rowCount(), 3);
    EXPECT_TRUE(c.results().empty());

    // The failing statement must surface native error 208 together with SQLSTATE 42S02.
    EXPECT_EQ(c.exec("fail"), SQL_ERROR);
    EXPECT_TRUE(c.hasNative(208)) << c.diagText();
    EXPECT_TRUE(c.hasState("42S02")) << c.diagText();

    // Informational message 50001 turns the return into SQL_SUCCESS_WITH_INFO, but the rows still
    // arrive.
    EXPECT_EQ(c.exec("chatty"), SQL_SUCCESS_WITH_INFO);
    EXPECT_TRUE(c.hasNative(50001)) << c.diagText();
    EXPECT_EQ(c.results()[0][0][0], "1");

    // The connection is still in step after all of that.
    ASSERT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();
    EXPECT_EQ(c.results()[0].size(), 3u);
}

TEST(OdbcClient, WrongPasswordIsLoginFailed18456) {
    LocalServer server;
    OdbcConnection c;
    // Both a wrong password and an unknown user must fail with the same native error 18456.
    EXPECT_EQ(c.connect(server.dsnConnection("wrong")), SQL_ERROR);
    EXPECT_TRUE(c.hasNative(18456)) << c.diagText();
    OdbcConnection wrongUser;
    EXPECT_EQ(wrongUser.connect("DSN=LIMSLINK_ODBC;UID=someone;PWD=rb2716qm;"), SQL_ERROR);
    EXPECT_TRUE(wrongUser.hasNative(18456)) << wrongUser.diagText();
}

TEST(OdbcClient, QueryTimeoutCancelsTheStatementAndTheConnectionStaysUsable) {
    // The fault rule delays "select slow" by 3000 ms, and times=1 makes it apply to one statement
    // only.
    LocalServer server("match=\"select slow\" delay=3000 times=1\n");
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(server.dsnConnection()))) << c.diagText();
    const auto t0 = std::chrono::steady_clock::now();
    // With a 1-second statement timeout, the call must fail with HYT00 in under 2.5 s, well before
    // the 3 s delay would end.
    EXPECT_EQ(c.exec("select slow", 1), SQL_ERROR);
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(c.hasState("HYT00")) << c.diagText();
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
    // The cancelled statement never reached the engine.
    EXPECT_EQ(server.engine().executed(), std::vector<std::string>{});
    // Same connection, next statement: the fault was used up.
    ASSERT_EQ(c.exec("select slow", 1), SQL_SUCCESS) << c.diagText();
    // The second "select slow" runs without the fault, because the single use was spent on the
    // cancelled statement.
    EXPECT_EQ(c.results()[0][0][0], "1");
    ASSERT_EQ(c.exec("select values", 1), SQL_SUCCESS) << c.diagText();
}

TEST(OdbcClient, FaultMessagesErrorsAndDrops) {
    // The info values read as number:severity:text, the "select v*" pattern matches "select
    // values", and drop=1 closes the connection mid-answer.
    LocalServer server(
        "match=chatty info=\"50010:0:first note\" info=\"50011:10:second note\"\n"
        "match=\"select v*\" error=\"50000:16:Custom failure\" times=1\n"
        "match=\"select drop\" drop=1\n");
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(server.dsnConnection()))) << c.diagText();

    // Provider messages come before the engine's own, all as SUCCESS_WITH_INFO.
    EXPECT_EQ(c.exec("chatty"), SQL_SUCCESS_WITH_INFO);
    EXPECT_TRUE(c.hasNative(50010) && c.hasNative(50011) && c.hasNative(50001)) << c.diagText();
    EXPECT_TRUE(c.hasState("01000"));
    EXPECT_EQ(c.results()[0][0][0], "1");

    // The first "select values" hits the times=1 error rule and gets 50000 with state 42000; the
    // next one succeeds.
    EXPECT_EQ(c.exec("select values"), SQL_ERROR);
    EXPECT_TRUE(c.hasNative(50000)) << c.diagText();
    EXPECT_TRUE(c.hasState("42000")) << c.diagText();
    EXPECT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();

    // Dropped mid-answer: an error, promptly; later statements on it fail too.
    const auto t0 = std::chrono::steady_clock::now();
    // After the drop, the same connection keeps failing, while a new connection succeeds.
    EXPECT_EQ(c.exec("select drop"), SQL_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    EXPECT_FALSE(c.diags().empty());
    EXPECT_EQ(c.exec("select values"), SQL_ERROR);

    // A fresh connection works.
    OdbcConnection d;
    ASSERT_TRUE(SQL_SUCCEEDED(d.connect(server.dsnConnection()))) << d.diagText();
    EXPECT_EQ(d.exec("select values"), SQL_SUCCESS) << d.diagText();
}

TEST(OdbcClient, FaultFileIsReReadWhenItChanges) {
    LocalServer server;
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(server.dsnConnection()))) << c.diagText();
    EXPECT_EQ(c.exec("select values"), SQL_SUCCESS);
    // setFaults replaces the rules while the connection stays open; an empty string then removes
    // them again.
    server.setFaults("match=values error=\"50123:16:now failing\"\n");
    EXPECT_EQ(c.exec("select values"), SQL_ERROR);
    EXPECT_TRUE(c.hasNative(50123)) << c.diagText();
    server.setFaults("");
    EXPECT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();
}

TEST(OdbcClient, StatementLogHoldsTextsWithThePasswordMasked) {
    LocalServer server;
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(server.dsnConnection()))) << c.diagText();
    // Only the @UserPassword value is expected masked here; the other named literals stay as sent.
    c.exec(
        "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'se''cret', "
        "@labcode = 'KESTRA'");
    // The newline must appear as the two characters \n, so each statement stays on one log line.
    c.exec("select 'a'\nfrom b");
    // The password bound through a variable and repeated in a comment.
    c.exec(
        "declare @p nvarchar(128) = 'se''cret'; exec validate_password 'Vaq', @p, 'K' -- se'cret");
    // A terminal title, a bell, a right-to-left override and a line separator stay on the line.
    c.exec("select '\x1b]0;owned\x07\xe2\x80\xae' \xe2\x80\xa8[emp 1] fake line");
    // The statement is 8 + 70,000 + 1 = 70,009 bytes, so its log entry keeps the first kMaxLine
    // bytes and reports how many bytes were cut.
    const std::string longStatement = "select '" + std::string(70'000, 'x') + "'";
    c.exec(longStatement);
    const auto log = server.statementLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0],
              "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '*****', "
              "@labcode = 'KESTRA'");
    EXPECT_EQ(log[1], "select 'a'\\nfrom b");
    EXPECT_EQ(log[2],
              "declare @p nvarchar(128) = '*****'; exec validate_password '*****', @p, '*****' -- "
              "*****");
    EXPECT_EQ(log[3], "select '\\x1b]0;owned\\x07\\u202e' \\u2028[emp 1] fake line");
    EXPECT_EQ(log[4], longStatement.substr(0, tds::kMaxLine) + " [... " +
                          std::to_string(longStatement.size() - tds::kMaxLine) + " bytes cut]");
}

TEST(OdbcClient, PreparedStatementsAndTransactionsGetAnAnswerNotAHang) {
    LocalServer server;
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(server.dsnConnection()))) << c.diagText();
    // Prepared execution is refused with 2812 rather than hanging, and plain execution still works
    // afterward.
    EXPECT_EQ(c.prepareAndExecute("select values"), SQL_ERROR);
    EXPECT_TRUE(c.hasNative(2812)) << c.diagText();
    EXPECT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();

    // Autocommit off sends transaction-manager requests; commit and rollback answer.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(c.handle(), SQL_ATTR_AUTOCOMMIT,
                                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                                SQL_IS_UINTEGER)));
    EXPECT_EQ(c.exec("update things"), SQL_SUCCESS) << c.diagText();
    EXPECT_EQ(c.endTran(SQL_COMMIT), SQL_SUCCESS) << c.diagText();
    EXPECT_EQ(c.exec("update things"), SQL_SUCCESS) << c.diagText();
    EXPECT_EQ(c.endTran(SQL_ROLLBACK), SQL_SUCCESS) << c.diagText();
    EXPECT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();
}

// The station reads text with SQLGetData into SQL_C_WCHAR pieces; a value above 4,000
// characters (NVARCHAR(MAX), sent as PLP) arrives whole that way through FreeTDS, and the
// columns beside it read as before.
TEST(OdbcClient, TextAbove4000CharactersArrivesWhole) {
    LocalServer server;
    OdbcConnection c;
    ASSERT_TRUE(SQL_SUCCEEDED(c.connect(server.dsnConnection()))) << c.diagText();
    SQLHSTMT st = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, c.handle(), &st), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
        st, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>("select long")), SQL_NTS)));
    // Reads one column in pieces with SQLGetData and joins them; a NULL column gives nullopt.
    auto read = [&](SQLUSMALLINT col) -> std::optional<std::u16string> {
        std::u16string text;
        for (;;) {
            SQLWCHAR buf[1024];
            SQLLEN ind = 0;
            const SQLRETURN rc = SQLGetData(st, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
            // SQL_NO_DATA means the column has already been read to its end.
            if (rc == SQL_NO_DATA) break;
            EXPECT_TRUE(SQL_SUCCEEDED(rc));
            if (!SQL_SUCCEEDED(rc)) break;
            if (ind == SQL_NULL_DATA) return std::nullopt;
            // A piece is full when the total size is unknown or at least the buffer size; the
            // buffer then holds 1023 characters plus a terminator. For 4002 units, three pieces of
            // 1023 are followed by one of 933, which is 1866 bytes, less than 2048.
            const bool more = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf);
            const std::size_t n = more ? 1023 : static_cast<std::size_t>(ind) / sizeof(SQLWCHAR);
            text.append(reinterpret_cast<const char16_t*>(buf), n);
            // SQL_SUCCESS marks the last piece, while SQL_SUCCESS_WITH_INFO means more data
            // follows.
            if (rc == SQL_SUCCESS) break;
        }
        return text;
    };
    ASSERT_EQ(SQLFetch(st), SQL_SUCCESS);
    EXPECT_EQ(read(1), u"ab");
    // The expected text is 3999 + 1 + 2 = 4002 UTF-16 units, because the emoji is a surrogate
    // pair, so it exceeds 4000.
    EXPECT_EQ(read(2), std::u16string(3999, u'x') + u"Ö😀");
    ASSERT_EQ(SQLFetch(st), SQL_SUCCESS);
    EXPECT_EQ(read(1), u"cd");
    EXPECT_EQ(read(2), std::nullopt);
    // Exactly two rows are expected, the second holding NULL in its long column.
    EXPECT_EQ(SQLFetch(st), SQL_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
}
