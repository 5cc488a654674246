// The rules of the results window: the jump against history, the control gate, what a send's
// answer means, the rows' moves, the ledger beside the result file, and the sender that marks
// the ledger before and after every statement.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "results/result_send.h"
#include "results/review.h"
#include "results/send_ledger.h"
#include "station/employee.h"
#include "support/fake_lims.h"

using pcb::SendLedger;
using pcb::Value;
using pcb::review::Answer;
using pcb::review::Flag;
using pcb::review::Review;
using pcb::review::Row;
using pcb::review::Scale;
using pcb::review::State;
using testsupport::FakeAnswer;
using testsupport::FakeLims;

namespace {

// sc builds a Scale from three optional code numbers: >=2, >=5 and >=15 µm, in the order the case
// comments show. nullopt leaves a number out.
Scale sc(std::optional<int> a, std::optional<int> b, std::optional<int> c) {
    return {a, b, c};
}

// historyJump is true when any number present on both sides rose by two or more. A rise of one, a
// fall, or a number missing on either side never counts. For example, 18 to 20 at >=2 µm is a jump
// even with >=5 µm missing, while the last case compares only 13 with 13.
TEST(HistoryJump, AnyOfTheThreeNumbersTwoStepsAboveThePrevious) {
    struct Case {
        Scale now, previous;
        bool jump;
    } cases[] = {
        {sc(18, 16, 13), sc(18, 16, 13), false},
        {sc(19, 17, 14), sc(18, 16, 13), false},  // one step each: no jump
        {sc(20, 16, 13), sc(18, 16, 13), true},   // >=2 um two steps up
        {sc(18, 18, 13), sc(18, 16, 13), true},   // >=5 um
        {sc(18, 16, 16), sc(18, 16, 13), true},   // >=15 um three steps
        {sc(14, 12, 9), sc(18, 16, 13), false},   // cleaner than before: no jump
        {sc(20, std::nullopt, 13), sc(18, 16, 13), true},
        {sc(std::nullopt, 18, 13), sc(18, std::nullopt, 13), false},  // nothing to compare
    };
    // The failure message shows only the >=2 µm numbers, with -1 for a missing one.
    for (const Case& c : cases)
        EXPECT_EQ(pcb::review::historyJump(c.now, c.previous), c.jump)
            << c.now[0].value_or(-1) << " vs " << c.previous[0].value_or(-1);
}

// The gate opens only for Control::Within, with a line naming the measured code, the certified
// code and ±1. Outside, NoResult and Missing each shut it with a single line that begins "No
// sample can be sent: ".
TEST(ControlGate, OnlyWithinItsCodeOpensTheGate) {
    using pcb::review::Control;
    const auto within = pcb::review::controlGate(Control::Within, QStringLiteral("17/15/12"),
                                                 QStringLiteral("17/15/12"), 1);
    EXPECT_TRUE(within.open);
    EXPECT_EQ(
        within.line.english(),
        QStringLiteral("Control standard 17/15/12 is within its certified code 17/15/12 \u00b11"));
    for (const Control c : {Control::Outside, Control::NoResult, Control::Missing}) {
        const auto g =
            pcb::review::controlGate(c, QStringLiteral("20/18/15"), QStringLiteral("17/15/12"), 1);
        EXPECT_FALSE(g.open);
        EXPECT_TRUE(g.line.english().startsWith(QStringLiteral("No sample can be sent: ")))
            << g.line.english().toStdString();
        EXPECT_FALSE(g.line.english().contains(QLatin1Char('\n')));
    }
}

// classifySave gives NoAnswer without an answer, and NoRow with an answer but no row. With a row,
// only a status that trims to uppercase DONE or PENDING is Sent; anything else is Refused, an
// empty status included.
TEST(SaveAnswer, DoneOrPendingIsSentAnythingElseRefusedNoRowKeptNoAnswerUnconfirmed) {
    struct Case {
        bool answered, row;
        const char* status;
        Answer a;
    } cases[] = {
        {true, true, "DONE", Answer::Sent},    {true, true, " PENDING ", Answer::Sent},
        {true, true, "done", Answer::Refused}, {true, true, "NOT FOUND", Answer::Refused},
        {true, true, "", Answer::Refused},     {true, false, "", Answer::NoRow},
        {false, false, "", Answer::NoAnswer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pcb::review::classifySave(c.answered, c.row, QString::fromUtf8(c.status)), c.a)
            << c.status;
}

// row builds a review row from position, sample id, flags and the control mark; every other field
// keeps its default.
Row row(int position, const char* id, std::vector<Flag> flags = {}, bool control = false) {
    Row r;
    r.position = position;
    r.sampleId = QString::fromUtf8(id);
    r.flags = std::move(flags);
    r.control = control;
    return r;
}

// tray gives five rows out of order: a repeat spread at 5, a plain sample at 4, the control at 3,
// no result at 6 and a vial outside the batch at 7. The tests below address rows by index after
// Review has ordered them.
Review tray() {
    return Review({row(5, "00410023", {Flag::RepeatSpread}), row(4, "00410022"),
                   row(3, "PRCCTRL", {}, true), row(6, "00410024", {Flag::NoResult}),
                   row(7, "00419999", {Flag::NotInBatch})});
}

// Review puts the control first and the rest by position, so indexes 0 to 4 hold positions 3, 4,
// 5, 6 and 7. A row without flags starts ToSend and a repeat spread starts ToReview. The control,
// a missing result and a vial outside the batch start NotSendable.
TEST(ReviewRows, ControlFirstThenPositionsAndFirstStatesFromFlags) {
    const Review r = tray();
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r.row(0).sampleId, QStringLiteral("PRCCTRL"));
    EXPECT_EQ(r.row(1).position, 4);
    EXPECT_EQ(r.row(1).state, State::ToSend);
    EXPECT_EQ(r.row(2).state, State::ToReview);  // repeats disagree: Accept first
    EXPECT_EQ(r.row(3).state, State::NotSendable);
    EXPECT_EQ(r.row(4).state, State::NotSendable);
    EXPECT_EQ(r.row(0).state, State::NotSendable);
}

// toSend lists the ToSend rows, and nothing at all while the gate is shut. Accepting row 2
// (ToReview) adds it, and a retest answered READY takes row 1 out. canAct is false for the control
// and the foreign vial, and accept is false for row 3, which has no result.
TEST(ReviewRows, TheGateBlocksSendingButNotRetestOrRemove) {
    Review r = tray();
    const pcb::review::Gate shut{false,
                                 pcb::Said::plain(QStringLiteral("No sample can be sent: ..."))};
    const pcb::review::Gate open{true, {}};
    EXPECT_TRUE(r.toSend(shut).empty());
    EXPECT_EQ(r.toSend(open), std::vector<int>{1});
    EXPECT_TRUE(r.accept(2));
    EXPECT_EQ(r.toSend(open), (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.canAct(1));
    EXPECT_TRUE(r.retestOrdered(1, QStringLiteral("READY")));
    EXPECT_EQ(r.toSend(open), std::vector<int>{2});
    EXPECT_FALSE(r.canAct(0));  // the control standard
    EXPECT_FALSE(r.canAct(4));  // not the batch's
    EXPECT_FALSE(r.accept(3));  // no result: nothing to accept
}

// Each answer moves a Sending row: Sent to Sent, Refused to Refused, NoRow back to ToSend, and
// NoAnswer to Unconfirmed. beginSend refuses a row whose send is already under way. A fresh tray
// per case keeps one answer's state out of the next.
TEST(ReviewRows, AnswersMoveASendingRow) {
    struct Case {
        Answer a;
        State after;
    } cases[] = {{Answer::Sent, State::Sent},
                 {Answer::Refused, State::Refused},
                 {Answer::NoRow, State::ToSend},
                 {Answer::NoAnswer, State::Unconfirmed}};
    for (const Case& c : cases) {
        Review r = tray();
        ASSERT_TRUE(r.beginSend(1));
        EXPECT_FALSE(r.beginSend(1));  // not twice while under way
        r.answered(1, c.a, QStringLiteral(" NOT FOUND "));
        EXPECT_EQ(r.row(1).state, c.after);
    }
    // After a refusal the row keeps the LIMS's status, and stateWord shows it after "Refused: ".
    // Accepting then returns the row to ToSend, so it can be sent again.
    Review r = tray();
    r.beginSend(1);
    r.answered(1, Answer::Refused, QStringLiteral("INVALID"));
    EXPECT_EQ(r.row(1).status, QStringLiteral("INVALID"));
    EXPECT_EQ(pcb::review::stateWord(r.row(1).state, r.row(1).status),
              QStringLiteral("Refused: INVALID"));
    EXPECT_TRUE(r.accept(1));  // sent again once the cause is fixed
    EXPECT_EQ(r.row(1).state, State::ToSend);
}

// A history jump added to a ToSend row turns it to ToReview. beginSend on row 2, which is ToReview
// and not accepted, leaves its state unchanged.
TEST(ReviewRows, AJumpFoundLaterSendsAnUnacceptedRowBackToReview) {
    Review r = tray();
    r.addFlag(1, Flag::HistoryJump);
    EXPECT_EQ(r.row(1).state, State::ToReview);
    r.beginSend(2);  // not accepted: no send
    EXPECT_EQ(r.row(2).state, State::ToReview);
}

// ---- the ledger ----

struct LedgerFile : ::testing::Test {
    // Each test gets its own temporary folder. file() names the result file the ledger belongs to.
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("PC002_20261214_001.csv")); }
    // entry builds a ledger entry with employee 417 and a fixed UTC time, so tests vary only
    // position, state and status.
    static SendLedger::Entry entry(int position, State s, const char* status = "") {
        SendLedger::Entry e;
        e.position = position;
        e.state = s;
        e.status = QString::fromUtf8(status);
        e.empNum = 417;
        e.at = QDateTime::fromString(QStringLiteral("2026-12-14T02:00:00Z"), Qt::ISODate);
        return e;
    }
};

// The first ledger finds no file (Missing) and records two vials; one sample id holds a space, a
// tab and a percent sign. After it is destroyed, a new ledger reads the file Whole with states,
// status and employee intact. It counts one settled entry: the Sent one, not the Sending one. No
// ".tmp" file remains in the folder.
TEST_F(LedgerFile, WrittenWholeAndReadBack) {
    {
        SendLedger l(file());
        EXPECT_EQ(l.read(), SendLedger::Read::Missing);
        ASSERT_TRUE(l.mark(QStringLiteral("00410022"), entry(4, State::Sent, "DONE")));
        ASSERT_TRUE(l.mark(QStringLiteral("00 41\t%"), entry(5, State::Sending)));
    }
    SendLedger again(file());
    EXPECT_EQ(again.read(), SendLedger::Read::Whole);
    ASSERT_TRUE(again.entry(QStringLiteral("00 41\t%")));
    EXPECT_EQ(again.entry(QStringLiteral("00 41\t%"))->state, State::Sending);
    EXPECT_EQ(again.entry(QStringLiteral("00410022"))->status, QStringLiteral("DONE"));
    EXPECT_EQ(again.entry(QStringLiteral("00410022"))->empNum, 417);
    EXPECT_EQ(again.settledCount(), 1);
    EXPECT_TRUE(SendLedger::isLedgerName(QStringLiteral("PC002_20261214_001.csv.ledger")));
    EXPECT_FALSE(QDir(dir.path())
                     .entryList(QDir::Hidden | QDir::Files)
                     .join(QLatin1Char(' '))
                     .contains(QStringLiteral(".tmp")));
}

// contents gives the ledger bytes for three entries, and the end line carries their count 3. A
// shortened file, a changed field and a count of 2 each read back as Damaged. Each keeps the Sent
// and Removed entries and drops the ToSend one.
TEST_F(LedgerFile, ADamagedLedgerKeepsOnlyWhatSettlesAVial) {
    std::map<QString, SendLedger::Entry> entries = {
        {QStringLiteral("A"), entry(4, State::Sent, "DONE")},
        {QStringLiteral("B"), entry(5, State::ToSend)},  // the LIMS's "awaiting": not kept
        {QStringLiteral("C"), entry(6, State::Removed, "REMOVE")}};
    const QByteArray whole = SendLedger::contents(entries);
    const QList<QByteArray> damages = {
        whole.left(whole.size() - 10),                  // cut short
        QByteArray(whole).replace("\t5\t", "\t9\t"),    // a changed line
        QByteArray(whole).replace("end\t3", "end\t2"),  // a wrong count
    };
    for (const QByteArray& bytes : damages) {
        // Each damaged copy overwrites the ledger at pathFor's path before a new SendLedger reads
        // it.
        QFile f(SendLedger::pathFor(file()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        SendLedger l(file());
        EXPECT_EQ(l.read(), SendLedger::Read::Damaged);
        EXPECT_TRUE(l.entry(QStringLiteral("A")));
        EXPECT_FALSE(l.entry(QStringLiteral("B")));
        EXPECT_TRUE(l.entry(QStringLiteral("C")));
    }
}

// ---- the sender ----

struct Sender : LedgerFile {
    // The members depend on their declaration order: the ledger uses file() from the base, and the
    // sender is built from the app, the ledger and the review declared above it.
    FakeLims lims;
    Review review = tray();
    std::unique_ptr<SendLedger> ledger = std::make_unique<SendLedger>(file());
    std::unique_ptr<pcb::ResultSender> sender =
        std::make_unique<pcb::ResultSender>(lims.app, *ledger, review);
    const pcb::review::Gate open{true, {}};

    // Employee 417 matches the empnum in the expected import and remove statements.
    void SetUp() override {
        lims.app.currentEmployee().Emp_Num = 417;
        lims.app.currentEmployee().Full_name = Value(QStringLiteral("Dana Whitfield"));
    }
    // vial gives volume 10 and seven counts, >=2 through >=200 µm. They appear in the import
    // statement as quoted literals in that order.
    static pcb::VialCounts vial(const char* id) {
        pcb::VialCounts v;
        v.sampleId = QString::fromUtf8(id);
        v.volume = Value(10);
        v.counts = {Value(2410.5), Value(610), Value(55.1), Value(20.3),
                    Value(4.1),    Value(0.9), Value(0.1)};
        return v;
    }
    // awaiting scripts Get_RackSample to answer either with one PENDING rack row or with no row.
    // The tests use no row to mean a test the LIMS no longer awaits.
    void awaiting(bool yes) {
        lims.driver.onStatement("Get_RackSample",
                                yes ? FakeAnswer::rows({"RACK_DESC", "POSITION", "STATUS"},
                                                       {{Value(QStringLiteral("R01")), Value(3),
                                                         Value(QStringLiteral("PENDING"))}})
                                    : FakeAnswer::rows({"RACK_DESC", "POSITION", "STATUS"}));
    }
    // saveAnswers scripts import_PC002 to answer with one row carrying the given status.
    void saveAnswers(const char* status) {
        lims.driver.onStatement("import_PC002",
                                FakeAnswer::rows({"STATUS", "LAB_ID", "LAB_CODE", "RUN_NO"},
                                                 {{Value(QString::fromUtf8(status)), Value(9),
                                                   Value(QStringLiteral("KESTRA")), Value(1)}}));
    }
    // A station started again: the rows as the file gives them, the ledger as the disk has it.
    void restart() {
        // The objects are rebuilt in member order, and the sender is rebuilt on the new ledger.
        // restoreFromLedger then gives the rows their states from the disk.
        review = tray();
        ledger = std::make_unique<SendLedger>(file());
        sender = std::make_unique<pcb::ResultSender>(lims.app, *ledger, review);
        sender->restoreFromLedger();
    }
};

// The send first asks Get_RackSample, then writes Sending to disk before import_PC002 leaves; the
// handler checks this with a fresh SendLedger. Row 1 (position 4) ends Sent after one import. A
// second send returns Skipped, and after a restart the row is Sent again with nothing left to
// send.
TEST_F(Sender, AsksTheLimsFirstMarksSendingOnDiskThenSendsOnce) {
    awaiting(true);
    // While the statement is on its way, the disk already says "sending".
    lims.driver.onStatement(QStringLiteral("import_PC002"), [this](const QString&) {
        SendLedger seen(file());
        EXPECT_EQ(seen.entry(QStringLiteral("00410022"))->state, State::Sending);
        return FakeAnswer::rows({"STATUS"}, {{Value(QStringLiteral("DONE"))}});
    });
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::Done);
    EXPECT_EQ(review.row(1).state, State::Sent);
    ASSERT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 1);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).front(),
              QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '00410022', "
                             "@instrumentid = 'PC002', @filename = 'USER_INTERFACE', "
                             "@labcode = 'KESTRA', @method = 'ISO4406', @sampleVolume = '10', "
                             "@factorVolume = 1, @pc2m = '2410.5', @pc5m = '610', "
                             "@pc15m = '55.1', @pc25m = '20.3', @pc50m = '4.1', @pc100m = '0.9', "
                             "@pc200m = '0.1', @empnum = 417, @test = 'N' "));
    // The question asks whether a PENDING PrtCount test exists for this lab number, with lab_id
    // null and the test flag 'n'.
    EXPECT_EQ(lims.driver.sent(QStringLiteral("Get_RackSample")).front(),
              QStringLiteral("exec labrack.dbo.Get_RackSample  @lab_number = '00410022', "
                             "@lab_code = 'KESTRA', @lab_id = null, @test_group = 'PrtCount', "
                             "@weight_required = 0, @showWeighed = 0, @status = 'PENDING', "
                             "@test = 'n' "));
    // A second Send sends nothing more, in this session and after a restart.
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::Skipped);
    restart();
    EXPECT_EQ(review.row(1).state, State::Sent);
    EXPECT_TRUE(review.toSend(open).empty());
    EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 1);
}

// The ledger is deleted after a successful send, so the restored row looks ToSend. The LIMS no
// longer lists a pending test, so the sender stops at the question and marks NotAwaited without a
// second import. Accepting the row again repeats only the question.
TEST_F(Sender, ALostLedgerCostsAQuestionNeverASecondSend) {
    awaiting(true);
    saveAnswers("DONE");
    ASSERT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::Done);
    QFile::remove(SendLedger::pathFor(file()));
    lims.driver.forget(QStringLiteral("Get_RackSample"));
    awaiting(false);  // the LIMS holds the counts: its test is no longer pending
    restart();
    EXPECT_EQ(review.row(1).state, State::ToSend);  // the ledger is gone: the row looks new
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::Done);
    EXPECT_EQ(review.row(1).state, State::NotAwaited);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 1);
    // Accepted again (a test released from hold, say): asked again, still nothing awaited.
    ASSERT_TRUE(review.accept(1));
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::Done);
    EXPECT_EQ(review.row(1).state, State::NotAwaited);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 1);
}

// A communication failure on import gives NoAnswer and Unconfirmed, and the ledger keeps that
// state across a restart. The next send asks first, finds nothing awaited and marks NotAwaited, so
// import_PC002 appears once: the unanswered attempt.
TEST_F(Sender, ASendWithoutAnswerIsUnconfirmedAndAskedAboutBeforeAnotherSend) {
    awaiting(true);
    lims.driver.onStatement("import_PC002",
                            FakeAnswer::error("08S01", 0, "Communication link failure"));
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::NoAnswer);
    EXPECT_EQ(review.row(1).state, State::Unconfirmed);
    // After a restart too the row waits for the LIMS's word.
    restart();
    EXPECT_EQ(review.row(1).state, State::Unconfirmed);
    lims.driver.forget(QStringLiteral("Get_RackSample"));
    awaiting(false);  // the statement had reached the LIMS after all
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::Done);
    EXPECT_EQ(review.row(1).state, State::NotAwaited);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 1);
}

// A refusal keeps the LIMS's status. After accept, a send answered with no row returns the row to
// ToSend without another Get_RackSample, since the count equals the one taken before. In debug
// mode send and retest return Debug, and no statement is recorded.
TEST_F(Sender, RefusedShowsTheStatusNoRowIsKeptDebugSendsNothing) {
    awaiting(true);
    saveAnswers("NOT FOUND");
    sender->send(1, vial("00410022"), open);
    EXPECT_EQ(review.row(1).state, State::Refused);
    EXPECT_EQ(review.row(1).status, QStringLiteral("NOT FOUND"));
    // The cause fixed, Accept and send again: a refusal stored nothing, no question needed.
    lims.driver.forget(QStringLiteral("import_PC002"));
    lims.driver.onStatement("import_PC002", FakeAnswer::rows({"STATUS"}));  // no row
    ASSERT_TRUE(review.accept(1));
    const int asked = lims.driver.sent(QStringLiteral("Get_RackSample")).size();
    sender->send(1, vial("00410022"), open);
    EXPECT_EQ(review.row(1).state, State::ToSend);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("Get_RackSample")).size(), asked);

    lims.app.DebugMode = true;
    const int before = lims.driver.statements.size();
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::Debug);
    EXPECT_EQ(sender->retest(1), pcb::ResultSender::Step::Debug);
    EXPECT_EQ(lims.driver.statements.size(), before);
}

// A retest answered OUTSTANDING leaves row 1 ToSend with that status, and one answered READY moves
// it to Retest. A remove answered with LAB_STATUS DONE moves row 2 (sample 00410023) to Removed.
// Both states come back from the ledger after a restart.
TEST_F(Sender, RetestAndRemoveTakeTheLimsWord) {
    lims.driver.onStatement("labtrack_inserttest",
                            FakeAnswer::rows({"STATUS"}, {{Value(QStringLiteral("OUTSTANDING"))}}));
    EXPECT_EQ(sender->retest(1), pcb::ResultSender::Step::Done);
    EXPECT_EQ(review.row(1).state, State::ToSend);
    EXPECT_EQ(review.row(1).status, QStringLiteral("OUTSTANDING"));
    lims.driver.forget(QStringLiteral("labtrack_inserttest"));
    lims.driver.onStatement("labtrack_inserttest",
                            FakeAnswer::rows({"STATUS"}, {{Value(QStringLiteral("READY"))}}));
    EXPECT_EQ(sender->retest(1), pcb::ResultSender::Step::Done);
    EXPECT_EQ(review.row(1).state, State::Retest);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("labtrack_inserttest")).back(),
              QStringLiteral("exec Lab.dbo.labtrack_inserttest  @labnumber = '00410022', "
                             "@labcode = 'KESTRA', @testgrp = 'PrtCount', @class = 'REDO', "
                             "@comments = 'Test inserted by technician (Dana Whitfield)',"
                             "@return_status = 'Y'"));
    lims.driver.onStatement("labtrack_testaction",
                            FakeAnswer::rows({"LAB_STATUS"}, {{Value(QStringLiteral("DONE"))}}));
    EXPECT_EQ(sender->remove(2, QStringLiteral("REMOVE")), pcb::ResultSender::Step::Done);
    EXPECT_EQ(review.row(2).state, State::Removed);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("labtrack_testaction")).back(),
              QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = '00410023', "
                             "@empnum = 417, @labcode = 'KESTRA', @testgrp = 'PrtCount', "
                             "@testaction = 'REMOVE' "));
    restart();
    EXPECT_EQ(review.row(1).state, State::Retest);
    EXPECT_EQ(review.row(2).state, State::Removed);
}

// A folder under the ledger's name makes the ledger write fail. The send returns NotWritten, no
// import goes out, and ledgerError holds a message.
TEST_F(Sender, ALedgerThatCannotBeWrittenSendsNothing) {
    awaiting(true);
    saveAnswers("DONE");
    // A folder in the ledger's place: the rename cannot replace it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(SendLedger::pathFor(file())).fileName()));
    EXPECT_EQ(sender->send(1, vial("00410022"), open), pcb::ResultSender::Step::NotWritten);
    EXPECT_EQ(lims.driver.sent(QStringLiteral("import_PC002")).size(), 0);
    EXPECT_FALSE(sender->ledgerError().isEmpty());
}

}  // namespace
