// A LIMS day that is not the demo's (tests/e2e/odd_day.sql), walked through the real road: a
// technician with a long non-ASCII name, 301 outstanding racks, racks of one and of twenty
// positions, work orders with leading zeros, viscosities at the ends of their range or
// missing, a rack description with an apostrophe and non-ASCII letters, and an open batch
// already at 103 of its 104 places with the control standard on it.
#include <QFile>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>
#include <algorithm>

#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "racks/ui/form_search.h"
#include "station/ui/form_header.h"
#include "support/sim_station.h"

namespace {

using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Dil_Details;
using pcb::ui::Form_Rack;
using pcb::ui::Form_Search;
using pcb::ui::Form_Test;
using namespace testsupport;

std::string oddDay() {
    QFile f(QStringLiteral(SOURCE_DIR "/tests/e2e/odd_day.sql"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// The text of a label fits inside it as drawn: nothing of it is cut off.
void expectWhole(const QLabel* label) {
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    const QFontMetrics fm(label->font());
    for (const QString& line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), label->contentsRect().width())
            << label->objectName().toStdString() << ": " << line.toStdString();
}

// The viscosity class the pre-dilution dialog proposes (the index of the chosen button).
int proposedClass(const Form_Dil_Details& dil) {
    for (int i = 0; i < 4; ++i)
        if (!Form_Dil_Details::tag(dil.cmdVisc[static_cast<std::size_t>(i)]).isEmpty()) return i;
    return -1;
}

TEST(OddDay, TheStationWorksADayItWasNotTestedOn) {
    SimOptions options;
    options.seedSql = oddDay();
    ASSERT_FALSE(options.seedSql.empty());
    StationOnSim session(options);
    auto& [sim, modals, alerts, st] = session;
    modals.deadlineMs = 20000;
    startAndLogin(st, modals, QStringLiteral("odd2026"));
    pcb::AppState& app = st.app;
    Form_Rack& rack = st.get<Form_Rack>();
    Form_Test& test = st.get<Form_Test>();

    // ---- the technician's whole name in the header
    const auto& header = st.get<pcb::ui::Form_Header>();
    EXPECT_EQ(header.lbl_UserDesc->text(),
              QStringLiteral("anne-kathrin åsa bénédicte ødegård-o'sullivan von württemberg"));
    expectWhole(header.lbl_UserDesc);

    // ---- the first rack: all 20 positions, every work order readable
    ASSERT_EQ(app.currentRack().Rack_Desc, QStringLiteral("A-FULL"));
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(rack.lbl_sample[static_cast<std::size_t>(i)]->isVisible());
        expectWhole(rack.lbl_sample[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(rack.lbl_sample[0]->text(), QStringLiteral("\n00000001"));
    EXPECT_EQ(rack.lbl_sample[19]->text(), QStringLiteral("\n99999999"));

    // ---- viscosities through the whole road: the class the dialog proposes, then CANCEL
    struct Visc {
        int index;       // rack position (0-based)
        const char* kv;  // as the rack holds it
        int cls;         // 0 LOW .. 3 VERY HIGH
    } const viscs[] = {
        {0, "0", 0},     {1, "68", 0},    {2, "220", 0}, {3, "460", 0},
        {4, "32767", 3}, {5, "99999", 3}, {6, "", 0},  // measured and fluid values missing
        {7, "68.5", 0},  // halves to even: 68 (the fluid's 1000 is not used)
        {8, "460.5", 0},
    };
    for (const Visc& v : viscs) {
        SCOPED_TRACE(v.kv);
        int proposed = -2;
        // Append marks the one free place, 104; the batch window is closed once the dialog is.
        modals.expect(QStringLiteral("Form_Batch_PC"), [](QDialog& d) {
            auto& batch = static_cast<Form_Batch_PC&>(d);
            click(batch.cmd_Append);
            click(batch.cmd_saveFile);
        });
        modals.expect(QStringLiteral("Form_Dil_Details"), [&](QDialog& d) {
            auto& dil = static_cast<Form_Dil_Details&>(d);
            proposed = proposedClass(dil);
            expectWhole(dil.lblKV40CResult[0]);
            EXPECT_EQ(dil.Sample_Position, QStringLiteral("104"));
            click(dil.cmdAction[1]);  // CANCEL
        });
        click(rack.lbl_sample[static_cast<std::size_t>(v.index)]);
        EXPECT_EQ(app.currentRack().Pos(v.index + 1).KV40C_Actual.toText(),
                  QString::fromLatin1(v.kv));
        EXPECT_EQ(proposed, v.cls);
    }
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(sent(sim, "set_PC_D76457_10_Bath"), 0);

    // ---- FIND: every outstanding rack listed; the one with the apostrophe and non-ASCII
    // letters is loaded by exactly its description, shown shortened before the buttons
    const QString odd = QStringLiteral("Bø's Rück-Éclair rack 42");
    int listed = 0;
    modals.expect(QStringLiteral("Form_Search"), [&](QDialog& d) {
        auto& search = static_cast<Form_Search&>(d);
        listed = search.lst_os->count();
        const auto found = search.lst_os->findItems(odd, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        search.lst_os->setCurrentItem(found.front());
        click(search.lbl_getRack);
    });
    click(rack.bttn_Nav[2]);
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(listed, 301);
    EXPECT_EQ(app.currentRack().Rack_Desc, odd);
    EXPECT_EQ(app.currentRack().Rack_id, QStringLiteral("3"));
    EXPECT_EQ(rack.lbl_rackDesc->text(), QStringLiteral("Bø's Rück-Éclai..."));
    expectWhole(rack.lbl_rackDesc);
    EXPECT_EQ(sent(sim,
                   "exec labrack.dbo.outstanding_rackTests @rack_desc = 'Bø''s Rück-Éclair rack "
                   "42', @test_group = 'PrtCount', @weight_required = 1, @showWeighed = 0 "),
              1);
    EXPECT_EQ(cell(sim, "select curr_user from racks where rack_id = 3"), "7001");

    // ---- the sample search: 40 is padded to 00000040, on the one-position rack; it is
    // placed on the batch's last free place, 104, with no viscosity known (LOW)
    modals.expect(QStringLiteral("Form_Search"), [](QDialog& d) {
        auto& search = static_cast<Form_Search&>(d);
        click(search.lbl_No[4]);
        click(search.lbl_No[0]);
        click(search.lbl_Go);
    });
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_Append); });
    modals.expect(QStringLiteral("Form_Dil_Details"), [](QDialog& d) {
        auto& dil = static_cast<Form_Dil_Details&>(d);
        EXPECT_EQ(proposedClass(dil), 0);
        click(dil.cmdAction[0]);  // OK: LOW, STANDARD
    });
    click(rack.bttn_Nav[2]);
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(app.currentRack().Rack_Desc, QStringLiteral("A-ONE"));
    EXPECT_EQ(app.currentRack().Pos(1).Status, QStringLiteral("DONE"));
    const std::vector<std::string> log = statements(sim);
    const auto has = [&](const std::string& statement) {
        return std::find(log.begin(), log.end(), statement) != log.end();
    };
    EXPECT_TRUE(
        has("exec labrack.dbo.Get_RackSample  @lab_number = '00000040', "
            "@lab_code = 'KESTRA', @lab_id = null, @test_group = 'PrtCount', "
            "@weight_required = 0, @showWeighed = 0, @status = 'READY', @test = 'n' "));
    EXPECT_TRUE(
        has("exec labrack.dbo.set_PC_D76457_10_Bath @sampleId = '00000040', "
            "@extra = 'RD=A-ONERID=2', @extra1 = '104,00000040,1,1,15', "
            "@empNum = 7001, @position = 104, @sampleType = 'SAMPLE', "
            "@action = 'ADD', @test = 0"));
    EXPECT_EQ(cell(sim,
                   "select sample_id || '|' || extra || '|' || extra_1 || '|' || emp_num "
                   "from batch_positions where batch_id = 9 and position = 104"),
              "00000040|RD=A-ONERID=2|104,00000040,1,1,15|7001");

    // ---- the batch is full: the control standard finds no place, the technician is told so;
    // nothing is sent
    std::vector<QString> full;
    modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
        auto& batch = static_cast<Form_Batch_PC&>(d);
        modals.expect(QStringLiteral("Form_Alert"), recordAlert(full));
        click(batch.cmd_Append);
        EXPECT_EQ(batch.cmd_Append->text(), QStringLiteral("Append"));
        click(batch.cmd_saveFile);
    });
    click(test.img_std);
    ASSERT_TRUE(modals.allConsumed());
    EXPECT_EQ(full, std::vector<QString>{Form_Batch_PC::batchFullText().shown()});
    EXPECT_EQ(sent(sim, "set_PC_D76457_10_Bath"), 1);

    // ---- Save to File: 102 lines, positions 3 to 104 in order; the batch is closed
    modals.expect(QStringLiteral("Form_Batch_PC"),
                  [](QDialog& d) { click(static_cast<Form_Batch_PC&>(d).cmd_saveNow); });
    click(test.img_Batch);
    ASSERT_TRUE(modals.allConsumed());
    const std::string runFile = cell(sim, "select file_name from batches where batch_id = 9");
    ASSERT_FALSE(runFile.empty());
    QFile written(QString::fromStdString(runFile));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << runFile;
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_EQ(lines.size(), 103);  // 102 lines and the empty rest after the last line end
    EXPECT_EQ(lines[0], QByteArrayLiteral("3,PRCCTRL,1,1,15\r"));
    EXPECT_EQ(lines[1], QByteArrayLiteral("4,70000000,2,1,15\r"));
    EXPECT_EQ(lines[101], QByteArrayLiteral("104,00000040,1,1,15\r"));
    EXPECT_TRUE(app.ActiveBatchId.toText().isEmpty());

    EXPECT_TRUE(alerts.empty());
    for (const auto& f : modals.failures()) ADD_FAILURE() << f;
}

}  // namespace
