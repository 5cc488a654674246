// Whole-process figures, timed by the runner from the moment it starts this program:
//   bench_station bare      a bare Qt program: one full-screen window, shown and idle
//   bench_station startup   the station built as src/app/main.cpp builds it, against
//                           lims-sim, up to the login window shown and idle (the start-up
//                           rack choice's one-second timer answered at once)
//   bench_station scenario  start-up, login, one placement, save to file
// Each prints "ready <VmHWM in kB> <CPU ms of this process>" on stdout when done and exits.
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/station_app.h"
#include "batches/ui/form_batch_pc.h"
#include "common/app_state.h"
#include "common/settings.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "data/odbc/odbc_driver.h"
#include "dialogs/keymap.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_keyinput.h"
#include "racks/rack.h"
#include "racks/ui/form_rack.h"
#include "results/ui/form_dil_details.h"
#include "results/ui/form_search.h"
#include "station/ui/form_login.h"
#include "station/ui/form_test.h"

namespace {

long peakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Reports once the event loop has nothing left to do for what was shown, then ends.
void reportWhenIdle() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        QCoreApplication::processEvents();
        rusage ru{};
        ::getrusage(RUSAGE_SELF, &ru);
        const double cpuMs = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                             static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
        std::printf("ready %ld %.1f\n", peakKb(), cpuMs);
        std::fflush(stdout);
        std::_Exit(0);
    });
}

int g_batchOpenings = 0;
bool g_failed = false;

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

void answer(QDialog& d) {
    if (auto* search = qobject_cast<pcb::ui::Form_Search*>(&d)) {
        if (search->Timer1->isActive()) search->Timer1->start(0);  // no second on screen
        return;
    }
    if (auto* alert = qobject_cast<pcb::ui::Form_Alert*>(&d)) {
        std::fprintf(stderr, "alert: %s\n", qPrintable(alert->Message));
        alert->lbl_ok_Click();
        return;
    }
    if (auto* kb = qobject_cast<pcb::ui::Form_KeyInput*>(&d)) {
        kb->txt_Input->setText(QStringLiteral("demo1234"));
        for (const pcb::keys::Key& k : pcb::keys::keyMap())
            if (pcb::keys::keyTag(k).trimmed() == QLatin1String("CMD_ENTER"))
                click(kb->lbl_Key[static_cast<std::size_t>(k.index)]);
        return;
    }
    if (auto* b = qobject_cast<pcb::ui::Form_Batch_PC*>(&d)) {
        // First the placement (DEFAULT), then the batch button's EDIT with "Save to File".
        click(++g_batchOpenings == 1 ? b->cmd_Append : b->cmd_saveNow);
        return;
    }
    if (auto* dil = qobject_cast<pcb::ui::Form_Dil_Details*>(&d)) {
        click(dil->cmdVisc[0]);
        click(dil->cmdDilution[0]);
        click(dil->cmdAction[0]);  // OK
        return;
    }
    std::fprintf(stderr, "unexpected dialog %s: closed\n", d.metaObject()->className());
    g_failed = true;
    d.reject();
}

int bare(QApplication&) {
    QWidget w;
    w.showFullScreen();
    reportWhenIdle();
    return QApplication::exec();
}

int station(QApplication&, bool scenario) {
    pcb::ui::installFontSubstitutes();
    pcb::ui::setModalObserver(answer);
    static pcb::AppState app;
    app.settings = pcb::StationSettings::load();
    if (const char* cs = std::getenv("PCBENCH_BENCH_CS")) {
        app.settings.connectionString = QString::fromUtf8(cs);
        app.settings.problems.clear();  // the login comes from the benchmark, not the file
    }
    static pcb::odbc::OdbcDriver driver;
    static pcb::StationApp st(app, driver);
    pcb::ui::Form_Login& login = st.start();
    if (!scenario) {
        reportWhenIdle();
        return QApplication::exec();
    }
    click(login.cmd_Login);
    if (app.AppStatus != QLatin1String("ACTIVE")) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    auto& rack = st.windows().get<pcb::ui::Form_Rack>();
    const pcb::RackPosList& pos = app.currentRack().Pos;
    int index = -1;
    for (int k = 1; k <= pos.count() && index < 0; ++k)
        if (pos(k).Status == QLatin1String("READY")) index = k - 1;
    if (index < 0) {
        std::fprintf(stderr, "no READY position on rack %s\n",
                     qPrintable(app.currentRack().Rack_Desc));
        return 1;
    }
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);  // placement
    click(st.windows().get<pcb::ui::Form_Test>().img_Batch);  // save to file
    if (g_batchOpenings != 2 || g_failed) {
        std::fprintf(stderr, "the scenario did not run through (%d batch openings)\n",
                     g_batchOpenings);
        return 1;
    }
    reportWhenIdle();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string mode = argc > 1 ? argv[1] : "";
    QApplication qapp(argc, argv);
    if (mode == "bare") return bare(qapp);
    if (mode == "startup") return station(qapp, false);
    if (mode == "scenario") return station(qapp, true);
    std::fprintf(stderr, "usage: bench_station bare|startup|scenario\n");
    return 2;
}
