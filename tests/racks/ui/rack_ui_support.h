// Shared set-up of the rack window tests: the scripted LIMS (support/fake_lims.h) with
// outstanding racks, their positions, priorities and the
// acquisition procedure, and the station's lasting windows started as at start-up.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <memory>

#include "app/station_app.h"
#include "common/app_state.h"
#include "common/ui/windows.h"
#include "racks/rack.h"
#include "racks/ui/form_rack.h"
#include "station/employee.h"
#include "station/ui/form_test_panel.h"
#include "support/application.h"
#include "support/fake_lims.h"
#include "support/ui_driver.h"

namespace racktest {

using pcb::Value;
using testsupport::FakeAnswer;

using testsupport::application;

struct Position {
    int position;  // 1-based, as the LIMS sends it
    const char* workOrder;
    const char* status = "READY";
    const char* priority = "NORMAL";
    int run = 1;
};

inline FakeAnswer rackRows(int rackId, const std::vector<Position>& positions,
                           const QString& rackStatus = QStringLiteral("Ready")) {
    std::vector<std::vector<Value>> rows;
    for (const Position& p : positions)
        rows.push_back({Value(p.position), Value(rackId), Value(rackStatus), Value::null(),
                        Value::null(), Value(QString::fromUtf8(p.status)),
                        Value(QString::fromUtf8(p.priority)), Value(p.run),
                        Value(QString::fromUtf8(p.workOrder)), Value(1000 + p.position),
                        Value(QStringLiteral("KESTRA")), Value(QStringLiteral("ENGINE")), Value(0),
                        Value(QStringLiteral("10.0")), Value(46.0), Value(68),
                        Value(QDateTime(QDate(2026, 12, 1), QTime(8, 0)))});
    return FakeAnswer::rows(
        {"POSITION", "RACK_ID", "CURRENT_RACK_STATUS", "CURR_USER", "CURR_STATION", "STATUS",
         "PRIORITY", "RUN_NO", "WORK_ORDER_NO", "LAB_ID", "LAB_CODE", "COMPONENT_CODE", "DOPICTURE",
         "DESIRED_WEIGHT", "KV40_ACTUAL", "KV40_FLUID", "RECEIVED_DATETIME"},
        rows);
}

// The outstanding racks R1..Rn with identifiers 101.., each with a few positions.
inline FakeAnswer rackList(int n) {
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({Value(QStringLiteral("R%1").arg(i)), Value(100 + i)});
    return FakeAnswer::rows({"RACK_DESC", "RACK_ID"}, rows);
}

struct Station : ::testing::Test {
    testsupport::ModalScript modals;  // outlives the windows
    testsupport::FakeLims lims;
    std::unique_ptr<pcb::ui::Windows> windows;

    void SetUp() override {
        application();
        pcb::Init_Palette(lims.app);
        lims.app.currentEmployee().Emp_Num = 417;
    }
    void TearDown() override {
        windows.reset();
        EXPECT_TRUE(modals.failures().empty()) << modals.failures().front();
    }

    // Standing answers: n outstanding racks (each rack Rk with positions), priorities, and a
    // granting acquisition procedure. Later rules can be put in front with script().
    void stock(int n,
               const QStringList& priorities = {QStringLiteral("RUSH"), QStringLiteral("URGENT")}) {
        lims.driver.onStatement("rack_acquisition_upd",
                                FakeAnswer::rows({"ERROR", "MESSAGE"},
                                                 {{Value(0), Value(QStringLiteral("Acquired"))}}));
        for (int i = 1; i <= n; ++i)
            lims.driver.onStatement(QStringLiteral("@rack_desc = 'R%1'").arg(i),
                                    rackRows(100 + i, {{1, "12034567"},
                                                       {2, "01234567", "READY", "RUSH", 2},
                                                       {3, "00000003", "PENDING"},
                                                       {7, "00012345"}}));
        std::vector<std::vector<Value>> prio;
        for (const QString& p : priorities) prio.push_back({Value(p)});
        lims.driver.onStatement("get_rack_priority", FakeAnswer::rows({"PRIORITY"}, prio));
        lims.driver.onStatement("outstanding_racks", rackList(n));
    }

    // Starts the station as the login window does: the test panel loads, which loads the
    // rack window, which navigates to the first outstanding rack (an automatic choice).
    pcb::ui::Form_Rack& start() {
        modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
        windows = std::make_unique<pcb::ui::Windows>(lims.app);
        pcb::wireWindows(*windows);
        windows->get<pcb::ui::Form_Test>();
        return windows->get<pcb::ui::Form_Rack>();
    }

    pcb::Rack& rack() { return lims.app.currentRack(); }
    QStringList sent(const QString& fragment) const {
        QStringList out;
        for (const QString& s : lims.driver.statements)
            if (s.contains(fragment)) out.append(s);
        return out;
    }
};

inline void doubleClickRow(QDialog& d, int row) {
    auto* list = d.findChild<QListWidget*>(QStringLiteral("lst_os"));
    ASSERT_NE(list, nullptr);
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace racktest
