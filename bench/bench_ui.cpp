// The windows of the station on the offscreen platform against lims-sim, each beside a plain
// Qt floor measured in the same run:
//   ui/search_window/N        the search window opened on N outstanding racks (50, 500,
//                             5,000; the big store): construct, load the list, show, paint
//   floor/list_window/N       a dialog with a list of N texts: construct, fill, show, paint
//   ui/rack_load_draw         the rack window loading its rack from the LIMS and drawing it
//   floor/rack_widgets        as many plain labels as the rack window has widgets, re-texted
//                             and painted
//   ui/touch_to_batch         a touch on a READY rack position to the batch window painted
//   ui/batch_window_open      the batch button to the batch window painted (104 positions)
//   ui/batch_reload_after_edit  the pre-dilution dialog's OK to the batch reloaded and painted
//   floor/labels_104_modal    a dialog of 104 plain labels: construct, show modally, paint
//   ui/results_window_open    the touch on a result file (104 places) to the results window
//                             painted: the file read and matched, the batch looked up in the
//                             LIMS, the rows built, shown and painted
//   floor/rows_104_modal      a full-screen dialog with a list of 104 plain rows of text
// The station runs as the program does (pcb::StationApp over the ODBC driver); modal dialogs
// are answered through the modal seam; the start-up rack choice timer is answered at once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include <QWindow>

#include "app/station_app.h"
#include "batches/add_to_batch.h"
#include "batches/batch.h"
#include "batches/batch_lookup.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "common/app_state.h"
#include "common/settings.h"
#include "common/ui/fonts.h"
#include "common/ui/modal.h"
#include "data/gateway.h"
#include "data/odbc/odbc_driver.h"
#include "dialogs/keymap.h"
#include "dialogs/ui/form_alert.h"
#include "dialogs/ui/form_keyinput.h"
#include "racks/rack.h"
#include "racks/ui/form_rack.h"
#include "racks/ui/form_search.h"
#include "results/ui/form_result_files.h"
#include "results/ui/form_results.h"
#include "results/ui/results_table.h"
#include "station/employee.h"
#include "station/ui/form_login.h"
#include "station/ui/form_test_panel.h"
#include "support/odbc_client.h"
#include "support/tray_results.h"

namespace {

using Clock = std::chrono::steady_clock;
using pcb::ui::Form_Batch_PC;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Returns once the window's pixels are painted on its screen. A window just shown is painted
// when the window system exposes it (events are processed until then); an exposed one is
// repainted at once. (A repaint before the exposure paints nothing.)
void paintedOnScreen(QWidget& w) {
    QWindow* h = w.window()->windowHandle();
    if (h && h->isExposed()) {
        w.repaint();
        return;
    }
    while (w.isVisible() && !(h && h->isExposed())) {
        QCoreApplication::processEvents();
        h = w.window()->windowHandle();
    }
}

// ---- the modal seam ------------------------------------------------------------------------

std::function<void(QDialog&)> g_onModal;  // what the running benchmark does with a dialog
int g_alerts = 0;

void typePassword(pcb::ui::Form_KeyInput& kb, const QString& password) {
    kb.txt_Input->setText(password);
    for (const pcb::keys::Key& k : pcb::keys::keyMap())
        if (pcb::keys::keyTag(k).trimmed() == QLatin1String("CMD_ENTER")) {
            QTest::mouseClick(kb.lbl_Key[static_cast<std::size_t>(k.index)], Qt::LeftButton);
            return;
        }
}

void answerModal(QDialog& d) {
    if (auto* search = qobject_cast<pcb::ui::Form_Search*>(&d)) {
        // The automatic rack choice waits a second on screen; answered at once here.
        if (search->Timer1->isActive()) search->Timer1->start(0);
        return;
    }
    if (auto* alert = qobject_cast<pcb::ui::Form_Alert*>(&d)) {
        ++g_alerts;
        std::fprintf(stderr, "alert: %s\n", qPrintable(alert->Message));
        alert->lbl_ok_Click();
        return;
    }
    if (auto* kb = qobject_cast<pcb::ui::Form_KeyInput*>(&d)) {
        typePassword(*kb, QStringLiteral("demo1234"));
        return;
    }
    if (g_onModal) {
        g_onModal(d);
        return;
    }
    std::fprintf(stderr, "unexpected dialog %s: closed\n", d.metaObject()->className());
    d.reject();
}

// ---- the station, logged in, against the store of 104 batch positions -------------------

struct Station {
    pcb::AppState app;
    pcb::odbc::OdbcDriver driver;
    std::unique_ptr<pcb::StationApp> station;
    bool ok = false;

    Station() {
        app.settings = pcb::StationSettings{};
        app.settings.connectionString =
            QString::fromStdString(benchsupport::envOrDie("PCBENCH_BENCH_FULL_CS"));
        station = std::make_unique<pcb::StationApp>(app, driver);
        pcb::ui::Form_Login& login = station->start();
        QTest::mouseClick(login.cmd_Login, Qt::LeftButton);
        ok = app.AppStatus == QLatin1String("ACTIVE") &&
             station->windows().isLoaded<pcb::ui::Form_Rack>();
        if (!ok)
            std::fprintf(stderr, "the station did not log in (status %s)\n",
                         qPrintable(app.AppStatus));
    }
    pcb::ui::Form_Rack& rack() { return station->windows().get<pcb::ui::Form_Rack>(); }
    pcb::ui::Form_Test& test() { return station->windows().get<pcb::ui::Form_Test>(); }

    int firstReady() {
        const pcb::RackPosList& pos = app.currentRack().Pos;
        for (int k = 1; k <= pos.count(); ++k)
            if (pos(k).Status == QLatin1String("READY")) return k - 1;
        return -1;
    }
};

Station& station() {
    static Station* s = new Station;  // lives for the program
    return *s;
}

// ---- search window at N racks ----------------------------------------------------------------

struct BigStore {
    pcb::AppState app;
    pcb::odbc::OdbcDriver driver;
    std::unique_ptr<pcb::Gateway> gateway;
    BigStore() {
        // The station takes its connection string from the settings when it first needs it.
        app.settings.connectionString =
            QString::fromStdString(benchsupport::envOrDie("PCBENCH_BENCH_BIG_CS"));
        app.ConnectionString = app.settings.connectionString;
        gateway = std::make_unique<pcb::Gateway>(
            driver, app.ConnectionString,
            [](const QString& t) { std::fprintf(stderr, "alert: %s\n", qPrintable(t)); });
        app.setGateway(gateway.get());
        pcb::Init_Palette(app);
        app.ActiveTestGroup = QStringLiteral("PrtCount");
        app.currentEmployee().Emp_Num = 901;
    }
};

BigStore& bigStore() {
    static BigStore* s = new BigStore;
    return *s;
}

const char* labOf(std::int64_t racks) {
    return racks == 50 ? "L50" : racks == 500 ? "L500" : "KESTRA";
}

void BM_SearchWindow(benchmark::State& state) {
    BigStore& big = bigStore();
    big.app.currentEmployee().Lab_Code = QString::fromLatin1(labOf(state.range(0)));
    int items = 0;
    for (auto _ : state) {
        pcb::ui::Form_Search f(big.app);
        f.Form_Load();
        f.show();
        paintedOnScreen(f);
        items = f.lst_os->count();
        f.Form_Unload();
    }
    state.counters["racks"] = items;
    if (items != state.range(0))
        state.SkipWithError(("listed " + std::to_string(items) + " racks").c_str());
}
BENCHMARK(BM_SearchWindow)
    ->Name("ui/search_window")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ListFloor(benchmark::State& state) {
    QStringList names;
    for (int i = 1; i <= state.range(0); ++i)
        names.append(QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')));
    for (auto _ : state) {
        QDialog d;
        d.resize(629, 375);
        auto* list = new QListWidget(&d);
        list->setGeometry(10, 10, 300, 350);
        list->addItems(names);
        d.show();
        paintedOnScreen(d);
    }
}
BENCHMARK(BM_ListFloor)
    ->Name("floor/list_window")
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- the rack window -------------------------------------------------------------------------

void BM_RackLoadDraw(benchmark::State& state) {
    Station& st = station();
    if (!st.ok) return state.SkipWithError("station not logged in");
    pcb::ui::Form_Rack& rack = st.rack();
    const QString desc = st.app.currentRack().Rack_Desc;
    for (auto _ : state) {
        st.app.currentRack().Rack_Load(desc, st.app.ActiveTestGroup);
        rack.Show_Rack();
        paintedOnScreen(rack);
    }
    state.counters["widgets"] = static_cast<double>(rack.findChildren<QWidget*>().size());
}
BENCHMARK(BM_RackLoadDraw)->Name("ui/rack_load_draw")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RackFloor(benchmark::State& state) {
    const int n =
        station().ok ? static_cast<int>(station().rack().findChildren<QWidget*>().size()) : 100;
    QWidget w;
    w.resize(1920, 1080);
    std::vector<QLabel*> labels;
    for (int i = 0; i < n; ++i) {
        labels.push_back(new QLabel(&w));
        labels.back()->setGeometry((i % 20) * 90, (i / 20) * 60, 88, 58);
    }
    w.show();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < n; ++i)
            labels[static_cast<std::size_t>(i)]->setText(QString::number(round + i));
        paintedOnScreen(w);
    }
    state.counters["widgets"] = n;
}
BENCHMARK(BM_RackFloor)->Name("floor/rack_widgets")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the batch window ------------------------------------------------------------------------

// Runs one opening of the batch window by `open`, timing from the touch to the window painted.
template <typename Open>
void timeBatchOpening(benchmark::State& state, Open open) {
    Station& st = station();
    if (!st.ok) return state.SkipWithError("station not logged in");
    for (auto _ : state) {
        Clock::time_point t0{}, t1{};
        bool seen = false;
        g_onModal = [&](QDialog& d) {
            auto* b = qobject_cast<Form_Batch_PC*>(&d);
            if (!b) return d.reject();
            paintedOnScreen(*b);
            t1 = Clock::now();
            seen = true;
            QTest::mouseClick(b->cmd_Exit, Qt::LeftButton);
        };
        t0 = Clock::now();
        if (!open(st)) {
            state.SkipWithError("no READY position left on the rack");
            break;
        }
        g_onModal = nullptr;
        if (!seen) {
            state.SkipWithError("the batch window did not open");
            break;
        }
        state.SetIterationTime(seconds(t0, t1));
    }
}

void BM_TouchToBatch(benchmark::State& state) {
    timeBatchOpening(state, [](Station& st) {
        const int index = st.firstReady();
        if (index < 0) return false;
        QTest::mouseClick(st.rack().lbl_sample[static_cast<std::size_t>(index)], Qt::LeftButton);
        return true;
    });
}
BENCHMARK(BM_TouchToBatch)
    ->Name("ui/touch_to_batch")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BatchWindowOpen(benchmark::State& state) {
    timeBatchOpening(state, [](Station& st) {
        QTest::mouseClick(st.test().img_Batch, Qt::LeftButton);
        return true;
    });
}
BENCHMARK(BM_BatchWindowOpen)
    ->Name("ui/batch_window_open")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// In the batch window (EDIT), a placed sample's pre-dilution changed and OK touched: from the
// OK to the batch reloaded and painted.
void BM_BatchReloadAfterEdit(benchmark::State& state) {
    Station& st = station();
    if (!st.ok) return state.SkipWithError("station not logged in");
    const int place = std::atoi(benchsupport::envOr("PCBENCH_BENCH_EDIT_PLACE", "3").c_str());
    int round = 0;
    for (auto _ : state) {
        Clock::time_point t0{}, t1{};
        bool edited = false;
        // One handler for both dialogs: a handler must not replace itself while it runs.
        g_onModal = [&](QDialog& d) {
            if (auto* dil = qobject_cast<pcb::ui::Form_Dil_Details*>(&d)) {
                QTest::mouseClick(dil->cmdVisc[round % 2 ? 2 : 3], Qt::LeftButton);
                t0 = Clock::now();
                QTest::mouseClick(dil->cmdAction[0], Qt::LeftButton);  // OK
                edited = true;
                return;
            }
            auto* b = qobject_cast<Form_Batch_PC*>(&d);
            if (!b) return d.reject();
            const pcb::ui::PaintedLabel* touched = b->lbl_Sample[static_cast<std::size_t>(place)];
            QTest::mouseClick(b->tray, Qt::LeftButton, {}, touched->rect().center());
            paintedOnScreen(*b);
            t1 = Clock::now();
            QTest::mouseClick(b->cmd_Exit, Qt::LeftButton);
        };
        ++round;
        QTest::mouseClick(st.test().img_Batch, Qt::LeftButton);
        g_onModal = nullptr;
        if (!edited) {
            state.SkipWithError("the pre-dilution dialog did not open");
            break;
        }
        state.SetIterationTime(seconds(t0, t1));
    }
}
BENCHMARK(BM_BatchReloadAfterEdit)
    ->Name("ui/batch_reload_after_edit")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A dialog of n plain two-line labels: construct, show through the modal seam, paint.
void timeLabelsModal(benchmark::State& state, int n) {
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now(), t1{};
        QDialog d;
        d.resize(1920, 1080);
        for (int i = 0; i < n; ++i) {
            auto* l = new QLabel(QStringLiteral("%1\n%2").arg(i + 1).arg(41000000 + i), &d);
            l->setGeometry((i / 8) * 140 % 1820, (i % 8) * 110 + (i / 104) * 20, 138, 108);
        }
        g_onModal = [&](QDialog& dd) {
            paintedOnScreen(dd);
            t1 = Clock::now();
            dd.reject();
        };
        pcb::ui::showModal(d);
        g_onModal = nullptr;
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["widgets"] = n;
}

void BM_Labels104Modal(benchmark::State& state) {
    timeLabelsModal(state, Form_Batch_PC::kPlaces);
}
BENCHMARK(BM_Labels104Modal)
    ->Name("floor/labels_104_modal")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The LIMS part of an opening from the batch button: the open batch looked up and its 104
// rows read into the batch record, each over a connection of its own, as the window does.
void BM_BatchLimsStatements(benchmark::State& state) {
    Station& st = station();
    if (!st.ok) return state.SkipWithError("station not logged in");
    for (auto _ : state) {
        pcb::Load_Active_Batch(st.app);
        pcb::ResultSet rs = st.app.currentBatch().Get_Batch_Samples(
            st.app.ActiveBatchId, QStringLiteral("PC002"), QStringLiteral("KESTRA"),
            st.app.ActiveTestGroup);
        if (rs.eof()) {
            state.SkipWithError("no batch rows");
            break;
        }
    }
}
BENCHMARK(BM_BatchLimsStatements)
    ->Name("ui/batch_lims_statements")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- the results window ----------------------------------------------------------------------

// A result file for the station's open batch (support/tray_results.h), in a folder of its own;
// "" when none.
QString resultFileForOpenBatch(Station& st) {
    static QTemporaryDir dir;
    if (!dir.isValid()) return {};
    return benchsupport::writeTrayResults(st.app, pcb::conv::trim(st.app.ActiveBatchName.toText()),
                                          dir.path());
}

void BM_ResultsWindowOpen(benchmark::State& state) {
    Station& st = station();
    if (!st.ok) return state.SkipWithError("station not logged in");
    static const QString path = resultFileForOpenBatch(st);
    if (path.isEmpty()) return state.SkipWithError("no open batch to write a result file for");
    int rows = 0;
    for (auto _ : state) {
        Clock::time_point t0, t1;
        bool seen = false;
        g_onModal = [&](QDialog& d) {
            auto* w = qobject_cast<pcb::ui::Form_Results*>(&d);
            if (!w) return d.reject();
            paintedOnScreen(*w);
            t1 = Clock::now();
            seen = true;
            rows = w->table->height() / pcb::ui::ResultsTable::kRowHeight;
            w->accept();
        };
        t0 = Clock::now();
        pcb::ui::openResultFile(st.app, path, &st.test());
        g_onModal = nullptr;
        if (!seen) {
            state.SkipWithError("the results window did not open");
            break;
        }
        state.SetIterationTime(seconds(t0, t1));
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ResultsWindowOpen)
    ->Name("ui/results_window_open")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Rows104Modal(benchmark::State& state) {
    QStringList rows;
    for (int i = 3; i <= 104; ++i)
        rows << QStringLiteral(
                    "%1   0041%2   18/16/13   2411   611   55.00   9.10   1.10   0.20"
                    "   0.00   To send")
                    .arg(i)
                    .arg(i, 4, 10, QLatin1Char('0'));
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now(), t1;
        QDialog d;
        d.setGeometry(QGuiApplication::primaryScreen()->geometry());
        auto* list = new QListWidget(&d);
        list->setGeometry(d.rect().adjusted(20, 20, -20, -20));
        list->addItems(rows);
        g_onModal = [&](QDialog& shown) {
            paintedOnScreen(shown);
            t1 = Clock::now();
            shown.accept();
        };
        pcb::ui::showModal(d);
        g_onModal = nullptr;
        state.SetIterationTime(seconds(t0, t1));
    }
}
BENCHMARK(BM_Rows104Modal)
    ->Name("floor/rows_104_modal")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    pcb::ui::installFontSubstitutes();
    pcb::ui::setModalObserver(answerModal);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "alerts: %d\n", g_alerts);
    std::_Exit(0);  // the station's windows are left to the operating system
}
