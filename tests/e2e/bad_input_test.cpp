// Bad input wherever text reaches a statement, a file name, a command or the screen: typed
// passwords, LIMS columns that flow onward (rack descriptions, work orders, batch names,
// document names) and LIMS rows that no real LIMS should send (non-numeric identifiers, NULL
// everywhere, numbers beyond 16 bits). Each gives its designed result or a clear refusal;
// none crashes, none changes what a statement does, none puts a file outside its folder.
//
// Texts a real LIMS can hold run through a seeded lims-sim; rows it cannot produce come from
// the scripted driver.
#include <gtest/gtest.h>
#include <QTest>
#include <QUrl>

#include <filesystem>

#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "data/work_instruction.h"
#include "racks/ui/form_search.h"
#include "station/ui/form_header.h"
#include "support/fake_lims.h"
#include "support/sim_station.h"

namespace {

using pcb::Value;
using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using pcb::ui::Form_Rack;
using pcb::ui::Form_Test;
using namespace testsupport;
namespace fs = std::filesystem;

// A LIMS day made of hostile texts: technicians whose passwords hold quotes, semicolons,
// comment marks, non-ASCII and control characters or 128 characters (the most a password may
// have); a rack and work orders with quotes and comment marks; a document list to be filled
// per case.
const char* kHostileSeed = R"sql(
-- One hash iteration keeps the password checks quick in a sanitizer build.
INSERT INTO employees(emp_num, first_name, last_name, lab_code, pw_salt, pw_hash, func_group,
                      pw_iterations)
VALUES
 (501, 'Quote', 'O''Brien', 'KESTRA', 's1', pw_hash('s1', 'x''; DELETE FROM employees; --', 1), 'PC', 1),
 (502, 'Double', 'Semi', 'KESTRA', 's2', pw_hash('s2', 'say "hi"; -- /* ', 1), 'PC', 1),
 (503, 'Uni', 'Code', 'KESTRA', 's3', pw_hash('s3', 'Grüße-€-пароль', 1), 'PC', 1),
 (504, 'Ctl', 'Chars', 'KESTRA', 's4', pw_hash('s4', 'tab' || char(9) || 'bell' || char(7) || 'end', 1), 'PC', 1),
 (505, 'Long', 'Text', 'KESTRA', 's5', pw_hash('s5', 'a''' || replace(hex(zeroblob(63)), '0', 'b'), 1), 'PC', 1);
INSERT INTO racks(rack_id, rack_desc, lab_code) VALUES (201, 'R''01"; --', 'KESTRA');
INSERT INTO samples(lab_id, work_order_no, lab_code, rack_id, rack_position, received_datetime,
                    kv40_actual, kv40_fluid, component_code) VALUES
 (1, '0041''--;', 'KESTRA', 201, 1, datetime('now', '-2 hours'), 100, 100, 'A"B'),
 (2, '00412345', 'KESTRA', 201, 2, datetime('now', '-2 hours'), NULL, NULL, '');
INSERT INTO tests(lab_id, test_group, status, priority, created_at) VALUES
 (1, 'PrtCount', 'READY', 'NORMAL', datetime('now', '-2 hours')),
 (2, 'PrtCount', 'READY', 'NORMAL', datetime('now', '-2 hours'));
)sql";

struct Password {
    const char* what;
    QString text;
    int empNum;  // 0: must be refused
};

TEST(BadInput, HostilePasswordsAreSentAsTheyWereTypedAndNeverChangeTheStatement) {
    SimOptions options;
    options.seedSql = kHostileSeed;
    StationOnSim session(options);
    auto& [sim, modals, alerts, st] = session;
    const std::vector<Password> passwords = {
        {"apostrophe, semicolon, comment", QStringLiteral("x'; DELETE FROM employees; --"), 501},
        {"double quotes, comment opener", QStringLiteral("say \"hi\"; -- /* "), 0},  // trailing
        {"double quotes, comment opener (trimmed)", QStringLiteral("say \"hi\"; -- /*"), 0},
        {"non-ASCII", QStringLiteral("Grüße-€-пароль"), 503},
        {"control characters", QStringLiteral("tab\tbell\aend"), 504},
        {"128 characters", QStringLiteral("a'") + QString(126, QLatin1Char('b')), 505},
        // The LIMS's parameter holds 128 characters: a longer text is cut to them, as SQL
        // Server cuts it, and checked as cut.
        {"1500 characters, whose first 128 are no password",
         QStringLiteral("b'") + QString(1498, QLatin1Char('a')), 0},
        {"130 characters, whose first 128 are a password",
         QStringLiteral("a'") + QString(126, QLatin1Char('b')) + QStringLiteral("zz"), 505},
        {"classic injection", QStringLiteral("' OR '1'='1"), 0},
        {"injection with comment", QStringLiteral("x' OR 1=1 --"), 0},
    };
    modals.deadlineMs = 20000;
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    pcb::ui::Form_Login& login = st.start();
    for (const Password& p : passwords) {
        SCOPED_TRACE(p.what);
        st.app.currentEmployee().Emp_Num = -1;
        st.app.AppStatus = QStringLiteral("HIBERNATE");
        sim.clearStatementLog();
        modals.expect(QStringLiteral("Form_KeyInput"), typePassword(p.text));
        if (p.empNum == 0) {
            modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
            modals.expect(QStringLiteral("Form_KeyInput"), [](QDialog& d) { d.reject(); });
        }
        click(login.cmd_Login);
        EXPECT_TRUE(modals.allConsumed());
        const auto log = sim.statementLog();
        ASSERT_FALSE(log.empty());
        // The password is masked in the log, the statement around it is intact.
        EXPECT_EQ(log[0],
                  "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '*****', "
                  "@labcode = 'KESTRA'");
        // After an accepted one, only the rack on screen may follow: acquired for the
        // technician.
        for (std::size_t i = 1; i < log.size(); ++i)
            EXPECT_NE(log[i].find("exec labrack.dbo.rack_acquisition_upd"), std::string::npos)
                << log[i];
        if (p.empNum != 0) {
            EXPECT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
            EXPECT_EQ(st.app.currentEmployee().Emp_Num, p.empNum);
            st.get<pcb::ui::Form_Header>().img_Login_Click();  // lock again for the next case
        } else {
            ASSERT_FALSE(alerts.empty());
            EXPECT_EQ(alerts.back(), QStringLiteral("Invalid login provided, please try again."));
            EXPECT_NE(st.app.AppStatus, QStringLiteral("ACTIVE"));
        }
        EXPECT_EQ(cell(sim, "select count(*) from employees"), "5");
    }
    for (const auto& a : alerts) EXPECT_FALSE(a.contains(QStringLiteral("DELETE")));
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST(BadInput, HostileRackAndWorkOrderTextsKeepTheirMeaningOnTheWholeRoad) {
    SimOptions options;
    options.seedSql = std::string(kHostileSeed) +
                      "INSERT INTO employees(emp_num, first_name, last_name, lab_code, pw_salt, "
                      "pw_hash, func_group, pw_iterations) VALUES (417, 'Dana', 'W', 'KESTRA', "
                      "'s', pw_hash('s', 'demo1234', 1), 'PC', 1);\n";
    StationOnSim session(options);
    auto& [sim, modals, alerts, st] = session;
    modals.deadlineMs = 20000;
    startAndLogin(st, modals);
    pcb::AppState& app = st.app;
    ASSERT_EQ(app.currentRack().Rack_Desc, QStringLiteral("R'01\"; --"));
    ASSERT_EQ(app.currentRack().Pos(1).Sample_Desc, QStringLiteral("0041'--;"));
    EXPECT_EQ(app.currentRack().Pos(1).Status, QStringLiteral("READY"));
    EXPECT_EQ(app.currentRack().Pos(2).Status, QStringLiteral("READY"));

    // The rack with the quote is loaded by its own description, and the sample with the
    // quote and the comment mark is placed under exactly its work order.
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), okMediumStandard);
    click(st.get<Form_Rack>().lbl_sample[0]);
    EXPECT_TRUE(modals.allConsumed());
    const auto rows = sim.query("select sample_id, extra, extra_1 from batch_positions");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "0041'--;");
    EXPECT_EQ(rows[0][1], "RD=R'01\"; --RID=201");
    EXPECT_EQ(rows[0][2], "3,0041'--;,2,1,15");
    EXPECT_EQ(cell(sim, "select count(*) from racks"), "1");

    // A scanner (or keyboard) typing quotes and comment marks into the work-order box: only
    // the digits are taken, and the search sends them as one quoted number.
    sim.clearStatementLog();
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto& search = static_cast<pcb::ui::Form_Search&>(d);
        QTest::keyClicks(search.txt_wo, QStringLiteral("0041'; --\"41"));
        EXPECT_EQ(search.txt_wo->text(), QStringLiteral("004141"));
        QTest::keyClick(search.txt_wo, Qt::Key_Return);
    });
    st.get<Form_Rack>().bttn_Nav_Click(2);  // FIND
    EXPECT_TRUE(modals.allConsumed());
    EXPECT_EQ(sent(sim,
                   "exec labrack.dbo.Get_RackSample  @lab_number = '00004141', "
                   "@lab_code = 'KESTRA', @lab_id = null, @test_group = 'PrtCount', "),
              1);

    // Batch names that would leave the run folder or cannot name a file (blank: it would write
    // a hidden ".run") are refused with a clear message and nothing is written anywhere.
    const fs::path outside = sim.folder();
    // Line separators and format characters (a name that turns its own direction, an invisible
    // space) would give a file whose name shows other than it is.
    const std::vector<std::string> names = {
        "../escape",   "../../escape",      "sub/escape",        "   ",
        "C:\\escape",  "tab\tname",         "PC002\u2028escape", "PC002\u202Enur.exe",
        "PC\u200B002", "PC002\u2066x\u2069"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string quoted;
        for (const char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        sim.query("UPDATE batches SET batch_name = '" + quoted + "'");
        modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
            auto& batch = static_cast<Form_Batch_PC&>(d);
            modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
            click(batch.cmd_saveNow);
            EXPECT_TRUE(batch.isVisible());
            click(batch.cmd_Exit);
        });
        click(st.get<Form_Test>().img_Batch);
        EXPECT_TRUE(modals.allConsumed());
        ASSERT_FALSE(alerts.empty());
        EXPECT_TRUE(alerts.back().contains(QStringLiteral("cannot name a run file")))
            << alerts.back().toStdString();
        EXPECT_TRUE(alerts.back().contains(QStringLiteral("the batch stays open")));
        // The alert shows what the name holds, never a character that turns the text.
        for (const char16_t c : {u'\u2028', u'\u202e', u'\u2066'})
            EXPECT_FALSE(alerts.back().contains(QChar(c))) << alerts.back().toStdString();
        EXPECT_TRUE(fs::is_empty(sim.runFolder()));
        EXPECT_FALSE(fs::exists(outside / "escape.run"));
        EXPECT_FALSE(fs::exists(outside.parent_path() / "escape.run"));
        EXPECT_EQ(sent(sim, "Set_Batch_Closed"), 0);
    }
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

TEST(BadInput, HostileDocumentNamesStayOneSegmentOfTheDocumentAddress) {
    SimOptions options;
    options.seedSql = kHostileSeed;
    StationOnSim session(options);
    auto& [sim, modals, alerts, st] = session;
    pcb::AppState& app = st.app;  // the installed settings, the login window not loaded
    app.ConnectionString = app.settings.connectionString;
    app.settings.documentServerHost = QStringLiteral("docs.example");
    const char* const ids[] = {
        "../../../etc/passwd", "a b\"c'd", "x;rm -rf ~", "..", "%2e%2e", "?q=1#frag"};
    int openedCount = 0;
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        std::string quoted;
        for (const char* c = id; *c; ++c)
            quoted += *c == '\'' ? std::string("''") : std::string(1, *c);
        sim.query(
            "DELETE FROM documents; INSERT INTO documents(doc_id, doc_type, test_group) "
            "VALUES ('" +
            quoted + "', 'pdf', 'PrtCount;')");
        std::vector<QUrl> opened;
        const auto url =
            pcb::Show_Work_Instruction(app, QStringLiteral("PrtCount"), [&](const QUrl& u) {
                opened.push_back(u);
                return true;
            });
        if (!url) {
            EXPECT_TRUE(opened.empty());  // refused: nothing opened
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        ++openedCount;
        EXPECT_EQ(url->host(), QStringLiteral("docs.example"));
        const QString path = url->path(QUrl::FullyEncoded);
        const QString prefix = QStringLiteral("/DocsOnLine//ISO9001-2000/LWI/");
        ASSERT_TRUE(path.startsWith(prefix)) << path.toStdString();
        EXPECT_FALSE(path.mid(prefix.size()).contains(QLatin1Char('/'))) << path.toStdString();
        EXPECT_TRUE(url->query().isEmpty());
        EXPECT_TRUE(url->fragment().isEmpty());
        EXPECT_EQ(url->adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded), path);
    }
    EXPECT_GE(openedCount, 4);  // the names that are not dot segments are opened, encoded
}

// ---- rows no real LIMS should send, from the scripted driver

struct BadRows : ::testing::Test {
    FakeLims lims;
    void SetUp() override {
        lims.app.ActiveTestGroup = QStringLiteral("PrtCount");
        lims.app.currentEmployee().Emp_Num = 417;
        lims.app.currentEmployee().Station = QStringLiteral("PARTICLE COUNT BATCH");
    }
    bool anyStatementContains(const QString& text) const {
        for (const QString& s : lims.driver.statements)
            if (s.contains(text)) return true;
        return false;
    }
};

FakeAnswer rackRow(const Value& rackId, const Value& position, const Value& fill) {
    return FakeAnswer::rows({"RACK_ID",    "RACK_DESC",        "CURRENT_RACK_STATUS",
                             "CURR_USER",  "CURR_STATION",     "POSITION",
                             "LAB_ID",     "WORK_ORDER_NO",    "SAMPLE_ID",
                             "LAB_CODE",   "TEST_GROUP",       "STATUS",
                             "PRIORITY",   "RUN_NO",           "KV40_ACTUAL",
                             "KV40_FLUID", "DESIRED_WEIGHT",   "COMPONENT_CODE",
                             "DOPICTURE",  "RECEIVED_DATETIME"},
                            {{rackId, fill, fill, fill, fill, position, fill, fill, fill, fill,
                              fill,   fill, fill, fill, fill, fill,     fill, fill, fill, fill}});
}

TEST_F(BadRows, RackIdentifiersThatAreNotNumbersAreNeverSentUnquoted) {
    const Value ids[] = {Value(QStringLiteral("101; DELETE FROM racks")),
                         Value(QStringLiteral("abc")), Value(QStringLiteral("1e999")),
                         Value(QStringLiteral("0x65")), Value::null()};
    for (const Value& id : ids) {
        SCOPED_TRACE(id.toText().toStdString());
        lims.driver.script(rackRow(id, Value(1), Value(QStringLiteral("READY"))));
        pcb::Rack& rack = lims.app.currentRack();
        rack.Rack_Load(QStringLiteral("R01"), QStringLiteral("PrtCount"));
        const int before = lims.driver.executions;
        EXPECT_FALSE(rack.Rack_Status_Update(Value(QStringLiteral("GET"))));
        EXPECT_EQ(lims.driver.executions, before);  // nothing sent
        EXPECT_FALSE(anyStatementContains(QStringLiteral("DELETE")));
    }
}

TEST_F(BadRows, NullInEveryColumnAndNumbersBeyondSixteenBitsNeitherCrashNorOverflow) {
    const Value fills[] = {
        Value::null(),   Value(70000), Value(-40000), Value(1e300), Value(QStringLiteral("x'; --")),
        Value(QString())};
    const Value positions[] = {Value::null(), Value(70000), Value(-5),
                               Value(0),      Value(32767), Value(QStringLiteral("3'"))};
    for (const Value& fill : fills)
        for (const Value& position : positions) {
            SCOPED_TRACE(fill.toText().toStdString() + " at " + position.toText().toStdString());
            lims.driver.script(rackRow(fill, position, fill));
            pcb::Rack& rack = lims.app.currentRack();
            rack.Rack_Load(QStringLiteral("R01"), QStringLiteral("PrtCount"));
            EXPECT_GE(rack.Pos.count(), 20);
            EXPECT_LE(rack.Pos.count(), 32767);
        }

    // The batch's rows: NULL and out-of-range positions, errors and identifiers.
    for (const Value& fill : fills) {
        SCOPED_TRACE(fill.toText().toStdString());
        lims.driver.script(FakeAnswer::rows(
            {"ERROR", "MESSAGE", "BATCH_ID", "BATCH", "POSITION", "SAMPLE_ID", "SAMPLE_TYPE",
             "WEIGHT", "KV40_ACTUAL", "KV40_FLUID", "EXTRA", "EXTRA_1", "EMP_NUM"},
            {{Value(0), fill, fill, fill, Value(3), fill, fill, fill, fill, fill, fill, fill, fill},
             {fill, fill, fill, fill, fill, fill, fill, fill, fill, fill, fill, fill, fill},
             {Value(0), fill, fill, fill, Value(70000), fill, fill, fill, fill, fill, fill, fill,
              fill}}));
        pcb::Batch& batch = lims.app.currentBatch();
        pcb::ResultSet rs =
            batch.Get_Batch_Samples(Value(2), QStringLiteral("PC002"), QStringLiteral("KESTRA"),
                                    QStringLiteral("PrtCount"));
        rs.close();
        EXPECT_LE(batch.count(), 104);
    }

    // A login answer with NULL or out-of-range employee numbers is no login.
    for (const Value& fill : fills) {
        SCOPED_TRACE(fill.toText().toStdString());
        lims.driver.script(FakeAnswer::rows({"EMP_NUM", "ISADMIN", "FIRSTNAME", "LASTNAME",
                                             "VAQ_FUNC", "FULL_NAME", "LAB_CODE", "JOB_DESC"},
                                            {{fill, fill, fill, fill, fill, fill, fill, fill}}));
        pcb::Employee& e = lims.app.currentEmployee();
        e.Emp_Num = -1;
        EXPECT_FALSE(e.Login(Value(QStringLiteral("pw"))));
    }
}

TEST_F(BadRows, BatchIdentifiersThatAreNotNumbersAreNeverSentUnquoted) {
    const Value ids[] = {Value(QStringLiteral("2; DELETE FROM batches")),
                         Value(QStringLiteral("abc")), Value(QStringLiteral("2 OR 1=1"))};
    for (const Value& id : ids) {
        SCOPED_TRACE(id.toText().toStdString());
        lims.driver.statements.clear();
        lims.driver.script(FakeAnswer::rows({"BATCH_ID", "BATCH"},
                                            {{id, Value(QStringLiteral("PC002_20261213_001"))}}));
        pcb::Load_Active_Batch(lims.app);
        pcb::Batch& batch = lims.app.currentBatch();
        pcb::ResultSet rs =
            batch.Get_Batch_Samples(lims.app.ActiveBatchId, QStringLiteral("PC002"),
                                    QStringLiteral("KESTRA"), QStringLiteral("PrtCount"));
        rs.close();
        EXPECT_FALSE(batch.Del_Sample_Position(lims.app.ActiveBatchId, Value(4)));
        EXPECT_FALSE(
            batch.Set_Batch_Closed(lims.app.ActiveBatchId, Value(QStringLiteral("f.run"))));
        EXPECT_FALSE(anyStatementContains(QStringLiteral("DELETE")));
        EXPECT_FALSE(anyStatementContains(QStringLiteral("OR 1=1")));
        EXPECT_FALSE(anyStatementContains(QStringLiteral("abc")));
        EXPECT_TRUE(anyStatementContains(QStringLiteral("get_batch_samples @batch_id = null, ")));
    }
}

}  // namespace

TEST_F(BadRows, ProcedureRefusalsWithAndWithoutMessageAreSaid) {
    struct Row {
        Value error, message;
        QString alert;
    };
    const Row rows[] = {
        {Value(2), Value(QStringLiteral("  Batch is closed  ")), QStringLiteral("Batch is closed")},
        {Value(2), Value::null(),
         QStringLiteral("The LIMS refused the change (error 2) without saying why.")},
        {Value(1), Value(QStringLiteral("   ")),
         QStringLiteral("The LIMS refused the change (error 1) without saying why.")},
        {Value(70000), Value::null(),
         QStringLiteral("The LIMS refused the change (error 70000) without saying why.")},
    };
    pcb::Batch& batch = lims.app.currentBatch();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.alert.toStdString());
        for (int op = 0; op < 2; ++op) {
            lims.alerts.clear();
            lims.driver.script(FakeAnswer::rows({"ERROR", "MESSAGE"}, {{r.error, r.message}}));
            const bool ok = op == 0 ? batch.Set_Batch_Closed(Value(2), Value(QStringLiteral("f")))
                                    : batch.Del_Sample_Position(Value(2), Value(4));
            EXPECT_FALSE(ok);
            ASSERT_EQ(lims.alerts.size(), 1);
            EXPECT_EQ(lims.alerts[0], r.alert);
        }
    }
}
