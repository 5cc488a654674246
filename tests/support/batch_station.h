// Shared pieces of the batch window tests: a station over the scripted LIMS at an open batch,
// and small helpers to touch controls by name.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/station_app.h"
#include "batches/placement.h"
#include "common/app_state.h"
#include "common/ui/controls.h"
#include "common/ui/fonts.h"
#include "common/ui/painted_controls.h"
#include "common/ui/windows.h"
#include "racks/rack.h"
#include "support/application.h"
#include "support/fake_lims.h"
#include "support/ui_driver.h"

namespace batchtest {

using pcb::Value;
using testsupport::application;
using testsupport::batchColumns;
using testsupport::batchRow;
using testsupport::FakeAnswer;

// The placement a test's station has in hand, as the touch that opens the batch window would
// hand it over: the sample id and kind, the rack position (curr_Position), the batch place and
// the window mode.
inline pcb::Placement placementInHand(pcb::AppState& app) {
    pcb::Placement p;
    p.sampleId = app.CurrentSampleId;
    p.kind = app.SampleKind;
    p.mode = app.BatchWindowMode;
    p.batchPosition = app.BatchPosition;
    if (const pcb::RackPositions* r = app.currentRack().curr_Position) {
        p.fromRack = true;
        p.KV40C_Actual = r->KV40C_Actual;
        p.KV40C_Fluid = r->KV40C_Fluid;
        p.Sample_Desc = r->Sample_Desc;
    }
    return p;
}

template <class T>
T* child(QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

inline void touch(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A windowless control is touched on its layer, in the middle of its place.
inline void touch(pcb::ui::PaintedControl* c) {
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(&c->layer(), Qt::LeftButton, {}, c->rect().center());
}

inline QString S(const char* s) {
    return QString::fromLatin1(s);
}
inline pcb::Value T(const char* s) {
    return pcb::Value(S(s));
}

// A station at the batch: the PrtCount group, an open batch 41 named PC002-41.
struct BatchStation : testsupport::FakeLims {
    pcb::ui::Windows windows{app};
    explicit BatchStation(const QString& mode) {
        pcb::wireWindows(windows);
        application();
        app.ActiveTestGroup = S("PrtCount");
        app.BatchWindowMode = mode;
        app.ActiveBatchId = Value(41);
        app.ActiveBatchName = Value(S("PC002-41"));
        app.ColourWhite = pcb::rgb(255, 255, 255);
        driver.onStatement(
            S("select  ibl.*"),
            FakeAnswer::rows({S("BATCH_ID"), S("BATCH")}, {{Value(41), Value(S("PC002-41"))}}));
    }
    void batchRows(std::vector<std::vector<Value>> rows) {
        driver.forget(S("exec labrack.dbo.get_batch_samples"));
        // The LIMS answers every position from 1 on without gaps: fill them with empty rows.
        std::vector<std::vector<Value>> full;
        for (auto& r : rows) {
            const int p = r[2].toInt16().value_or(0);
            while (static_cast<int>(full.size()) + 1 < p)
                full.push_back(
                    batchRow(41, static_cast<int>(full.size()) + 1, Value::null(), Value::null()));
            full.push_back(std::move(r));
        }
        driver.onStatement(S("exec labrack.dbo.get_batch_samples"),
                           FakeAnswer::rows(batchColumns(), std::move(full)));
    }
};

}  // namespace batchtest
