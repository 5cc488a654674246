/*
 * Tests of the shared AppState helpers. Alert and status text reach the screen only through
 * function members of app.ui, which each test replaces with lambdas that record or hold the text.
 * The other checks work on a fresh AppState: batch reset, palette set-up and the once-created
 * employee record.
 */
#include "common/app_state.h"

#include <gtest/gtest.h>

#include "station/employee.h"

using pcb::Value;

namespace {

TEST(CommonServices, ShowAlertIgnoresNullAndBlankTexts) {
    pcb::AppState app;
    QStringList shown;
    app.ui.showAlert = [&](const QString& t) { shown.append(t); };
    // A null Value, a default Value, a blank string and a null QString all stay away from the
    // callback; only text with a non-space character is passed on.
    pcb::Show_Alert(app, Value::null());
    pcb::Show_Alert(app, Value());
    pcb::Show_Alert(app, QStringLiteral("   "));
    pcb::Show_Alert(app, QString());
    EXPECT_TRUE(shown.isEmpty());
    // Text that is passed on keeps its surrounding spaces.
    pcb::Show_Alert(app, QStringLiteral(" Rack is locked "));
    EXPECT_EQ(shown, QStringList{QStringLiteral(" Rack is locked ")});
    // No ui callbacks are set here, and the call must still return quietly.
    pcb::AppState noUi;  // without windows it is a no-op
    pcb::Show_Alert(noUi, QStringLiteral("x"));
}

TEST(CommonServices, SetStatusTextLowerCasesAndReturnsThePrevious) {
    pcb::AppState app;
    QString label = QStringLiteral("Ready");
    app.ui.statusText = [&] { return label; };
    app.ui.setStatusText = [&](const QString& t) { label = t; };
    // The old label is read through statusText before the lower-cased text is written, so the call
    // returns "Ready".
    EXPECT_EQ(pcb::Set_Status_Text(app, QStringLiteral("SAVING RESULTS")), QStringLiteral("Ready"));
    EXPECT_EQ(label, QStringLiteral("saving results"));
    // A null Value writes an empty QString and returns the previous label.
    EXPECT_EQ(pcb::Set_Status_Text(app, Value::null()), QStringLiteral("saving results"));
    EXPECT_EQ(label, QString());
}

TEST(CommonServices, ResetBatchState) {
    pcb::AppState app;
    app.ActiveTestGroup = QStringLiteral("PrtCount");
    app.ActiveBatchId = Value(12);
    app.ActiveBatchName = Value(QStringLiteral("B12"));
    app.BatchPosition = Value(5);
    app.SampleKind = QStringLiteral("SAMPLE");
    app.CurrentSampleId = QStringLiteral("WO1");
    app.ActiveInstrumentId = QStringLiteral("PC002");
    app.SampleWeight = Value(1.5);
    app.AllSamplesWeighed = true;
    app.BatchWindowMode = QStringLiteral("EDIT");
    pcb::Reset_Batch_State(app);
    EXPECT_EQ(app.ActiveTestGroup, QString());
    EXPECT_TRUE(app.ActiveBatchId.isNull());
    // The name and position come back as Values holding an empty string, not as null Values like
    // ActiveBatchId.
    EXPECT_EQ(app.ActiveBatchName, Value(QString()));
    EXPECT_EQ(app.BatchPosition, Value(QString()));
    EXPECT_EQ(app.SampleKind, QString());
    EXPECT_EQ(app.CurrentSampleId, QString());
    EXPECT_EQ(app.ActiveInstrumentId, QString());
    EXPECT_TRUE(app.SampleWeight.isNull());
    EXPECT_FALSE(app.AllSamplesWeighed);
    EXPECT_EQ(app.BatchWindowMode, QStringLiteral("EDIT"));  // not batch state
}

TEST(CommonServices, PaletteAndRecords) {
    pcb::AppState app;
    pcb::Init_Palette(app);
    // Palette entries pack red + 256*green + 65536*blue, so entry 1 is red 0, green 73, blue 127.
    EXPECT_EQ(app.Palette[1], 0u + 256u * 73 + 65536u * 127);
    EXPECT_EQ(pcb::red(app.ColourAmber), 233);
    EXPECT_EQ(pcb::green(app.ColourAmber), 176);
    EXPECT_EQ(pcb::blue(app.ColourAmber), 25);
    EXPECT_EQ(app.ColourLightBlue, pcb::rgb(130, 190, 247));
    // Each call returns the same object.
    EXPECT_EQ(&app.currentEmployee(), &app.currentEmployee());  // created once
    EXPECT_FALSE(app.hasGateway());
}

}  // namespace
