// The station as the program runs it, against a real lims-sim: the ODBC driver (unixODBC,
// FreeTDS, TCP), the gateway, the window registry and the hooks wired by pcb::StationApp,
// on the offscreen screen. Every modal dialog is answered through a ModalScript; every alert
// text is collected so a test can read (and grep) what the technician was told.
//
//   struct Faults : ::testing::Test, StationOnSim {};
//   TEST_F(Faults, ...) { startAndLogin(st, modals); ... sim.stop(); ... }
//
// or, with a seeded or encrypted simulator:
//
//   StationOnSim session(options);
//   auto& [sim, modals, alerts, st] = session;
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/station_app.h"
#include "batches/ui/form_dil_details.h"
#include "common/app_state.h"
#include "common/settings.h"
#include "common/ui/painted_controls.h"
#include "data/gateway.h"
#include "data/odbc/odbc_driver.h"
#include "dialogs/keymap.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_keyinput.h"
#include "racks/rack.h"
#include "racks/ui/form_rack.h"
#include "station/employee.h"
#include "station/ui/form_login.h"
#include "station/ui/form_test_panel.h"
#include "support/application.h"
#include "support/sim_process.h"
#include "support/station_settings.h"
#include "support/ui_driver.h"

namespace testsupport {

// The one connection password of the station and a technician's password: neither may appear
// in an alert, a log line or on screen.
inline const QString kConnectionPassword = QStringLiteral("rb2716qm");
inline const QString kTechPassword = QStringLiteral("demo1234");

// A running station. Construct after the simulator; start() loads the login window, which
// starts everything behind it (the start-up rack search runs as a modal of its own).
class SimStation {
public:
    explicit SimStation(SimProcess& sim) : sim_(sim) {
        application();
        app.settings = installedSettings();  // the installed LIMS login
        station = std::make_unique<pcb::StationApp>(app, driver);
    }
    ~SimStation() { shutdown(); }
    SimStation(const SimStation&) = delete;
    SimStation& operator=(const SimStation&) = delete;

    // Loads the login window and with it the whole station.
    pcb::ui::Form_Login& start() {
        pcb::ui::Form_Login& login = station->start();
        login.endProgram = [this]() { ended = true; };
        return login;
    }
    void shutdown() {
        if (!station) return;
        station.reset();
    }

    pcb::ui::Windows& windows() { return station->windows(); }
    pcb::Gateway& gateway() { return station->gateway(); }
    template <typename T>
    T& get() {
        return windows().get<T>();
    }
    template <typename T>
    bool loaded() {
        return windows().isLoaded<T>();
    }

    pcb::AppState app;
    pcb::odbc::OdbcDriver driver;
    std::unique_ptr<pcb::StationApp> station;
    bool ended = false;

private:
    SimProcess& sim_;
};

// A station against its own lims-sim, as a test of the whole road begins: the simulator, the
// script of the dialogs, the alerts a script step records, and the station, not started yet.
// The station goes first and the simulator last.
struct StationOnSim {
    StationOnSim() = default;
    explicit StationOnSim(SimOptions options) : sim(std::move(options)) {}
    StationOnSim(const StationOnSim&) = delete;
    StationOnSim& operator=(const StationOnSim&) = delete;

    SimProcess sim;
    ModalScript modals;
    std::vector<QString> alerts;
    SimStation st{sim};
};

// Records the alert's text and closes it with its OK.
inline ModalScript::Action recordAlert(std::vector<QString>& into) {
    return [&into](QDialog& d) {
        auto& alert = static_cast<pcb::ui::Form_Alert&>(d);
        into.push_back(alert.Message);
        alert.lbl_ok_Click();
    };
}

// Types text on the on-screen keyboard by touching its keys (a character the keypad lacks is
// typed on the hardware keyboard into the input box), then touches ENTER.
inline void typeOnKeypad(pcb::ui::Form_KeyInput& kb, const QString& text) {
    const bool longText = text.size() > 64;  // beyond a password's length: typed in one go
    if (longText) kb.txt_Input->insert(text);
    for (const QChar c : longText ? QString() : text) {
        int index = -1;
        for (const pcb::keys::Key& k : pcb::keys::keyMap()) {
            const QString tag = pcb::keys::keyTag(k).trimmed();
            if (!pcb::keys::isCommand(tag) && tag.compare(QString(c), Qt::CaseInsensitive) == 0 &&
                c == c.toLower()) {
                index = k.index;
                break;
            }
        }
        if (index >= 0)
            QTest::mouseClick(kb.lbl_Key[static_cast<std::size_t>(index)], Qt::LeftButton);
        else
            kb.txt_Input->insert(QString(c));
    }
    for (const pcb::keys::Key& k : pcb::keys::keyMap())
        if (pcb::keys::keyTag(k).trimmed() == QLatin1String("CMD_ENTER")) {
            QTest::mouseClick(kb.lbl_Key[static_cast<std::size_t>(k.index)], Qt::LeftButton);
            return;
        }
}

inline ModalScript::Action typePassword(const QString& password) {
    return
        [password](QDialog& d) { typeOnKeypad(static_cast<pcb::ui::Form_KeyInput&>(d), password); };
}

inline QPushButton* button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The statement log as the simulator recorded it, the escapes of its lines undone.
inline std::vector<std::string> statements(const SimProcess& sim) {
    std::vector<std::string> out;
    for (const std::string& line : sim.statementLog()) {
        std::string s;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char n = line[++i];
                s += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
            } else {
                s += line[i];
            }
        }
        out.push_back(s);
    }
    return out;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// The first value of a one-cell query against the simulator's store ("" when none).
inline std::string cell(const SimProcess& sim, const std::string& sql) {
    const auto rows = sim.query(sql);
    if (rows.empty() || rows.front().empty()) return {};
    return rows.front().front();
}

inline void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

// A windowless control is clicked on its layer, in the middle of its place.
inline void click(pcb::ui::PaintedControl* c) {
    ASSERT_NE(c, nullptr);
    QTest::mouseClick(&c->layer(), Qt::LeftButton, {}, c->rect().center());
}

// How many statements of the log contain fragment.
inline int sent(const SimProcess& sim, const std::string& fragment) {
    int n = 0;
    for (const std::string& s : sim.statementLog())
        if (s.find(fragment) != std::string::npos) ++n;
    return n;
}

// Starts the station (the start-up search picks the first rack by itself) and logs the
// technician in on the keyboard.
inline void startAndLogin(SimStation& st, ModalScript& modals,
                          const QString& password = kTechPassword) {
    modals.expect(QStringLiteral("Form_Search"), [](QDialog&) {});
    pcb::ui::Form_Login& login = st.start();
    modals.expect(QStringLiteral("Form_KeyInput"), typePassword(password));
    click(login.cmd_Login);
    ASSERT_TRUE(modals.allConsumed());
    ASSERT_EQ(st.app.AppStatus, QStringLiteral("ACTIVE"));
}

// Stops the simulator from another thread as soon as a statement holding fragment has
// reached it, while the station waits on that statement. The destructor waits for the
// watcher; call join() before restarting the simulator.
class StopWhenSent {
public:
    StopWhenSent(SimProcess& sim, std::string fragment)
        : thread_([this, &sim, f = std::move(fragment)]() {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (!cancel_ && std::chrono::steady_clock::now() < deadline) {
                  if (sent(sim, f) > 0) {
                      sim.stop();
                      stopped_ = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~StopWhenSent() { join(); }
    StopWhenSent(const StopWhenSent&) = delete;
    StopWhenSent& operator=(const StopWhenSent&) = delete;
    void join() {
        cancel_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool stopped() const { return stopped_; }

private:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

// Runs fn once the dialog is the active modal again (e.g. after an alert that its loading
// opened has been answered). Polls on a timer owned by the dialog, so nothing nests under the
// alert's own event loop.
inline void onceOnTop(QDialog& d, std::function<void()> fn) {
    auto* timer = new QTimer(&d);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &d, [timer, &d, fn = std::move(fn)]() {
        if (QApplication::activeModalWidget() != &d) return;
        timer->stop();
        timer->deleteLater();
        fn();
    });
    timer->start();
}

// The rack position (0-based) of the first READY sample on the rack shown, or -1.
inline int firstReady(pcb::AppState& app) {
    const pcb::RackPosList& pos = app.currentRack().Pos;
    for (int k = 1; k <= pos.count(); ++k)
        if (pos(k).Status == QLatin1String("READY")) return k - 1;
    return -1;
}

// How many places of the LIMS's batches hold the sample (as text).
inline std::string placedCount(const SimProcess& sim, const QString& sampleId) {
    return cell(sim, "select count(*) from batch_positions where sample_id = '" +
                         sampleId.toStdString() + "'");
}

// The pre-dilution dialog answered with HIGH, non-standard, 10 mls, OK.
inline void okHigh10(QDialog& d) {
    auto& dil = static_cast<pcb::ui::Form_Dil_Details&>(d);
    click(dil.cmdVisc[2]);
    click(dil.cmdDilution[1]);
    click(dil.cmdVolume[2]);
    click(dil.cmdAction[0]);
}

// The pre-dilution dialog answered with MEDIUM, the standard dilution, OK.
inline void okMediumStandard(QDialog& d) {
    auto& dil = static_cast<pcb::ui::Form_Dil_Details&>(d);
    click(dil.cmdVisc[1]);
    click(dil.cmdDilution[0]);
    click(dil.cmdAction[0]);
}

}  // namespace testsupport
