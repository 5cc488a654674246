// What the station's window tests share: the application object, a station wired over a
// scripted LIMS (or a real one), and the steps that answer the keyboard and the alerts.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/station_app.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_keyinput.h"
#include "support/application.h"
#include "support/fake_lims.h"
#include "support/ui_driver.h"

namespace station_test {

using testsupport::application;
using testsupport::WithApplication;

// Types the text on the physical keyboard into the prompt and presses the ENTER key area.
inline testsupport::ModalScript::Action typeAndEnter(const QString& text) {
    return [text](QDialog& d) {
        auto& kb = static_cast<pcb::ui::Form_KeyInput&>(d);
        QTest::keyClicks(kb.txt_Input, text);
        QTest::mouseClick(kb.lbl_Key[52], Qt::LeftButton);  // CMD_ENTER
    };
}
inline testsupport::ModalScript::Action cancelPrompt() {
    return [](QDialog& d) {
        auto& kb = static_cast<pcb::ui::Form_KeyInput&>(d);
        QTest::mouseClick(kb.lbl_Key[46], Qt::LeftButton);  // CMD_CANCEL
    };
}
// Notes the alert's text in the script's notes and touches OK.
inline testsupport::ModalScript::Action noteAlert(testsupport::ModalScript& script) {
    return [&script](QDialog& d) {
        auto& alert = static_cast<pcb::ui::Form_Alert&>(d);
        script.notes.push_back(alert.lbl_Message->text());
        QTest::mouseClick(alert.lbl_ok, Qt::LeftButton);
    };
}
// The rack window's load moves to the next rack through the search window: not this
// station's business here, so it is closed.
inline testsupport::ModalScript::Action closeSearch() {
    return [](QDialog& d) { d.reject(); };
}

// The employee row of an accepted password.
inline testsupport::FakeAnswer employeeRow(int empNum, const char* first, const char* last) {
    return testsupport::FakeAnswer::rows(
        {"EMP_NUM", "ISADMIN", "FIRSTNAME", "LASTNAME", "VAQ_FUNC"},
        {{pcb::Value(empNum), pcb::Value(0), pcb::Value(QString::fromUtf8(first)),
          pcb::Value(QString::fromUtf8(last)), pcb::Value(QStringLiteral("LAB"))}});
}

// A station over the scripted LIMS: every statement without a rule gets an empty result, so a
// password check without a rule gets no row (a wrong password).
struct FakeStation : ::testing::Test {
    FakeStation() { application(); }
    ~FakeStation() override {
        station.reset();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                    std::none_of(QApplication::topLevelWidgets().begin(),
                                 QApplication::topLevelWidgets().end(),
                                 [](QWidget* w) { return w->isVisible(); }))
            << "a window was left open";
    }
    void makeStation() { station = std::make_unique<pcb::StationApp>(app, driver); }
    // Accepts password `password` for the technician; any other password gets no row.
    void acceptPassword(const QString& password, int empNum, const char* first, const char* last) {
        driver.onStatement(QStringLiteral("@UserPassword = '") + password + QStringLiteral("'"),
                           employeeRow(empNum, first, last));
    }
    pcb::ui::Windows& windows() { return station->windows(); }

    pcb::AppState app;
    testsupport::FakeDriver driver;
    std::unique_ptr<pcb::StationApp> station;
};

}  // namespace station_test
