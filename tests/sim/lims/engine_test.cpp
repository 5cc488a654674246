// Drives the simulated LIMS engine with the statement texts pcbench sends.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "lims/engine.h"
#include "lims/password.h"

namespace {

using lims::Cell;
using lims::Outcome;

// Each test opens a fresh in-memory engine with the demo data, so changes made by one test never
// reach another.
class LimsEngine : public ::testing::Test {
protected:
    void SetUp() override {
        lims::StoreOptions options;  // in-memory store with the demo data
        options.runFolder = "/srv/runs";
        std::string error;
        engine = lims::openSqliteEngine(options, &error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can assume the
        // engine is never null.
        ASSERT_NE(engine, nullptr) << error;
    }

    // The statement text is passed exactly as pcbench writes it, including exec-less calls and odd
    // spacing.
    Outcome run(const std::string& text) { return engine->execute(text); }

    // The first result set of a statement that must succeed.
    lims::ResultSet rows(const std::string& text) {
        // On an error or a wrong set count, the helper records a failure and returns an empty set.
        // Later at() reads then throw, which gtest reports instead of crashing.
        Outcome o = run(text);
        EXPECT_FALSE(o.error) << text << ": " << (o.error ? o.error->text : "");
        EXPECT_EQ(o.resultSets.size(), 1u) << text;
        return o.resultSets.empty() ? lims::ResultSet{} : o.resultSets[0];
    }

    // Columns are matched by exact, case-sensitive name. A missing one records a failure and falls
    // back to column 0 so that the test can go on.
    static int col(const lims::ResultSet& rs, const std::string& name) {
        for (std::size_t i = 0; i < rs.columns.size(); ++i)
            if (rs.columns[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    static std::string text(const lims::ResultSet& rs, std::size_t row, const std::string& name) {
        const Cell& c = rs.rows.at(row).at(col(rs, name));
        // Any non-text cell becomes "<not text>", so a type mismatch shows as a failed comparison
        // rather than a bad_variant_access.
        return std::holds_alternative<std::string>(c) ? std::get<std::string>(c) : "<not text>";
    }
    static std::int64_t integer(const lims::ResultSet& rs, std::size_t row,
                                const std::string& name) {
        const Cell& c = rs.rows.at(row).at(col(rs, name));
        // -999 marks a non-integer cell. No expected value in these tests is -999.
        return std::holds_alternative<std::int64_t>(c) ? std::get<std::int64_t>(c) : -999;
    }
    static bool isNull(const lims::ResultSet& rs, std::size_t row, const std::string& name) {
        // std::monostate is how a SQL NULL appears in a cell.
        return std::holds_alternative<std::monostate>(rs.rows.at(row).at(col(rs, name)));
    }

    // The statement places one sample at a tray position in the open batch, opening a batch if
    // there is none. The line argument is the run-file line and comes back later as EXTRA_1. The
    // arguments are spliced in without doubling apostrophes, so callers must not pass any.
    static std::string place(const std::string& sample, int position, int emp = 417,
                             const std::string& line = "E", const std::string& type = "SAMPLE") {
        return "exec labrack.dbo.set_PC_D76457_10_Bath @sampleId = '" + sample +
               "', @extra = 'RD=R1RID=88', @extra1 = '" + line +
               "', @empNum = " + std::to_string(emp) + ", @position = " + std::to_string(position) +
               ", @sampleType = '" + type + "', @action = 'ADD', @test = 0";
    }
    // A batch counts as open while it has neither a completion date nor a file name.
    // Set_Batch_Closed gives it both.
    static constexpr const char* kOpenBatches =
        "select  ibl.* from    labrack.dbo.instrument_batch_log ibl (nolock) Where   "
        "ibl.Date_Completed is null and     ibl.[fileName] is null and     test_group = "
        "'PrtCount' and     lab_code = 'KESTRA' ";

    std::unique_ptr<lims::Engine> engine;
};

// passwordHash returns the derived key as 64 lower-case hex characters for a password, a salt and
// an iteration count.
TEST(Password, Pbkdf2MatchesTheKnownVectors) {
    struct Case {
        std::string password, salt;
        int iterations;
        const char* hash;
    };
    // The cases cover one, two and 4096 iterations, long passwords and salts, a key of 100 bytes,
    // and non-ASCII bytes.
    const Case cases[] = {
        {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
        {"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        // A key longer than the hash block is hashed first; bytes are taken as they come.
        {std::string(100, 'x'), "salt", 2,
         "d43a18cd77bafc1a4b0c6025dbbf29c7e6d67acce6ad02a736d4a3003b6a3c26"},
        {"p\xc3\xa9", "s", 3, "b3d308d4146f7702fc9fdf6d6b122441ea7b2bac0ce7a3dcf445792f9548e0fd"},
    };
    // The label is cut to 30 characters so that the 100-character password does not flood the
    // failure output.
    for (const Case& c : cases)
        EXPECT_EQ(lims::passwordHash(c.password, c.salt, c.iterations), c.hash)
            << c.password.substr(0, 30) << " / " << c.iterations;
}

TEST_F(LimsEngine, ValidatePasswordAcceptsOnlyTheExactPassword) {
    // The literal 'demo1234' is the demo password of employee 417.
    auto ok = rows(
        "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'demo1234', @labcode = "
        "'KESTRA'");
    ASSERT_EQ(ok.rows.size(), 1u);
    EXPECT_EQ(integer(ok, 0, "EMP_NUM"), 417);
    // The trailing space is part of the stored value and must come back unchanged.
    EXPECT_EQ(text(ok, 0, "FIRSTNAME"), "Dana ");
    EXPECT_EQ(integer(ok, 0, "ISADMIN"), 0);
    EXPECT_EQ(text(ok, 0, "VAQ_FUNC"), "PC");
    // The cases are a trailing space, a change of case, a missing character, the empty text and
    // another text. None may match, so the comparison neither trims nor folds case.
    for (const char* wrong : {"demo1234 ", "DEMO1234", "demo123", "", "gone2025"}) {
        auto no = rows(std::string("exec lab.dbo.validate_password @source = 'Vaq', "
                                   "@UserPassword = '") +
                       wrong + "', @labcode = 'KESTRA'");
        EXPECT_EQ(no.rows.size(), 0u) << wrong;
        // A failed check still returns the full column list with no rows.
        EXPECT_EQ(no.columns.size(), ok.columns.size());
    }
    // The lab code takes part in the match, so the right password under another lab finds no one.
    auto otherLab = rows(
        "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'demo1234', @labcode = "
        "'OTHER'");
    EXPECT_EQ(otherLab.rows.size(), 0u);
    // A password with an apostrophe is stored as typed and matched when sent doubled.
    auto quoted = rows(
        "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'it''s-me', @labcode = "
        "'KESTRA'");
    ASSERT_EQ(quoted.rows.size(), 1u);
    EXPECT_EQ(integer(quoted, 0, "EMP_NUM"), 421);
}

// Each bad call must fail with SQL Server's error number, its exact message and a severity of 11
// or above, and it must return no result set.
TEST_F(LimsEngine, ProcedureErrorsAreThoseOfSqlServer) {
    struct Case {
        std::string text;
        int number;
        std::string message;
    };
    // The two quoting cases differ in the number of apostrophes. Seven leave a string open (105),
    // and eight close it but leave b as a stray token (102).
    const Case cases[] = {
        {"exec labrack.dbo.no_such_proc @a = 1", 2812,
         "Could not find stored procedure 'labrack.dbo.no_such_proc'."},
        {"exec lab.dbo.validate_password @source = 'Vaq', @labcode = 'KESTRA'", 201,
         "Procedure or function 'validate_password' expects parameter '@UserPassword', which "
         "was not supplied."},
        {"exec lab.dbo.validate_password @UserPassword = 'x', @labcode = 'K', @bogus = 1", 8145,
         "@bogus is not a parameter for procedure validate_password."},
        {"exec labrack.dbo.rack_acquisition_upd @rack_id = 'abc', @emp_num = 417, @station = "
         "'S', @action = 'GET'",
         8114, "Error converting data type varchar to int."},
        {"exec labrack.dbo.set_Batch_Sample_del 1, 2, 3", 8144,
         "Procedure or function set_Batch_Sample_del has too many arguments specified."},
        {"exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'a'b', @labcode = 'K'",
         105, "Unclosed quotation mark after the character string ''."},
        {"exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'a'b'c', @labcode = 'K'",
         102, "Incorrect syntax near 'b'."},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.text);
        ASSERT_TRUE(o.error) << c.text;
        EXPECT_EQ(o.error->number, c.number) << c.text;
        EXPECT_EQ(o.error->text, c.message) << c.text;
        EXPECT_GE(o.error->severity, 11) << c.text;
        EXPECT_TRUE(o.resultSets.empty());
    }
}

// The statement has no exec keyword and must still run as a procedure call. A null priority lists
// every outstanding rack.
TEST_F(LimsEngine, OutstandingRacksHonourThePriorityFilter) {
    auto all = rows(
        "labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @test_group = 'PrtCount' , "
        "@priority = null, @weight_required = 1, @isWeighed = 0 ");
    ASSERT_GE(all.rows.size(), 10u);
    EXPECT_EQ(text(all, 0, "RACK_DESC"), "R01");
    // R24 never appears in the unfiltered list.
    for (std::size_t i = 0; i < all.rows.size(); ++i) EXPECT_NE(text(all, i, "RACK_DESC"), "R24");
    // The positional arguments must bind in declaration order. The four priorities come back in
    // this order with their rack counts.
    auto priorities = rows("labrack.dbo.get_rack_priority 'KESTRA' , 'PrtCount' , 0, 0, 0");
    ASSERT_EQ(priorities.rows.size(), 4u);
    const char* expected[] = {"RETEST", "RUSH", "URGENT", "CRITICAL"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(text(priorities, i, "PRIORITY"), expected[i]);
        auto filtered = rows(std::string("labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , "
                                         "@test_group = 'PrtCount' , @priority = '") +
                             expected[i] + "', @weight_required = 1, @isWeighed = 0 ");
        // Each priority's filtered list must have exactly as many racks as get_rack_priority
        // reported, and fewer than the unfiltered list.
        EXPECT_EQ(static_cast<std::int64_t>(filtered.rows.size()),
                  integer(priorities, i, "RACK_COUNT"));
        EXPECT_LT(filtered.rows.size(), all.rows.size());
    }
}

TEST_F(LimsEngine, RackTestsAscendWithGapsAndPendingPlacements) {
    auto rack = rows(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'R02', @test_group = 'PrtCount', "
        "@weight_required = 1, @showWeighed = 0 ");
    ASSERT_GE(rack.rows.size(), 5u);
    // Positions must strictly ascend, and at least one step must skip a number, so empty positions
    // are left out rather than given as rows.
    std::int64_t last = 0;
    bool gap = false;
    for (std::size_t i = 0; i < rack.rows.size(); ++i) {
        const std::int64_t p = integer(rack, i, "POSITION");
        EXPECT_GT(p, last);
        gap = gap || p > last + 1;
        last = p;
        // Every row's work order number is eight characters long and belongs to rack 102.
        EXPECT_EQ(text(rack, i, "WORK_ORDER_NO").size(), 8u);
        EXPECT_EQ(integer(rack, i, "RACK_ID"), 102);
    }
    EXPECT_TRUE(gap);
    // The demo's open batch holds R02 positions 1 and 2.
    EXPECT_EQ(text(rack, 0, "STATUS"), "PENDING");
    for (std::size_t i = 0; i < rack.rows.size(); ++i) {
        if (integer(rack, i, "POSITION") > 2) {
            EXPECT_EQ(text(rack, i, "STATUS"), "READY");
        }
    }
}

// ERROR 0 means the request was granted. Any other value is a refusal, which names the current
// holder and station.
TEST_F(LimsEngine, RackAcquisitionGrantsRefusesAndReleases) {
    auto acquire = [&](int rack, int emp, const std::string& station, const char* action) {
        return rows("exec labrack.dbo.rack_acquisition_upd @rack_id = " + std::to_string(rack) +
                    ", @emp_num = " + std::to_string(emp) + ", @station = '" + station +
                    "', @action = '" + action + "'");
    };
    auto got = acquire(105, 417, "PARTICLE COUNT BATCH", "GET");
    EXPECT_EQ(integer(got, 0, "ERROR"), 0);
    // A second GET by the same employee at the same station is also granted.
    EXPECT_EQ(integer(acquire(105, 417, "PARTICLE COUNT BATCH", "GET"), 0, "ERROR"), 0);
    auto refused = acquire(105, 418, "PARTICLE COUNT BATCH", "GET");
    EXPECT_NE(integer(refused, 0, "ERROR"), 0);
    EXPECT_EQ(integer(refused, 0, "CURR_USER"), 417);
    EXPECT_EQ(text(refused, 0, "CURR_STATION"), "PARTICLE COUNT BATCH");
    EXPECT_FALSE(text(refused, 0, "MESSAGE").empty());
    // Only the holder can release a rack. After the holder's PUT, employee 418 gets the rack, and
    // an unknown rack id is refused.
    EXPECT_NE(integer(acquire(105, 418, "SPAT", "PUT"), 0, "ERROR"), 0);
    EXPECT_EQ(integer(acquire(105, 417, "PARTICLE COUNT BATCH", "PUT"), 0, "ERROR"), 0);
    EXPECT_EQ(integer(acquire(105, 418, "PARTICLE COUNT BATCH", "GET"), 0, "ERROR"), 0);
    EXPECT_NE(integer(acquire(999, 418, "X", "GET"), 0, "ERROR"), 0);
}

TEST_F(LimsEngine, PlacementFillsOpenBatchAndClosingEndsIt) {
    // Close the demo's open batch first so that a placement has to open a new one.
    auto open = rows(kOpenBatches);
    ASSERT_EQ(open.rows.size(), 1u);
    const std::int64_t demoBatch = integer(open, 0, "BATCH_ID");
    auto closed =
        rows("exec labrack.dbo.Set_Batch_Closed @batch_id = " + std::to_string(demoBatch) +
             ", @file_name = '/srv/runs/demo.run', @completedBy = 'VB:Set_Batch_Closed'");
    // Closing the demo batch leaves no open batch, and closing it a second time is refused.
    EXPECT_EQ(integer(closed, 0, "ERROR"), 0);
    EXPECT_EQ(rows(kOpenBatches).rows.size(), 0u);
    EXPECT_NE(
        integer(rows("exec labrack.dbo.Set_Batch_Closed @batch_id = " + std::to_string(demoBatch) +
                     ", @file_name = 'x.run', @completedBy = 'VB:Set_Batch_Closed'"),
                0, "ERROR"),
        0);

    // R05 samples: take the first two READY ones.
    auto rack = rows(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'R05', @test_group = 'PrtCount', "
        "@weight_required = 1, @showWeighed = 0 ");
    ASSERT_GE(rack.rows.size(), 2u);
    const std::string a = text(rack, 0, "WORK_ORDER_NO"), b = text(rack, 1, "WORK_ORDER_NO");

    // The first placement has to open a batch. Its name contains PC002_ and only upper-case
    // letters, digits and underscores, and that name is later used as the run file's base name.
    auto first = rows(place(a, 5, 417, "5," + a + ",1,1,15"));
    ASSERT_EQ(integer(first, 0, "ERROR"), 0) << text(first, 0, "MESSAGE");
    const std::string name = text(first, 0, "BATCH");
    EXPECT_NE(name.find("PC002_"), std::string::npos);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos);
    auto nowOpen = rows(kOpenBatches);
    ASSERT_EQ(nowOpen.rows.size(), 1u);
    EXPECT_EQ(text(nowOpen, 0, "BATCH"), name);
    const std::int64_t batch = integer(nowOpen, 0, "BATCH_ID");

    EXPECT_EQ(integer(rows(place(a, 5, 417, "5," + a + ",2,2,10")), 0, "ERROR"), 0);  // own
    // Another sample may not take position 5 while a holds it, and the refusal carries a message.
    auto taken = rows(place(b, 5));
    EXPECT_NE(integer(taken, 0, "ERROR"), 0);
    EXPECT_FALSE(text(taken, 0, "MESSAGE").empty());
    EXPECT_NE(integer(rows(place(a, 7)), 0, "ERROR"), 0);  // a test sits on one position only
    EXPECT_NE(integer(rows(place(b, 2)), 0, "ERROR"), 0);  // reserved position
    // Position 3 is free. The control is then placed at 4 as a STANDARD rather than a SAMPLE.
    EXPECT_EQ(integer(rows(place(b, 3)), 0, "ERROR"), 0);
    EXPECT_EQ(integer(rows(place("PRCCTRL", 4, 417, "4,PRCCTRL,1,1,15", "STANDARD")), 0, "ERROR"),
              0);

    auto after = rows(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'R05', @test_group = 'PrtCount', "
        "@weight_required = 1, @showWeighed = 0 ");
    // Once placed, a and b are listed as PENDING on their rack.
    EXPECT_EQ(text(after, 0, "STATUS"), "PENDING");
    EXPECT_EQ(text(after, 1, "STATUS"), "PENDING");

    const std::string load =
        "exec labrack.dbo.get_batch_samples @batch_id = " + std::to_string(batch) +
        ", @lab_code = 'KESTRA', @instrument_id = 'PC002', @test_group = "
        "'PrtCount'";
    auto samples = rows(load);
    // get_batch_samples returns one row per position from 1 to the highest used, 5 here. Position
    // 1 has no sample and comes back with an empty id.
    ASSERT_EQ(samples.rows.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(integer(samples, i, "POSITION"), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(integer(samples, i, "ERROR"), 0);
    }
    EXPECT_EQ(text(samples, 0, "SAMPLE_ID"), "");
    EXPECT_EQ(text(samples, 3, "SAMPLE_ID"), "PRCCTRL");
    EXPECT_EQ(text(samples, 4, "SAMPLE_ID"), a);
    EXPECT_EQ(text(samples, 4, "EXTRA_1"), "5," + a + ",2,2,10");
    EXPECT_EQ(text(samples, 4, "SAMPLE_TYPE"), "SAMPLE");
    // A null batch id reads the open batch, the same one as above.
    EXPECT_EQ(rows("exec labrack.dbo.get_batch_samples @batch_id = null, @lab_code = 'KESTRA', "
                   "@instrument_id = 'PC002', @test_group = 'PrtCount'")
                  .rows.size(),
              5u);

    // Removing position 5 drops a from the batch, so four rows remain and a is READY again.
    auto del = rows("exec labrack.dbo.set_Batch_Sample_del @batch_id = " + std::to_string(batch) +
                    ", @position = 5");
    EXPECT_EQ(integer(del, 0, "ERROR"), 0);
    EXPECT_EQ(rows(load).rows.size(), 4u);
    EXPECT_EQ(text(rows("exec labrack.dbo.outstanding_rackTests @rack_desc = 'R05', @test_group = "
                        "'PrtCount', @weight_required = 1, @showWeighed = 0 "),
                   0, "STATUS"),
              "READY");

    // The column comes back as the upper-case alias. Its value is the fixture's runFolder with a
    // slash added.
    auto folder = rows(
        "select batchfile_location = labrack.dbo.get_batchfile_directory('PC002', 'PrtCount')");
    EXPECT_EQ(folder.columns[0].name, "BATCHFILE_LOCATION");
    EXPECT_EQ(text(folder, 0, "BATCHFILE_LOCATION"), "/srv/runs/");

    // Closing with the run file's path ends the batch. After that, a sample cannot be removed from
    // it.
    EXPECT_EQ(integer(rows("exec labrack.dbo.Set_Batch_Closed @batch_id = " +
                           std::to_string(batch) + ", @file_name = '/srv/runs/" + name +
                           ".run', @completedBy = 'VB:Set_Batch_Closed'"),
                      0, "ERROR"),
              0);
    EXPECT_EQ(rows(kOpenBatches).rows.size(), 0u);
    EXPECT_NE(integer(rows("exec labrack.dbo.set_Batch_Sample_del @batch_id = " +
                           std::to_string(batch) + ", @position = 3"),
                      0, "ERROR"),
              0);
}

TEST_F(LimsEngine, CountsRetestAndTestAction) {
    auto rack = rows(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'R06', @test_group = 'PrtCount', "
        "@weight_required = 1, @showWeighed = 0 ");
    const std::string wo = text(rack, 0, "WORK_ORDER_NO");
    const std::int64_t run = integer(rack, 0, "RUN_NO");
    const std::string save =
        "exec Lab.dbo.import_PC002 @labnumber = '" + wo +
        "', @instrumentid = 'PC002', @filename = 'USER_INTERFACE', @labcode = "
        "'KESTRA', @method = 'ISO4406', @sampleVolume = '10', @factorVolume = "
        "1, @pc2m = '1200', @pc5m = '340', @pc15m = '55', @pc25m = '20', "
        "@pc50m = '4', @pc100m = '1', @pc200m = '', @empnum = 57, @test = 'N' ";
    auto history = [&] {
        return rows("exec labrack.dbo.get_PC_History @labCode = 'KESTRA', @labNumber = '" + wo +
                    "'");
    };
    const std::size_t before = history().rows.size();
    auto saved = rows(save);
    // A first import marks the run DONE and keeps its RUN_NO.
    EXPECT_EQ(text(saved, 0, "STATUS"), "DONE");
    EXPECT_EQ(integer(saved, 0, "RUN_NO"), run);
    EXPECT_EQ(text(saved, 0, "LAB_CODE"), "KESTRA");
    // The run under review is not its own history.
    EXPECT_EQ(history().rows.size(), before);
    // Counted once: a second import stores nothing and is no success.
    auto twice = rows(save);
    EXPECT_EQ(text(twice, 0, "STATUS"), "ALREADY DONE");
    EXPECT_EQ(integer(twice, 0, "RUN_NO"), run);

    // A REDO orders a new run with the next RUN_NO, READY on the same rack.
    auto redo = rows("exec Lab.dbo.labtrack_inserttest  @labnumber = '" + wo +
                     "', @labcode = 'KESTRA', @testgrp = 'PrtCount', @class = 'REDO', @comments = "
                     "'Test inserted by technician (Dana Whitfield)',@return_status = 'Y'");
    EXPECT_EQ(text(redo, 0, "STATUS"), "READY");
    EXPECT_EQ(integer(redo, 0, "RUN_NO"), run + 1);
    auto again = rows(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'R06', @test_group = 'PrtCount', "
        "@weight_required = 1, @showWeighed = 0 ");
    EXPECT_EQ(integer(again, 0, "RUN_NO"), run + 1);
    EXPECT_EQ(text(again, 0, "STATUS"), "READY");

    // Now the counted run is the newest of the retest's history, once.
    auto h = history();
    // The retest makes the counted run part of the history exactly once. PC5 is stored as a double
    // taken from the text '340'.
    ASSERT_EQ(h.rows.size(), before + 1);
    EXPECT_EQ(text(h, 0, "WORK_ORDER_NO"), wo);
    EXPECT_EQ(integer(h, 0, "RUN_NO"), run);
    EXPECT_EQ(std::get<double>(h.rows[0][col(h, "PC5")]), 340);
    EXPECT_TRUE(isNull(h, 0, "PC200"));
    EXPECT_EQ(integer(h, 0, "EMP_NUM"), 57);

    // After REMOVE the lab status is DONE, and a later import of the same work order answers
    // CANCELLED.
    auto removed = rows("exec lab.dbo.labtrack_testaction @labnumber = '" + wo +
                        "', @empnum = 417, @labcode = 'KESTRA', @testgrp = 'PrtCount', "
                        "@testaction = 'REMOVE' ");
    EXPECT_EQ(text(removed, 0, "LAB_STATUS"), "DONE");
    EXPECT_EQ(text(rows(save), 0, "STATUS"), "CANCELLED");
}

// A retest of a vial the counter has counted (its run PENDING in a batch whose run file was
// written) closes that run and orders the next; while the batch is still open it is refused.
TEST_F(LimsEngine, RetestOfACountedRun) {
    // The first sample of R05 is placed at position 6, which opens a batch because the sample is
    // still READY.
    auto rack = rows(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'R05', @test_group = 'PrtCount', "
        "@weight_required = 1, @showWeighed = 0 ");
    const std::string wo = text(rack, 0, "WORK_ORDER_NO");
    const std::int64_t run = integer(rack, 0, "RUN_NO");
    auto placed = rows(place(wo, 6, 417, "6," + wo + ",1,1,15"));
    ASSERT_EQ(integer(placed, 0, "ERROR"), 0) << text(placed, 0, "MESSAGE");
    const std::string redo = "exec Lab.dbo.labtrack_inserttest  @labnumber = '" + wo +
                             "', @labcode = 'KESTRA', @testgrp = 'PrtCount', @class = 'REDO', "
                             "@comments = 'Test inserted by technician (Dana Whitfield)',"
                             "@return_status = 'Y'";
    EXPECT_EQ(text(rows(redo), 0, "STATUS"), "OUTSTANDING");  // still on the bench
    // Closing the batch is what makes the placed run count as counted.
    ASSERT_EQ(integer(rows("exec labrack.dbo.Set_Batch_Closed @batch_id = " +
                           std::to_string(integer(placed, 0, "BATCH_ID")) +
                           ", @file_name = '/srv/runs/x.run', @completedBy = 'x'"),
                      0, "ERROR"),
              0);
    auto ordered = rows(redo);
    EXPECT_EQ(text(ordered, 0, "STATUS"), "READY");
    EXPECT_EQ(integer(ordered, 0, "RUN_NO"), run + 1);
    // Get_RackSample lists a work order's runs filtered by status.
    const auto rackSample = [&](const std::string& status) {
        return rows("exec labrack.dbo.Get_RackSample  @lab_number = '" + wo +
                    "', @lab_code = 'KESTRA', @lab_id = null, @test_group = 'PrtCount', "
                    "@weight_required = 0, @showWeighed = 0, @status = '" +
                    status + "', @test = 'n' ");
    };
    // The counted run, with the old RUN_NO, is closed as CANCELLED by the retest.
    auto closed = rackSample("CANCELLED");
    ASSERT_EQ(closed.rows.size(), 1u);
    EXPECT_EQ(integer(closed, 0, "RUN_NO"), run);
    EXPECT_TRUE(rackSample("PENDING").rows.empty());          // no counts awaited any more
    EXPECT_EQ(text(rows(redo), 0, "STATUS"), "OUTSTANDING");  // the new run is READY
}

// These are read-only lookups. Each must return a result set, and several are checked for
// filtering or ordering.
TEST_F(LimsEngine, DocumentsSettingsCountsAndStaff) {
    auto doc = rows(
        "select * from sop.dbo.documents (nolock) where charindex('PrtCount;', Test_Group) > 0");
    ASSERT_EQ(doc.rows.size(), 1u);
    // The trailing space is part of the stored value.
    EXPECT_EQ(text(doc, 0, "DOC_ID"), "LWI-017 ");
    EXPECT_EQ(text(doc, 0, "DOC_TYPE"), "pdf");
    auto settings = rows(
        "SELECT * FROM   labrack.dbo.Lab_Software_Settings (nolock) ORDER BY     software_id, "
        "Setting");
    ASSERT_GE(settings.rows.size(), 3u);
    // ORDER BY software_id must hold at least between the first and last rows.
    EXPECT_LE(integer(settings, 0, "SOFTWARE_ID"),
              integer(settings, settings.rows.size() - 1, "SOFTWARE_ID"));
    auto counts =
        rows("select * from labrack.dbo.TBL_TestGroup_Count('KESTRA',null) where isWeighed = 1 ");
    ASSERT_EQ(counts.rows.size(), 1u);
    EXPECT_EQ(text(counts, 0, "TEST_GROUP"), "KF");
    auto staff = rows(
        "select * from   staffdb.dbo.view_employees(nolock) where  lab_code = 'KESTRA' and    "
        "dismissed = 'N'Order by    job_desc, full_name ");
    EXPECT_EQ(staff.rows.size(), 5u);
    // No column name may contain PW, so the pw_salt and pw_hash columns of employees stay out of
    // this view.
    for (const auto& c : staff.columns) EXPECT_EQ(c.name.find("PW"), std::string::npos);
}

// A store in a folder of its own under the test binaries, made anew from the seed text.
lims::StoreOptions seededStore(const std::string& name, const std::string& seed) {
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "seed.sql") << seed;
    const auto db = dir / "store.db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
    lims::StoreOptions options;
    options.dbPath = db.string();
    // With a seed given, the seed's rows stand in place of the demo data.
    options.seedSqlPath = (dir / "seed.sql").string();
    return options;
}

TEST(LimsStore, SeedFixtureReplacesDemoData) {
    const lims::StoreOptions options = seededStore(
        "sim_lims_seed",
        "INSERT INTO employees(emp_num, first_name, last_name, lab_code, pw_salt, "
        "pw_hash) VALUES (7, 'Solo', 'Tech', 'KESTRA', 's1', pw_hash('s1', 'x''y'));\n");
    std::string error;
    auto engine = lims::openSqliteEngine(options, &error);
    ASSERT_NE(engine, nullptr) << error;
    auto o = engine->execute(
        "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'x''y', @labcode = "
        "'KESTRA'");
    ASSERT_EQ(o.resultSets.at(0).rows.size(), 1u);
    auto racks =
        engine->execute("labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @priority = null");
    // With the demo data replaced there are no racks. The call also works without @test_group.
    EXPECT_EQ(racks.resultSets.at(0).rows.size(), 0u);
    engine.reset();
    // Reopening keeps the store as it is.
    engine = lims::openSqliteEngine(options, &error);
    ASSERT_NE(engine, nullptr) << error;
}

// History is the component's: the results of its earlier samples (an imported result becomes
// one), newest first, at most 20; a later sample's result is not history of an earlier one.
TEST(LimsStore, HistoryIsTheComponentsEarlierResults) {
    // Samples 1 to 25 belong to component 1, each received a day after the last, and each has a
    // DONE test with pc2 = 100 × lab_id. Samples 30 and 31 come later and are READY, 40 is on
    // component 2, and 41 has no component.
    const lims::StoreOptions options = seededStore(
        "sim_lims_history",
        "INSERT INTO components VALUES (1, 'U-1', 'HYD', 'Hydraulic system'), "
        "(2, 'U-2', 'ENG', 'Diesel engine');\n"
        "WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < 25)\n"
        "INSERT INTO samples(lab_id, work_order_no, lab_code, received_datetime, "
        "component_id) SELECT k, printf('%08d', k), 'KESTRA', "
        "datetime('2026-01-01', '+' || k || ' days'), 1 FROM m;\n"
        "INSERT INTO samples(lab_id, work_order_no, lab_code, received_datetime, component_id) "
        "VALUES (30, '00000030', 'KESTRA', '2026-03-01 00:00:00', 1), "
        "(31, '00000031', 'KESTRA', '2026-03-02 00:00:00', 1), "
        "(40, '00000040', 'KESTRA', '2026-01-10 00:00:00', 2), "
        "(41, '00000041', 'KESTRA', '2026-03-05 00:00:00', NULL);\n"
        "INSERT INTO tests(lab_id, test_group, status) SELECT lab_id, 'PrtCount', "
        "CASE WHEN lab_id < 30 THEN 'DONE' ELSE 'READY' END FROM samples;\n"
        "INSERT INTO particle_counts(test_id, sample_volume, pc2) "
        "SELECT test_id, 10, 100 * lab_id FROM tests WHERE status = 'DONE';\n");
    std::string error;
    auto engine = lims::openSqliteEngine(options, &error);
    ASSERT_NE(engine, nullptr) << error;
    auto history = [&](const std::string& wo) {
        auto o = engine->execute(
            "exec labrack.dbo.get_PC_History @labCode = 'KESTRA', "
            "@labNumber = '" +
            wo + "'");
        EXPECT_FALSE(o.error);
        std::vector<double> pc2;
        // Column 10 is taken as the pc2 value, and std::get throws if it is not a double.
        for (const auto& row : o.resultSets.at(0).rows) pc2.push_back(std::get<double>(row.at(10)));
        return pc2;
    };
    auto h = history("00000030");
    // Sample 30 has 25 earlier results on its component, cut to the newest 20: samples 25 down to
    // 6, that is 2500 down to 600.
    ASSERT_EQ(h.size(), 20u);
    EXPECT_EQ(h.front(), 2500);  // the newest: sample 25
    EXPECT_EQ(h.back(), 600);
    // Sample 1 has no earlier sample, so its history is empty.
    EXPECT_TRUE(history("00000001").empty());
    EXPECT_TRUE(history("00000041").empty());  // component not known, no earlier run

    auto o = engine->execute(
        "exec Lab.dbo.import_PC002 @labnumber = '00000030', @labcode = 'KESTRA', "
        "@sampleVolume = '10', @pc2m = '7777', @empnum = 417, @test = 'N'");
    ASSERT_FALSE(o.error);
    // The import gives sample 30 a result, which becomes the newest history of sample 31. It is
    // not history of sample 30 itself, whose newest stays 2500.
    EXPECT_EQ(history("00000031").front(), 7777);
    EXPECT_EQ(history("00000030").front(), 2500);
    EXPECT_EQ(history("00000040").size(), 0u);  // another component
}

// An empty password never matches, sent or stored. @UserPassword holds 128 characters (counted
// as an nvarchar counts them, not in bytes): a longer text is cut to them, as SQL Server cuts a
// value passed to a shorter parameter, and checked as cut; a cut through a supplementary
// character leaves half of it, which matches nothing. A new store and its journal are readable
// by their owner only.
TEST(LimsStore, PasswordLengthCapEmptyPasswordsAndPrivateFiles) {
    std::string longest;
    // longest is 256 bytes but 128 characters, which is exactly the parameter's length. shorter is
    // 127 characters.
    for (int i = 0; i < 128; ++i) longest += "\xc3\xa9";   // U+00E9, two bytes in UTF-8
    const std::string shorter = longest.substr(2);         // 127 characters
    const std::string supplementary = "\xf0\x9f\x98\x80";  // U+1F600: two UTF-16 units
    const lims::StoreOptions options = seededStore(
        "sim_lims_passwords",
        "INSERT INTO employees(emp_num, first_name, last_name, lab_code, pw_salt, pw_hash) "
        "VALUES (5, 'No', 'Password', 'KESTRA', 's0', pw_hash('s0', '')), (6, 'Long', "
        "'Password', 'KESTRA', 's1', pw_hash('s1', '" +
            longest + "')), (7, 'Shorter', 'Password', 'KESTRA', 's2', pw_hash('s2', '" + shorter +
            "'));\n");
    const std::filesystem::path db = options.dbPath;
    std::string error;
    auto engine = lims::openSqliteEngine(options, &error);
    ASSERT_NE(engine, nullptr) << error;

    struct Case {
        std::string argument;
        std::int64_t emp;  // 0: no row
    };
    // The cases are an empty, an N-prefixed empty and a null argument (no one). The 128 characters
    // match 6, as do those 128 with an x added, which is cut off. The 127 match 7. Adding a
    // two-unit character to them gives 129 units, cut in its middle. 4000 x's are cut to 128 x's,
    // which no one has.
    const Case cases[] = {
        {"''", 0},
        {"N''", 0},
        {"null", 0},
        {"'" + longest + "'", 6},
        {"'" + longest + "x'", 6},
        {"'" + shorter + "'", 7},
        {"'" + shorter + supplementary + "'", 0},
        {"'" + std::string(4000, 'x') + "'", 0},
    };
    for (const Case& c : cases) {
        const std::string text =
            "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = " + c.argument +
            ", @labcode = 'KESTRA'";
        const Outcome o = engine->execute(text);
        const std::string what = c.argument.substr(0, 20);
        ASSERT_FALSE(o.error) << what << ": " << o.error->text;
        const auto& rs = o.resultSets.at(0);
        // emp 0 means no row may come back, and otherwise exactly one.
        ASSERT_EQ(rs.rows.size(), c.emp ? 1u : 0u) << what;
        if (c.emp) {
            // Column 0 holds the employee number.
            EXPECT_EQ(std::get<std::int64_t>(rs.rows[0][0]), c.emp);
        }
    }

    using std::filesystem::perms;
    // status of a missing file reports perms::unknown, which has group and other bits set, so the
    // -wal journal must exist while the engine is open.
    for (const char* suffix : {"", "-wal"}) {
        const auto p = std::filesystem::status(db.string() + suffix).permissions();
        EXPECT_EQ(p & (perms::group_all | perms::others_all), perms::none) << suffix;
    }
}

// OLDEST_RECEIVED is converted from the stored date text while the rows are read: whatever the
// text, the answer must be what SQLite's strftime('%s', ...) makes of it, NULL where SQLite
// gives NULL.
TEST(LimsStore, OldestReceivedIsWhatSqliteStrftimeMakesOfTheStoredDate) {
    // SQL literals stored as a sample's received_datetime (a TEXT column, as in the store).
    const std::vector<std::string> stored = {"'2024-05-17 08:30:00'",
                                             "'1970-01-01 00:00:00'",
                                             "'1969-12-31 23:59:59'",
                                             "'2024-12-31 23:59:59'",
                                             "'2024-02-29 12:00:00'",
                                             "'2000-02-29 00:00:00'",
                                             "'2023-02-29 12:00:00'",
                                             "'1900-02-29 00:00:00'",
                                             "'2024-02-30 12:00:00'",
                                             "'2024-02-31 12:00:00'",
                                             "'2024-04-31 12:00:00'",
                                             "'2024-03-01 24:00:00'",
                                             "'2024-03-01 12:60:00'",
                                             "'2024-03-01 12:00:60'",
                                             "'0001-01-01 00:00:00'",
                                             "'0000-01-01 00:00:00'",
                                             "'9999-12-31 23:59:59'",
                                             "'2024-03-01T12:00:00'",
                                             "'2024-03-01 12:00'",
                                             "'2024-03-01'",
                                             "'2024-03-01 12:00:00.5'",
                                             "'2024-03-01 12:00:00.999'",
                                             "'2024-03-01 12:00:00Z'",
                                             "'2024-03-01 12:00:00+02:00'",
                                             "'2024-03-01 12:00:00 -05:30'",
                                             "' 2024-03-01 12:00:00'",
                                             "'2024-03-01 12:00:00 '",
                                             "'2024-03-01  12:00:00'",
                                             "''",
                                             "NULL",
                                             "'now'",
                                             "'yesterday'",
                                             "'2024/03/01 12:00:00'",
                                             "'2024-3-1 12:00:00'",
                                             "'2024-03-01 12:00:0x'",
                                             "2460000.5",
                                             "1700000000",
                                             "X'323032342D30332D30312031323A30303A3030'"};

    // One rack per case (D00, D01, ...) with one sample holding one outstanding test.
    const auto dir = std::filesystem::path(TEST_BINARY_DIR) / "sim_lims_dates";
    // Each literal gets rack 500 + i named D and two digits, one sample with lab_id 1 + i at
    // position 1, and one PrtCount test, so every rack is outstanding.
    std::filesystem::create_directories(dir);
    const auto seed = dir / "seed.sql";
    {
        std::ofstream out(seed);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const std::string n = std::to_string(i);
            // The literal is spliced into the seed unchanged, so NULL, numbers and the blob are
            // stored as those SQL values, not as text.
            out << "INSERT INTO racks(rack_id, rack_desc, lab_code) VALUES (" << 500 + i
                << ", printf('D%02d', " << n << "), 'KESTRA');\n"
                << "INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, rack_position, "
                   "received_datetime) VALUES ("
                << 1 + i << ", printf('%08d', " << 70000000 + i << "), 'KESTRA', " << 500 + i
                << ", 1, " << stored[i] << ");\n"
                << "INSERT INTO tests(lab_id, test_group) VALUES (" << 1 + i << ", 'PrtCount');\n";
        }
    }
    lims::StoreOptions options;  // in-memory store
    // The seed replaces the demo data here as well, so the rack count below equals the number of
    // literals.
    options.seedSqlPath = seed.string();
    std::string error;
    auto engine = lims::openSqliteEngine(options, &error);
    ASSERT_NE(engine, nullptr) << error;

    // The same literals in a TEXT column of a private database, read through strftime.
    sqlite3* raw = nullptr;
    // A separate in-memory database serves as the reference. Its TEXT column takes the same
    // literals with the same conversions.
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> oracleDb(raw, sqlite3_close);
    std::string fill = "CREATE TABLE t(i INTEGER PRIMARY KEY, d TEXT);";
    for (std::size_t i = 0; i < stored.size(); ++i)
        fill += "INSERT INTO t VALUES (" + std::to_string(i) + ", " + stored[i] + ");";
    ASSERT_EQ(sqlite3_exec(raw, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    // The reference is read again on each call, because answers such as 'now' depend on the clock.
    auto oracle = [&] {
        std::vector<std::optional<std::int64_t>> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT strftime('%s', d) FROM t ORDER BY i", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
                out.emplace_back();
            } else {
                out.emplace_back(sqlite3_column_int64(st, 0));
            }
        }
        sqlite3_finalize(st);
        return out;
    };

    // With a test group the stored text is read as it is, without one through min().
    for (const char* statement :
         {"labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @test_group = 'PrtCount' , "
          "@priority = null, @weight_required = 1, @isWeighed = 0 ",
          "labrack.dbo.outstanding_racks  @lab_code = 'KESTRA' , @priority = null"}) {
        // 'now' is read on both sides of the engine's answer, which must lie between.
        const auto before = oracle();
        // The reference is read before and after the call, so that the engine's reading of the
        // clock falls between the two.
        Outcome o = engine->execute(statement);
        const auto after = oracle();
        ASSERT_FALSE(o.error) << statement;
        ASSERT_EQ(o.resultSets.size(), 1u);
        const lims::ResultSet& rs = o.resultSets[0];
        ASSERT_EQ(rs.rows.size(), stored.size()) << statement;
        ASSERT_EQ(rs.columns.at(1).name, "RACK_DESC");
        ASSERT_EQ(rs.columns.at(4).name, "OLDEST_RECEIVED");
        for (const auto& row : rs.rows) {
            // The rack name "D07" gives index 7, which maps each row back to its literal whatever
            // the row order.
            const std::size_t i = std::stoul(std::get<std::string>(row.at(1)).substr(1));
            const std::string label = stored.at(i) + " via " + statement;
            std::optional<std::int64_t> got;
            // strftime('%s') yields whole seconds, so even inputs with a fraction such as .999
            // must carry no milliseconds.
            if (const auto* dt = std::get_if<lims::DateTime>(&row.at(4))) {
                got = dt->epochSeconds;
                EXPECT_EQ(dt->millis, 0) << label;
            } else {
                EXPECT_TRUE(std::holds_alternative<std::monostate>(row.at(4))) << label;
            }
            // Equal readings demand an exact match, and a NULL must stay NULL. Readings that
            // differ come from the clock and must both be non-null, with the engine's value
            // between them.
            if (before[i] == after[i]) {
                EXPECT_EQ(got, before[i]) << label;
            } else {
                ASSERT_TRUE(got && before[i] && after[i]) << label;
                EXPECT_GE(*got, *before[i]) << label;
                EXPECT_LE(*got, *after[i]) << label;
            }
        }
    }
}

}  // namespace
