// The run file: its bytes, and the "Save to File" road (folder from the LIMS, file written
// whole, batch closed only after).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "batches/batch.h"
#include "batches/run_file.h"
#include "support/fake_lims.h"

using pcb::ImportOutcome;
using pcb::Value;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {
// Tests the run-file helpers and Make_ImportFile. Make_ImportFile asks the LIMS for the run folder
// and writes the sample lines from the third record on to a file named after the batch. Only then
// does it close the batch and clear the active batch in AppState. The fixture answers the folder
// query with the temporary folder padded by spaces and accepts any close. It sets the active
// instrument, group, batch and item and adds seven records with their lines in Extra_1. The
// failure tests check the outcome kind, that no new or half-written file is left and that no close
// was sent.
QString S(const char* s) {
    return QString::fromLatin1(s);
}

// The line goes into Extra_1, the ninth argument, which is where the run file reads it from.
void addLine(pcb::Batch& b, int position, const QString& line) {
    b.Add_New_Batch_Sample(Value(41), Value(position), Value(S("x")), Value(S("SAMPLE")),
                           Value(S("")), Value(S("")), Value(S("")), Value(S("")), Value(line),
                           Value(S("")));
}

// A missing file reads as "<missing>" so it cannot pass for the empty file one test expects.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct RunFileFixture : ::testing::Test {
    FakeLims st;
    QTemporaryDir dir;
    QString folder;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        st.driver.onStatement(
            S("select batchfile_location"),
            FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(S(" ") + folder + S(" "))}}));
        st.driver.onStatement(S("exec labrack.dbo.Set_Batch_Closed"), FakeAnswer::outcome(0));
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
        // Records with an empty line are skipped, not written as blank lines.
        addLine(b, 4, S(""));
        addLine(b, 5, S(""));
        // Non-ASCII letters check the single-byte encoding of the written file.
        addLine(b, 6, QString::fromUtf8("6,R\u00e9f\u20ac,2,2,10"));
        addLine(b, 7, S(""));
    }
};
}  // namespace

TEST(RunFileBytes, Cp1252Table) {
    // Each character becomes one byte; the last one has no byte in that code page and becomes a
    // question mark.
    EXPECT_EQ(pcb::runfile::toCp1252(QString::fromUtf8("a\u00e9\u20ac\u2019\u0178\u4e00")),
              QByteArray("a\xe9\x80\x92\x9f?"));
}

TEST(RunFileBytes, SafeBatchNames) {
    // Spaces and dots are allowed, even a name made only of dots; blank names, slashes,
    // backslashes, tabs and newlines are refused.
    for (const char* ok : {"PC002-41", "B 7", "x.y", "PC002..A", "..", ".x"})
        EXPECT_TRUE(pcb::runfile::isSafeBatchName(S(ok))) << ok;
    for (const char* bad : {"", "   ", "../x", "a/b", "a\\b", "a\tb", "a\nb"})
        EXPECT_FALSE(pcb::runfile::isSafeBatchName(S(bad))) << bad;
    // Separators and format characters: a name that shows other than it is.
    for (const char* bad : {"PC002\u2028x", "PC002\u2029x", "PC\u202Enur.exe", "PC\u200B002",
                            "PC\u2066x\u2069", "PC\u00AD002", "PC\uFEFF002", "PC\u0085x"})
        EXPECT_FALSE(pcb::runfile::isSafeBatchName(QString::fromUtf8(bad))) << bad;
    // Letters outside ASCII are still accepted; only the kinds listed above are refused.
    EXPECT_TRUE(pcb::runfile::isSafeBatchName(QString::fromUtf8("R\u00e9f \u20ac\u4e00")));
    // A name of 300 characters is refused on length alone.
    EXPECT_FALSE(pcb::runfile::isSafeBatchName(QString(300, QLatin1Char('x'))));  // too long
}

TEST(RunFileBytes, OnlySampleLinesOfTheirOwnPositionPass) {
    // An empty english() means the line passed; each position is taken from the line's own first
    // field.
    for (const char* ok : {"17,0012345,2,2,10", "3,PRCCTRL,1,1,15", "104,A,2,1,3", "5,x,2,3,30"})
        EXPECT_EQ(pcb::runfile::lineProblem(
                      S(ok), QString::fromLatin1(ok).section(QLatin1Char(','), 0, 0).toInt())
                      .english(),
                  QString())
            << ok;
    // Each case pairs a line and the position it must carry with the exact reason given; a leading
    // zero in 017 or a trailing carriage return is enough to fail.
    const struct {
        const char* line;
        int position;
        const char* why;
    } bad[] = {
        {"17,00123456789012345678901234567890", 17, "it has 2 fields instead of 5"},
        {"17,0012345,2,2,10,", 17, "it has 6 fields instead of 5"},
        {"18,0012345,2,2,10", 17, "its first field is not its position 17"},
        {"017,0012345,2,2,10", 17, "its first field is not its position 17"},
        {"17,,2,2,10", 17, "its sample id is empty"},
        {"17,00 12,2,2,10", 17, "its sample id holds a character the run file cannot carry"},
        {"17,1\xe4\xb8\x80,2,2,10", 17,
         "its sample id holds a character the run file cannot carry"},
        {"17,0012345,1,2,10", 17, "its viscosity codes are not 1,1 / 2,1 / 2,2 / 2,3"},
        {"17,0012345,2,2,20", 17, "its volume is not 15, 30, 10, 5 or 3"},
        {"17,0012345,2,2,10\r", 17, "its volume is not 15, 30, 10, 5 or 3"},
    };
    for (const auto& c : bad)
        EXPECT_EQ(pcb::runfile::lineProblem(QString::fromUtf8(c.line), c.position).english(),
                  S(c.why))
            << c.line;
}

TEST_F(RunFileFixture, WritesLinesFromRecordThreeClosesBatchAndClearsState) {
    // The old file is longer than the new content, so a write that only overwrote it in place
    // would leave its tail behind.
    QFile old(folder + S("PC002-41.run"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer file that must not survive in any part\r\n");
    old.close();

    QString exportFolder;
    // exportFolder goes in empty and comes back filled with the folder the LIMS gave, trimmed.
    const ImportOutcome out = pcb::Make_ImportFile(st.app, exportFolder);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::Written);
    EXPECT_TRUE(out.batchClosed);
    EXPECT_EQ(exportFolder, folder);
    EXPECT_EQ(out.path, folder + S("PC002-41.run"));
    // The f is written as \x66 because a hex escape would otherwise run on into it; records 1, 2,
    // 4, 5 and 7 add nothing.
    EXPECT_EQ(readAll(out.path), QByteArray("3,PRCCTRL,1,1,15\r\n6,R\xe9\x66\x80,2,2,10\r\n"));
    const auto closes = st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed"));
    ASSERT_EQ(closes.size(), 1);
    // The close carries the full path of the file just written.
    EXPECT_EQ(closes[0], S("exec labrack.dbo.Set_Batch_Closed @batch_id = 41, @file_name = '") +
                             out.path + S("', @completedBy = 'VB:Set_Batch_Closed'"));
    // After the close, the active batch id and name become empty texts, not null.
    EXPECT_EQ(st.app.ActiveBatchId, Value(QString()));
    EXPECT_EQ(st.app.ActiveBatchName, Value(QString()));
    EXPECT_TRUE(st.app.SampleKind.isEmpty() && st.app.CurrentSampleId.isEmpty());
    // Exactly one file in the folder: no temporary left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{S("PC002-41.run")});
}

TEST_F(RunFileFixture, OnlyReservedLinesGiveAnEmptyFile) {
    pcb::Batch& b = st.app.currentBatch();
    // resize(2) keeps only the two records that never reach the file.
    b.sample().resize(2);
    QString exportFolder;
    const auto out = pcb::Make_ImportFile(st.app, exportFolder);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::Written);
    EXPECT_EQ(readAll(out.path), QByteArray());
    EXPECT_FALSE(out.batchClosed);  // fewer than three records: the batch is not closed
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
}

TEST_F(RunFileFixture, MissingFolderOrBadNameWritesNothingAndKeepsTheBatch) {
    st.driver.clearRules();  // no folder from the LIMS: "" from the window's first attempt
    QString exportFolder;
    EXPECT_EQ(pcb::Make_ImportFile(st.app, exportFolder).kind, ImportOutcome::Kind::FolderMissing);
    // A folder handed in that does not exist also ends as FolderMissing.
    exportFolder = folder + S("gone/");
    EXPECT_EQ(pcb::Make_ImportFile(st.app, exportFolder).kind, ImportOutcome::Kind::FolderMissing);

    // SetUp is run again to register the folder and close answers that clearRules removed.
    SetUp();  // folder answer again
    // A name climbing out of the folder, an empty name and a blank one are all refused before
    // anything is written.
    for (const char* name : {"../../etc/evil", "", "   "}) {
        SCOPED_TRACE(name);
        st.app.ActiveBatchName = Value(S(name));
        QString f2;
        const auto out = pcb::Make_ImportFile(st.app, f2);
        EXPECT_EQ(out.kind, ImportOutcome::Kind::BadName);
        EXPECT_FALSE(out.error.isEmpty());
    }
    // Hidden files are listed too, so a leftover temporary would also be seen.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
}

TEST_F(RunFileFixture, ALineThatIsNotASampleLineRefusesTheSaveNamingItsPosition) {
    // A work-order number cut by the LIMS: the line lost its last three fields.
    st.app.currentBatch().sample()[4].Extra_1 = S("5,") + QString(10240, QLatin1Char('7'));
    QString exportFolder;
    const auto out = pcb::Make_ImportFile(st.app, exportFolder);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::BadLine);
    EXPECT_TRUE(
        out.error.english().startsWith(S("The sample line of position 5 cannot go into the run "
                                         "file: it has 2 fields instead of 5.")))
        << out.error.english().left(200).toStdString();
    EXPECT_LT(out.error.english().size(), 300);  // the line itself is not repeated
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
}

// Links in the run folder are never followed: a link at the run file's name (to a file
// outside, or dangling) is replaced by the run file; a folder that is itself a link is refused.
TEST_F(RunFileFixture, SymbolicLinksAreReplacedNeverFollowed) {
    QTemporaryDir outside;
    const QString victim = outside.filePath(S("victim"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep me\n");
    v.close();
    // One link points at an existing file outside the folder, the other at a name that does not
    // exist.
    for (const QString& target : {victim, outside.filePath(S("not-there"))}) {
        SCOPED_TRACE(target.toStdString());
        const QString name = folder + S("PC002-41.run");
        // The name is removed first so the link can be made again on the second pass.
        QFile::remove(name);
        ASSERT_TRUE(QFile::link(target, name));
        st.app.ActiveBatchName = Value(S("PC002-41"));
        st.app.ActiveBatchId = Value(41);
        QString exportFolder;
        const auto out = pcb::Make_ImportFile(st.app, exportFolder);
        EXPECT_EQ(out.kind, ImportOutcome::Kind::Written);
        // After the save the name holds a regular file, not the link.
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(readAll(name), QByteArray("3,PRCCTRL,1,1,15\r\n6,R\xe9\x66\x80,2,2,10\r\n"));
    }
    // The file the first link pointed at still has its bytes.
    EXPECT_EQ(readAll(victim), QByteArray("keep me\n"));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{S("victim")});

    // The folder named by the LIMS is a link to another folder: refused, nothing written there.
    const QString linked = dir.path() + S("/linked");
    // The run folder named below is itself a link to the outside folder.
    ASSERT_TRUE(QFile::link(outside.path(), linked));
    st.driver.clearRules();
    st.driver.onStatement(S("select batchfile_location"),
                          FakeAnswer::rows({S("BATCHFILE_LOCATION")}, {{Value(linked + S("/"))}}));
    st.app.ActiveBatchName = Value(S("PC002-42"));
    st.app.ActiveBatchId = Value(42);
    QString exportFolder;
    const auto out = pcb::Make_ImportFile(st.app, exportFolder);
    // The linked folder is refused at write time, not reported as missing.
    EXPECT_EQ(out.kind, ImportOutcome::Kind::WriteFailed);
    EXPECT_TRUE(out.error.english().contains(S("symbolic link")))
        << out.error.english().toStdString();
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{S("victim")});
    // Batch 42 keeps its id, so no close took place.
    EXPECT_EQ(st.app.ActiveBatchId, Value(42));
}

// A named pipe (or a device) at the run file's name is no file of ours: it is left as it is,
// nothing is written and the batch stays open.
TEST_F(RunFileFixture, ANamedPipeAtTheNameIsLeftAsItIs) {
    const QString name = folder + S("PC002-41.run");
    // mkfifo puts a named pipe at the run file's name, with mode 0600.
    ASSERT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    QString exportFolder;
    const auto out = pcb::Make_ImportFile(st.app, exportFolder);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::WriteFailed);
    EXPECT_EQ(out.error.english(),
              S("The name is taken by a named pipe, not a regular file; it was left as "
                "it is."));
    struct stat sb {};
    ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &sb), 0);
    // lstat reports the name as a pipe still, so it was neither replaced nor removed.
    EXPECT_TRUE(S_ISFIFO(sb.st_mode));
    // The System filter is needed for QDir to list the pipe at all.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{S("PC002-41.run")});
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
}

TEST_F(RunFileFixture, TheFileModeIsAtMost0644AndFollowsTheUmask) {
    // A umask of 0 still gives 0644, so the mode is never wider than that; 027 narrows it to 0640.
    for (const auto& [mask, mode] : {std::pair<mode_t, int>{0, 0644}, {022, 0644}, {027, 0640}}) {
        // umask returns the previous mask, which is restored right after the call so later cases
        // and tests keep the usual mask.
        const mode_t saved = ::umask(mask);
        st.app.ActiveBatchName = Value(S("PC002-41"));
        QString exportFolder;
        const auto out = pcb::Make_ImportFile(st.app, exportFolder);
        ::umask(saved);
        ASSERT_EQ(out.kind, ImportOutcome::Kind::Written);
        struct stat sb {};
        ASSERT_EQ(::stat(QFile::encodeName(out.path).constData(), &sb), 0);
        // 07777 keeps only the permission bits and drops the file-type bits.
        EXPECT_EQ(sb.st_mode & 07777, static_cast<mode_t>(mode)) << std::oct << mask;
    }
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
    // 16 bytes is less than the first line alone, "3,PRCCTRL,1,1,15" plus CRLF at 18 bytes, so the
    // write must fail.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString exportFolder;
    const auto out = pcb::Make_ImportFile(st.app, exportFolder);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(out.kind, ImportOutcome::Kind::WriteFailed);
    EXPECT_FALSE(out.error.isEmpty());
    // The previous file's bytes survive the failed write.
    EXPECT_EQ(readAll(path), QByteArray("previous\r\n"));
    // Only the run file is left, so no partly written file remains.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{S("PC002-41.run")});
    EXPECT_TRUE(st.driver.sent(S("exec labrack.dbo.Set_Batch_Closed")).isEmpty());
    EXPECT_EQ(st.app.ActiveBatchId, Value(41));
}
