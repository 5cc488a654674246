// The batch statements as the LIMS receives them, and how their outcomes change the batch.
#include <gtest/gtest.h>

#include "batches/batch.h"
#include "support/fake_lims.h"

using pcb::Batch;
using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;
namespace sql = pcb::batchsql;

namespace {
// Checks the exact statement texts the batch code builds for the LIMS, and how Batch methods react
// to the answers a FakeLims driver gives. Each text is compared in full. Inputs are trimmed and a
// quote inside a quoted value is doubled. A batch id or position that is not a number makes the
// builder return an empty optional instead of a statement. The save, load, delete and close tests
// register an answer per statement prefix with onStatement, then call the Batch method and check
// the sent statements, the batch fields, the app flags and the alerts. clearRules drops the
// registered answers, so later calls get no rows.
Value T(const char* s) {
    return Value(QString::fromLatin1(s));
}
QString S(const char* s) {
    return QString::fromLatin1(s);
}
}  // namespace

// Each builder trims its text inputs before quoting them: the test group " PrtCount " arrives in
// the select as 'PrtCount'.
TEST(BatchStatements, TextsAreExact) {
    EXPECT_EQ(sql::activeBatch(S(" PrtCount ")),
              S("select  ibl.* from    labrack.dbo.instrument_batch_log ibl (nolock) Where   "
                "ibl.Date_Completed is null and     ibl.[fileName] is null and     test_group = "
                "'PrtCount' and     lab_code = 'KESTRA' "));
    // batchSamples returns an optional; value() is read directly because a whole-number batch id
    // always yields a statement in these cases.
    EXPECT_EQ(sql::batchSamples(Value(41), S("PC002"), S("KESTRA"), S("PrtCount")).value(),
              S("exec labrack.dbo.get_batch_samples @batch_id = 41, @lab_code = 'KESTRA', "
                "@instrument_id = 'PC002', @test_group = 'PrtCount'"));
    // No batch yet: the word null.
    for (const Value& none : {T(""), Value(), Value::null(), T("abc"), T("  ")})
        EXPECT_EQ(sql::batchSamples(none, S("PC002"), S("KESTRA"), S("PrtCount")).value(),
                  S("exec labrack.dbo.get_batch_samples @batch_id = null, @lab_code = 'KESTRA', "
                    "@instrument_id = 'PC002', @test_group = 'PrtCount'"));
    // The batch id here is text with a leading space; deletePosition trims it and then accepts it
    // like the number 41, unquoted.
    EXPECT_EQ(sql::deletePosition(T(" 41"), Value(17)).value(),
              S("exec labrack.dbo.set_Batch_Sample_del @batch_id = 41, @position = 17"));
    // The file name is trimmed and quoted, while the batch id goes in bare; the completedBy text
    // is fixed and not an argument.
    EXPECT_EQ(sql::closeBatch(Value(41), T(" /srv/runs/B-41.run ")).value(),
              S("exec labrack.dbo.Set_Batch_Closed @batch_id = 41, @file_name = "
                "'/srv/runs/B-41.run', @completedBy = 'VB:Set_Batch_Closed'"));
    // Both arguments lose their outer spaces before they are quoted into the function call.
    EXPECT_EQ(sql::batchFileLocation(S(" PC002"), S("PrtCount ")),
              S("select batchfile_location = labrack.dbo.get_batchfile_directory('PC002', "
                "'PrtCount')"));
    EXPECT_EQ(sql::availableRacks(S("PC002"), S("PrtCount")),
              S("exec labrack.dbo.get_BatchRacks_Available @instrument_id = 'PC002', "
                "@test_group = 'PrtCount'"));
}

// Quoted texts keep any quote as a doubled quote, and number slots refuse anything that is not
// purely a number instead of cutting it down.
TEST(BatchStatements, QuotedValuesStayOneLiteralAndNonNumbersAreNotSent) {
    // The single quote after Prt is doubled, so the semicolon and the rest stay inside the one
    // quoted group value; the count of 1 checks the doubled form appears exactly once.
    EXPECT_EQ(sql::activeBatch(S("Prt'; drop table x--")).count(QStringLiteral("'Prt''; drop")), 1);
    EXPECT_EQ(sql::closeBatch(Value(41), T("/runs/O'Hara.run")).value(),
              S("exec labrack.dbo.Set_Batch_Closed @batch_id = 41, @file_name = "
                "'/runs/O''Hara.run', @completedBy = 'VB:Set_Batch_Closed'"));
    // A number followed by more text is refused as a whole, for the batch id here and for the
    // position on the next line, rather than cut at the first non-digit.
    EXPECT_FALSE(sql::deletePosition(T("41; drop table x"), Value(3)));
    EXPECT_FALSE(sql::deletePosition(Value(41), T("3 or 1=1")));
    // closeBatch refuses a non-numeric id, a file name that is blank once trimmed, and a null file
    // name.
    EXPECT_FALSE(sql::closeBatch(T("abc"), T("f.run")));
    EXPECT_FALSE(sql::closeBatch(Value(41), T("   ")));
    EXPECT_FALSE(sql::closeBatch(Value(41), Value::null()));
    // Unlike the non-numeric texts above, which became the word null, a fractional number makes
    // batchSamples return no statement at all.
    EXPECT_FALSE(sql::batchSamples(Value(4.5), S("PC002"), S("KESTRA"), S("PrtCount")));
}

TEST(SaveBatch, ListsAndStatement) {
    FakeLims st;
    Batch& b = st.app.currentBatch();
    b.Add_New_Batch_Sample(Value(7), Value(1), T("0012345"), T("SAMPLE"), T("1.5"), T(""), T(""),
                           T(""), T(""), Value(417));
    // The second record has quotes inside its id and type and a null weight; the third has every
    // text empty and an empty employee number.
    b.Add_New_Batch_Sample(Value(7), Value(2), T("00'12346"), T("STAN'DARD"), Value::null(), T(""),
                           T(""), T(""), T(""), Value(417));
    b.Add_New_Batch_Sample(Value(7), Value(3), T(""), T(""), T(""), T(""), T(""), T(""), T(""),
                           T(""));
    // auto drops any reference, so saveLists works on its own copy of the records.
    auto copy = b.sample();
    const auto lists = sql::saveLists(copy);
    // Each list is wrapped in single quotes and starts with a comma; the quote inside 00'12346 is
    // removed, not doubled.
    EXPECT_EQ(lists.sampleIds, S("',0012345,0012346,,,'"));
    EXPECT_EQ(lists.sampleTypes, S("',SAMPLE,STANDARD,,,'"));
    // Record 2's null weight and record 3's empty weight both become empty fields.
    EXPECT_EQ(lists.weights, S("',1.5,,,,'"));
    EXPECT_EQ(lists.empNums, S("',417,,,,'"));  // record 3: weight "" so emp_num "" too
    EXPECT_EQ(lists.emptyPositions, 0);         // counted from -1: one empty record gives 0

    // The answer row gives ERROR 0, an empty MESSAGE and the id and name that Save_Batch copies
    // into the batch on success.
    st.driver.onStatement(
        S("exec labrack.dbo.set_batch_samples"),
        FakeAnswer::rows({S("ERROR"), S("MESSAGE"), S("BATCH_ID"), S("BATCH_NAME")},
                         {{Value(0), T(""), Value(55), T("PC002-55")}}));
    // The blank batch id is sent as null and " B 1 " is trimmed; the lab code appears in the
    // statement although Save_Batch is not given one.
    EXPECT_TRUE(b.Save_Batch(T(""), T(" B 1 "), T("PC002"), S("PrtCount")));
    ASSERT_EQ(st.driver.statements.size(), 1u);
    EXPECT_EQ(st.driver.statements[0],
              S("exec labrack.dbo.set_batch_samples    @batch_id = null, @batch_name = 'B 1', "
                "@sample_id = ',0012345,0012346,,,', @sample_type = ',SAMPLE,STANDARD,,,', "
                "@weight = ',1.5,,,,', @emp_num = ',417,,,,', @instrument_id = 'PC002', "
                "@test_group = 'PrtCount', @lab_code = 'KESTRA'"));
    EXPECT_EQ(b.Batch_Id, Value(55));
    EXPECT_EQ(b.Batch_Name, S("PC002-55"));
    // is_RackFull comes out true when some record has no sample id, here record 3; the next test
    // shows false when every record has one.
    EXPECT_TRUE(b.is_RackFull);
    // Records 2 and 3 have no numeric weight, so the app flag is cleared.
    EXPECT_FALSE(st.app.AllSamplesWeighed);
}

TEST(SaveBatch, RefusalsAndGuards) {
    FakeLims st;
    Batch& b = st.app.currentBatch();
    EXPECT_FALSE(b.Save_Batch(Value(1), T("B"), T("PC002"), S("PrtCount")));  // empty batch
    b.Add_New_Batch_Sample(Value(7), Value(1), T("1"), T("SAMPLE"), T("2"), T(""), T(""), T(""),
                           T(""), Value(4));
    // A null instrument id is refused before any statement is built.
    EXPECT_FALSE(b.Save_Batch(Value(1), T("B"), Value::null(), S("PrtCount")));
    EXPECT_FALSE(b.Save_Batch(Value(1), T("B"), T("PC002"), S("prtcount")));  // case-sensitive
    // The empty batch, the null instrument and the wrong-case group all stopped before reaching
    // the driver.
    EXPECT_TRUE(st.driver.statements.empty());
    // A non-zero error code with a padded message stands for a refusal from the LIMS.
    st.driver.onStatement(S("exec labrack.dbo.set_batch_samples"),
                          FakeAnswer::outcome(3, S(" full ")));
    // Save_Batch returns false on the refusal and raises exactly one alert.
    EXPECT_FALSE(b.Save_Batch(Value(1), T("B"), T("PC002"), S("TAN Auto")));
    ASSERT_EQ(st.alerts.size(), 1u);
    // The alert is a fixed prefix, two CRLF pairs and the trimmed message.
    EXPECT_EQ(st.alerts[0], S("Error occured during save:\r\n\r\nfull"));
    // The flags below are set even though the save was refused.
    EXPECT_TRUE(st.app.AllSamplesWeighed);  // every record has a numeric weight
    EXPECT_FALSE(b.is_RackFull);            // no record without an id
}

TEST(GetBatchSamples, RefillsFromAcceptedRowsOnly) {
    FakeLims st;
    Batch& b = st.app.currentBatch();
    // This record must vanish once the LIMS answers with accepted rows.
    b.Add_New_Batch_Sample(Value(1), Value(1), T("old"), T(""), T(""), T(""), T(""), T(""), T(""),
                           T(""));
    // The third row carries a non-zero last argument, the same form the refusal row further down
    // uses; only the first two rows end up as records, which is why the count is 2.
    st.driver.onStatement(
        S("exec labrack.dbo.get_batch_samples"),
        FakeAnswer::rows(
            testsupport::batchColumns(),
            {testsupport::batchRow(41, 1, T(""), Value::null()),
             testsupport::batchRow(41, 2, T(" 0012345 "), T("SAMPLE"), T("2,0012345,2,1,15")),
             testsupport::batchRow(41, 3, T("x"), T("SAMPLE"), T(""), 5)}));
    auto rs = b.Get_Batch_Samples(Value(41), S("PC002"), S("KESTRA"), S("PrtCount"));
    ASSERT_EQ(b.count(), 2);
    // The id " 0012345 " from the row is stored trimmed.
    EXPECT_EQ(b.sample(2).Sample_ID, T("0012345"));
    EXPECT_EQ(b.sample(2).Extra_1, S("2,0012345,2,1,15"));
    EXPECT_EQ(b.sample(2).KV40C_Actual, T("150"));
    EXPECT_EQ(rs.field(S("POSITION")), Value(1));  // back on the first row for the painter
    EXPECT_TRUE(st.alerts.empty());

    // No row: the collection stays; one refusal row: emptied, nothing added.
    st.driver.clearRules();
    // No rule is registered, so the driver answers with no row and the two records stay.
    b.Get_Batch_Samples(Value(41), S("PC002"), S("KESTRA"), S("PrtCount"));
    EXPECT_EQ(b.count(), 2);
    st.driver.onStatement(
        S("exec labrack.dbo.get_batch_samples"),
        FakeAnswer::rows(testsupport::batchColumns(),
                         {testsupport::batchRow(41, 1, T("x"), T("SAMPLE"), T(""), 1)}));
    // A single refusal row empties the collection and adds nothing.
    b.Get_Batch_Samples(Value(41), S("PC002"), S("KESTRA"), S("PrtCount"));
    EXPECT_EQ(b.count(), 0);
}

TEST(DelSamplePosition, BlanksTheRecordOrShowsTheRefusal) {
    FakeLims st;
    Batch& b = st.app.currentBatch();
    // Four records share one id; the ninth argument is the Extra_1 sample line.
    for (int p = 1; p <= 4; ++p)
        b.Add_New_Batch_Sample(Value(41), Value(p), T("0012345"), T("SAMPLE"), T(""), T(""), T(""),
                               T(""), T("l"), T(""));
    // Outcome 0 is an accepted delete.
    st.driver.onStatement(S("exec labrack.dbo.set_Batch_Sample_del"), FakeAnswer::outcome(0));
    // On success only the record is blanked: its position stays 4 while its id and sample line
    // become empty.
    EXPECT_TRUE(b.Del_Sample_Position(Value(41), Value(4)));
    EXPECT_EQ(b.sample(4).Position, 4);
    EXPECT_EQ(b.sample(4).Sample_ID, T(""));
    EXPECT_EQ(b.sample(4).Extra_1, S(""));

    st.driver.clearRules();
    // Code 2 with a padded message is a refusal.
    st.driver.onStatement(S("exec labrack.dbo.set_Batch_Sample_del"),
                          FakeAnswer::outcome(2, S("  closed batch  ")));
    EXPECT_FALSE(b.Del_Sample_Position(Value(41), Value(3)));
    // The refused delete leaves record 3 as it was.
    EXPECT_EQ(b.sample(3).Sample_ID, T("0012345"));
    // The trimmed message is shown alone, without the prefix Save_Batch adds.
    EXPECT_EQ(st.alerts, QStringList{S("closed batch")});
    EXPECT_FALSE(b.Del_Sample_Position(T("x"), Value(3)));  // nothing sent
    // Only the accepted and the refused delete were sent; the non-numeric id produced no
    // statement.
    EXPECT_EQ(st.driver.statements.size(), 2u);
}

TEST(SetBatchClosedAndFolder, Outcomes) {
    FakeLims st;
    Batch& b = st.app.currentBatch();
    // An empty file name fails without any rule being registered.
    EXPECT_FALSE(b.Set_Batch_Closed(Value(41), T("")));
    EXPECT_FALSE(b.Set_BatchFile_Location(S("PC002"), S("PrtCount")));  // no row
    // Export_Dir is left empty when the folder query returns no row.
    EXPECT_EQ(b.Export_Dir, S(""));
    st.driver.onStatement(S("select batchfile_location"),
                          FakeAnswer::rows({S("batchfile_location")}, {{T("/runs/")}}));
    EXPECT_TRUE(b.Set_BatchFile_Location(S("PC002"), S("PrtCount")));
    EXPECT_EQ(b.Export_Dir, S("/runs/"));
    // Code 1 refuses the close, and its message becomes the only alert.
    st.driver.onStatement(S("exec labrack.dbo.Set_Batch_Closed"),
                          FakeAnswer::outcome(1, S("not yours")));
    EXPECT_FALSE(b.Set_Batch_Closed(Value(41), T("/runs/B.run")));
    EXPECT_EQ(st.alerts, QStringList{S("not yours")});
}
