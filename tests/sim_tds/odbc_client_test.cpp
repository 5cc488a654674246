// Real ODBC clients (unixODBC + FreeTDS) against the TDS server running in this process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "harness.h"

using simtest::LocalServer;
using simtest::OdbcConnection;

TEST(OdbcClient, ReadsValuesNullsDatesAndUpperCaseNamesThroughDsnAndDsnLess) {
    LocalServer server;
    for (const auto& cs : {server.dsnConnection(), server.driverConnection()}) {
        OdbcConnection c;
        ASSERT_TRUE(SQL_SUCCEEDED(c.connect(cs))) << c.diagText();
        ASSERT_EQ(c.exec("select values"), SQL_SUCCESS) << c.diagText();
        ASSERT_EQ(c.results().size(), 1u);
        EXPECT_EQ(c.columnNames()[0],
                  (std::vector<std::string>{"ID", "NAME", "VISC", "WHEN_TAKEN", "NOTE"}));
        const auto& rows = c.results()[0];
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"7", "Öl-Probe ✓", "46.25",
                                                     "2023-11-14 22:13:20.500", "<NULL>"}));
        EXPECT_EQ(rows[1], (std::vector<std::string>{"<NULL>", "", "<NULL>", "<NULL>", "x"}));
        EXPECT_EQ(rows[2], (std::vector<std::string>{"-9000000000", "B", "-0.5",
                                                     "1970-01-01 00:00:00.000", "y"}));
    }
}
