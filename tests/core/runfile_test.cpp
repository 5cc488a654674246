// The run file: its bytes, and the "Save to File" road (folder from the LIMS, file written
// whole, batch closed only after).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "../ui_batches/fake_lims.h"
#include "batches/batch.h"
#include "batches/run_file.h"

using batchtest::FakeStation;
using pcb::ImportOutcome;
using pcb::Value;

namespace {
QString S(const char* s) {
    return QString::fromLatin1(s);
}

void addLine(pcb::Batch& b, int position, const QString& line) {
    b.Add_New_Batch_Sample(Value(41), Value(position), Value(S("x")), Value(S("SAMPLE")),
                           Value(S("")), Value(S("")), Value(S("")), Value(S("")), Value(line),
                           Value(S("")));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct RunFileFixture : ::testing::Test {
    FakeStation st;
    QTemporaryDir dir;
    QString folder;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        st.lims.on(S("select batchfile_location"), {S("BATCHFILE_LOCATION")},
                   {{Value(S(" ") + folder + S(" "))}});
        st.lims.outcome(S("exec labrack.dbo.Set_Batch_Closed"), 0);
        st.app.ActiveInstrumentId = S("PC002");
        st.app.ActiveTestGroup = S("PrtCount");
        st.app.ActiveBatchId = Value(41);
        st.app.ActiveBatchName = Value(S(" PC002-41 "));
        st.app.SampleKind = S("SAMPLE");
        st.app.CurrentSampleId = S("0012345");
        pcb::Batch& b = st.app.currentBatch();
        addLine(b, 1, S("1,A,1,1,15"));  // reserved records never reach the file
        addLine(b, 2, S("2,B,1,1,15"));
        addLine(b, 3, S("3,PRCCTRL,1,1,15"));
        addLine(b, 4, S(""));
        addLine(b, 5, S(""));
        addLine(b, 6, QString::fromUtf8("6,R\u00e9f\u20ac,2,2,10"));
        addLine(b, 7, S(""));
    }
};
}  // namespace

TEST(RunFileBytes, Cp1252Table) {
    EXPECT_EQ(pcb::runfile::toCp1252(QString::fromUtf8("a\u00e9\u20ac\u2019\u0178\u4e00")),
              QByteArray("a\xe9\x80\x92\x9f?"));
}

TEST(RunFileBytes, SafeBatchNames) {
    for (const char* ok : {"PC002-41", "B 7", "x.y"})
        EXPECT_TRUE(pcb::runfile::isSafeBatchName(S(ok)));
    for (const char* bad : {"../x", "a/b", "a\\b", "..", "a\tb", "a\nb"})
        EXPECT_FALSE(pcb::runfile::isSafeBatchName(S(bad))) << bad;
}

TEST_F(RunFileFixture, WritesLinesFromRecordThreeClosesBatchAndClearsState) {
    QFile old(folder + S("PC002-41.run"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer file that must not survive in any part\r\n");
    old.close();

    QString exportFolder;
    const ImportOutcome out = pcb::Make_ImportFile(st.app, exportFolder);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::Written);
    EXPECT_TRUE(out.batchClosed);
    EXPECT_EQ(exportFolder, folder);
    EXPECT_EQ(out.path, folder + S("PC002-41.run"));
    EXPECT_EQ(readAll(out.path), QByteArray("3,PRCCTRL,1,1,15\r\n6,R\xe9\x66\x80,2,2,10\r\n"));
    const auto closes = st.lims.sent(S("exec labrack.dbo.Set_Batch_Closed"));
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes[0], S("exec labrack.dbo.Set_Batch_Closed @batch_id = 41, @file_name = '") +
                             out.path + S("', @completedBy = 'VB:Set_Batch_Closed'"));
    EXPECT_EQ(st.app.ActiveBatchId, Value(QString()));
    EXPECT_EQ(st.app.ActiveBatchName, Value(QString()));
    EXPECT_TRUE(st.app.SampleKind.isEmpty() && st.app.CurrentSampleId.isEmpty());
    // Exactly one file in the folder: no temporary left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{S("PC002-41.run")});
}

TEST_F(RunFileFixture, OnlyReservedLinesGiveAnEmptyFile) {
    pcb::Batch& b = st.app.currentBatch();
    b.sample().resize(2);
    QString exportFolder;
    const auto out = pcb::Make_ImportFile(st.app, exportFolder);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::Written);
    EXPECT_EQ(readAll(out.path), QByteArray());
    EXPECT_FALSE(out.batchClosed);  // fewer than three records: the batch is not closed
    EXPECT_TRUE(st.lims.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
}

TEST_F(RunFileFixture, MissingFolderOrBadNameWritesNothingAndKeepsTheBatch) {
    st.lims.answers.clear();  // no folder from the LIMS: "" from the window's first attempt
    QString exportFolder;
    EXPECT_EQ(pcb::Make_ImportFile(st.app, exportFolder).kind, ImportOutcome::Kind::FolderMissing);
    exportFolder = folder + S("gone/");
    EXPECT_EQ(pcb::Make_ImportFile(st.app, exportFolder).kind, ImportOutcome::Kind::FolderMissing);

    SetUp();  // folder answer again
    st.app.ActiveBatchName = Value(S("../../etc/evil"));
    QString f2;
    EXPECT_EQ(pcb::Make_ImportFile(st.app, f2).kind, ImportOutcome::Kind::BadName);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(st.lims.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
}

TEST_F(RunFileFixture, FailedWriteKeepsPreviousFileAndLeavesBatchOpen) {
    const QString path = folder + S("PC002-41.run");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous\r\n");
    old.close();
    // A full disk: no file may grow past 16 bytes while the run file is written.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString exportFolder;
    const auto out = pcb::Make_ImportFile(st.app, exportFolder);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::WriteFailed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(readAll(path), QByteArray("previous\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{S("PC002-41.run")});
    EXPECT_TRUE(st.lims.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
}
