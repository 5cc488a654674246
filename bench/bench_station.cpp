// Whole-process figures, timed by the runner from the moment it starts this program:
//   bench_station bare      a bare Qt program: one full-screen window, shown and idle
//   bench_station startup   the station built as src/app/main.cpp builds it, against
//                           lims-sim, up to the login window shown and idle (the start-up
//                           rack choice's one-second timer answered at once)
//   bench_station scenario  start-up, login, one placement, save to file
//   bench_station first     the station up to its first picture painted (StationApp's
//                           onFirstPicture), before any statement
//   bench_station bare-first  a bare Qt program up to its full-screen window exposed and
//                           painted the same way (its floor)
//   bench_station network   the scenario through a delaying relay (support/delay_relay.h),
//                           timed action by action, then each action's statements again on
//                           one kept-open connection (the floor); prints "phase" lines (and
//                           with PCBENCH_BENCH_TRANSCRIPTS what each connection said)
//   bench_station connect   the gateway's one-row statement, each on its own connection,
//                           through the relay with the connection string and ODBC/FreeTDS
//                           set-up the runner gives: time, connections, round trips, bytes
//                           and what each connection said
//   bench_station pool      the gateway with the driver manager's connection pooling across
//                           a restart of lims-sim (the runner restarts it on request)
//   bench_station windows   start-up and login, then the batch window opened from the batch
//                           button and closed with Exit PCBENCH_BENCH_WINDOW_OPENINGS times
//                           (default 20): prints "rss <before> <after the first> <after the
//                           last>" (VmRSS in kB after each closing has been processed)
//   bench_station send      through the relay: start-up, login, the results window opened
//                           on a result file for the open batch (every vial's history asked
//                           for), then the touch on "Send accepted" to the last answer shown,
//                           then its statements again on one kept-open connection (the
//                           floor); prints a "phase send" line and "send" lines (the window's
//                           last progress line, how the progress line moved meanwhile)
// Each prints "ready <VmHWM in kB> <CPU ms of this process>" on stdout when done and exits.
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/startup_screen.h"
#include "app/station_app.h"
#include "batches/ui/form_batch_pc.h"
#include "batches/ui/form_dil_details.h"
#include "common/app_state.h"
#include "common/language.h"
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
#include "station/ui/form_login.h"
#include "station/ui/form_test_panel.h"
#include "support/delay_relay.h"
#include "support/odbc_client.h"
#include "support/tray_results.h"

namespace {

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::size_t n = std::strlen(field);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return -1;
}

long peakKb() {
    return statusKb("VmHWM:");
}

void reportNow() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    const double cpuMs = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    std::printf("ready %ld %.1f\n", peakKb(), cpuMs);
    std::fflush(stdout);
    std::_Exit(0);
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

// The actions of the network figures: each one's wall time, the relay's connections and
// round trips, and the statements lims-sim logged meanwhile (its --log-statements file).
class Phases {
public:
    Phases(benchsupport::DelayRelay& relay, std::string log) : relay_(relay), log_(std::move(log)) {
        begin();
    }
    void begin() {
        t_ = Clock::now();
        conns_ = relay_.connections();
        trips_ = relay_.roundTrips();
        down_ = relay_.bytesDown();
        lines_ = readLog().size();
    }
    // Ends the action begun last and begins the next.
    void mark(const char* name) {
        const auto now = Clock::now();
        std::vector<std::string> all = readLog();
        Phase p;
        p.name = name;
        p.ms = std::chrono::duration<double, std::milli>(now - t_).count();
        p.connections = relay_.connections() - conns_;
        p.roundTrips = relay_.roundTrips() - trips_;
        p.bytesDown = relay_.bytesDown() - down_;
        p.statements.assign(all.begin() + static_cast<std::ptrdiff_t>(lines_), all.end());
        done_.push_back(std::move(p));
        begin();
    }
    // Each action's statements again on one connection kept open through the relay.
    void floor(const std::string& cs) {
        static benchsupport::OdbcEnv env;
        benchsupport::OdbcConnection c(env, cs);
        for (Phase& p : done_) {
            const long trips = relay_.roundTrips();
            const auto t0 = Clock::now();
            for (const std::string& st : p.statements) {
                try {
                    c.run(st);
                } catch (const std::exception&) {
                    // A replayed write may be refused (already done): its answer still came.
                }
            }
            p.floorMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            p.floorTrips = relay_.roundTrips() - trips;
        }
    }
    benchsupport::DelayRelay& relay() const { return relay_; }
    void print() const {
        for (const Phase& p : done_)
            std::printf("phase %s %.3f %ld %ld %zu %.3f %ld %ld\n", p.name.c_str(), p.ms,
                        p.connections, p.roundTrips, p.statements.size(), p.floorMs, p.floorTrips,
                        p.bytesDown);
        std::fflush(stdout);
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Phase {
        std::string name;
        double ms = 0;
        long connections = 0, roundTrips = 0, bytesDown = 0;
        std::vector<std::string> statements;
        double floorMs = 0;
        long floorTrips = 0;
    };
    std::vector<std::string> readLog() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            std::string text;  // the log writes \\, \n and \r escaped
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    text.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e);
                } else {
                    text.push_back(line[i]);
                }
            }
            lines.push_back(std::move(text));
        }
        return lines;
    }
    benchsupport::DelayRelay& relay_;
    std::string log_;
    Clock::time_point t_;
    long conns_ = 0, trips_ = 0, down_ = 0;
    std::size_t lines_ = 0;
    std::vector<Phase> done_;
};

Phases* g_phases = nullptr;
std::function<void(pcb::ui::Form_Results&)> g_onResults;

int g_batchOpenings = 0;
bool g_failed = false;
bool g_closeBatchWindow = false;  // the windows mode: every batch window closed with Exit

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
    if (auto* b = qobject_cast<pcb::ui::Form_Batch_PC*>(&d); b && g_closeBatchWindow) {
        click(b->cmd_Exit);
        return;
    }
    if (auto* b = qobject_cast<pcb::ui::Form_Batch_PC*>(&d)) {
        // First the placement (DEFAULT), then the batch button's EDIT with "Save to File".
        if (++g_batchOpenings == 2 && g_phases) g_phases->mark("batch_window");
        click(g_batchOpenings == 1 ? b->cmd_Append : b->cmd_saveNow);
        return;
    }
    if (auto* results = qobject_cast<pcb::ui::Form_Results*>(&d); results && g_onResults) {
        g_onResults(*results);
        results->accept();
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

// Given the screen's size first, as the station's windows are (see bareFirst): under X11
// without a window manager it would otherwise be painted, and its buffer allocated, at
// 640x480.
int bare(QApplication&) {
    QWidget w;
    w.setGeometry(QGuiApplication::primaryScreen()->geometry());
    w.showFullScreen();
    reportWhenIdle();
    return QApplication::exec();
}

// As the station's first picture is shown: mapped, exposed, then painted at once.
// Without a window manager, showFullScreen() alone leaves the window at its first size
// (640x480) until the X server's answer comes; the station's windows are given the screen's
// size first, so the floor paints the same full screen.
int bareFirst() {
    QWidget w;
    w.setGeometry(QGuiApplication::primaryScreen()->geometry());
    w.showFullScreen();
    QElapsedTimer t;
    t.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && t.elapsed() < 200)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers, 10);
    w.repaint();
    reportNow();
    return 0;
}

enum class Run { Startup, Scenario, Windows };

// PCBENCH_BENCH_PAUSE: the technician pauses longer than the reuse window before each action
// after start-up (the kept connection is closed, untimed, as its window's end would close it).
void pauseBeforeAction(pcb::StationApp& st) {
    if (!std::getenv("PCBENCH_BENCH_PAUSE")) return;
    const auto window = st.gateway().connectionReuse();
    st.gateway().setConnectionReuse(std::chrono::milliseconds(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    st.gateway().setConnectionReuse(window);
}

int station(QApplication&, Run run, Phases* phases = nullptr) {
    const bool scenario = run != Run::Startup;
    pcb::ui::installFontSubstitutes();
    pcb::ui::setModalObserver(answer);
    static pcb::AppState app;
    app.settings = pcb::StationSettings::load();
    if (const char* cs = std::getenv("PCBENCH_BENCH_CS")) {
        app.settings.connectionString = QString::fromUtf8(cs);
        app.settings.problems.clear();  // the login comes from the benchmark, not the file
    }
    // The station's language, as main.cpp chooses it.
    pcb::i18n::use(pcb::i18n::choose(app.settings.language));
    // PCBENCH_BENCH_REUSE_SECONDS: [database] connection_reuse_seconds for this run.
    if (const char* reuse = std::getenv("PCBENCH_BENCH_REUSE_SECONDS"))
        app.settings.connectionReuseSeconds = std::atoi(reuse);
    static pcb::odbc::OdbcDriver driver;
    static pcb::StationApp st(app, driver);
    if (std::getenv("PCBENCH_BENCH_FIRST_PICTURE"))
        st.onFirstPicture = [](pcb::ui::StartupScreen&) { reportNow(); };
    if (phases) phases->begin();
    pcb::ui::Form_Login& login = st.start();
    if (phases) phases->mark("startup");
    if (!scenario) {
        reportWhenIdle();
        return QApplication::exec();
    }
    pauseBeforeAction(st);
    if (phases) phases->begin();
    click(login.cmd_Login);
    if (phases) phases->mark("login");
    if (app.AppStatus != QLatin1String("ACTIVE")) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    if (run == Run::Windows) {
        g_closeBatchWindow = true;
        const int openings =
            std::atoi(benchsupport::envOr("PCBENCH_BENCH_WINDOW_OPENINGS", "20").c_str());
        auto& panel = st.windows().get<pcb::ui::Form_Test>();
        const auto rss = [] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return statusKb("VmRSS:");
        };
        const long before = rss();
        long first = 0;
        for (int k = 1; k <= openings; ++k) {
            click(panel.img_Batch);
            if (k == 1) first = rss();
        }
        std::printf("rss %ld %ld %ld\n", before, first, rss());
        reportNow();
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
    pauseBeforeAction(st);
    if (phases) phases->begin();
    click(rack.lbl_sample[static_cast<std::size_t>(index)]);  // placement
    if (phases) phases->mark("placement");
    pauseBeforeAction(st);
    if (phases) phases->begin();
    click(st.windows().get<pcb::ui::Form_Test>().img_Batch);  // save to file
    if (phases) phases->mark("save_to_file");
    if (g_batchOpenings != 2 || g_failed) {
        std::fprintf(stderr, "the scenario did not run through (%d batch openings)\n",
                     g_batchOpenings);
        return 1;
    }
    if (phases) {
        phases->floor(app.settings.connectionString.toStdString());
        phases->print();
        if (std::getenv("PCBENCH_BENCH_TRANSCRIPTS")) {
            int k = 0;
            for (const std::string& t : phases->relay().transcripts())
                std::printf("said %d %s\n", ++k, t.c_str());
            std::fflush(stdout);
        }
        std::_Exit(0);
    }
    reportWhenIdle();
    return QApplication::exec();
}

// The connection string of the relay: PCBENCH_BENCH_RELAY_CS with "{port}" for its port (a
// data source that names a FreeTDS entry has the port there instead).
std::string relayConnectionString(int port) {
    std::string cs = benchsupport::envOrDie("PCBENCH_BENCH_RELAY_CS");
    if (const auto at = cs.find("{port}"); at != std::string::npos)
        cs.replace(at, 6, std::to_string(port));
    return cs;
}

// PCBENCH_BENCH_SIM_PORT: lims-sim's port; PCBENCH_BENCH_DELAY_MS: one-way delay;
// PCBENCH_BENCH_RELAY_PORT: the relay's own port (default: a free one).
benchsupport::DelayRelay& relay() {
    static benchsupport::DelayRelay r(
        std::atoi(benchsupport::envOrDie("PCBENCH_BENCH_SIM_PORT").c_str()),
        std::chrono::microseconds(static_cast<long>(
            std::atof(benchsupport::envOr("PCBENCH_BENCH_DELAY_MS", "10").c_str()) * 1000)),
        std::atoi(benchsupport::envOr("PCBENCH_BENCH_RELAY_PORT", "0").c_str()));
    return r;
}

// PCBENCH_BENCH_STATEMENT_LOG: lims-sim's statement log.
int network(QApplication& qapp) {
    benchsupport::DelayRelay& relay = ::relay();
    const std::string cs = relayConnectionString(relay.port());
    ::setenv("PCBENCH_BENCH_CS", cs.c_str(), 1);
    static Phases phases(relay, benchsupport::envOrDie("PCBENCH_BENCH_STATEMENT_LOG"));
    g_phases = &phases;
    return station(qapp, Run::Scenario, &phases);
}

// Every paint of a control while a figure runs: when, and the text it showed.
class PaintLog : public QObject {
public:
    explicit PaintLog(pcb::ui::Label& label) : label_(label) { label.installEventFilter(this); }
    ~PaintLog() override { label_.removeEventFilter(this); }
    void start() {
        t0_ = std::chrono::steady_clock::now();
        paints_.clear();
    }
    // Paints, distinct texts painted, and the longest time without a paint (to `end`), ms.
    void report(std::chrono::steady_clock::time_point end) const {
        QStringList texts;
        double longest = 0, last = 0;
        for (const auto& [ms, text] : paints_) {
            if (texts.isEmpty() || texts.back() != text) texts << text;
            longest = std::max(longest, ms - last);
            last = ms;
        }
        longest =
            std::max(longest, std::chrono::duration<double, std::milli>(end - t0_).count() - last);
        std::printf("send progress %zu %lld %.1f\n", paints_.size(),
                    static_cast<long long>(texts.size()), longest);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &label_ && e->type() == QEvent::Paint)
            paints_.emplace_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_)
                    .count(),
                label_.text());
        return false;
    }

private:
    pcb::ui::Label& label_;
    std::chrono::steady_clock::time_point t0_;
    std::vector<std::pair<double, QString>> paints_;
};

// PCBENCH_BENCH_STATEMENT_LOG: lims-sim's statement log. The open batch is the one to send:
// the runner fills it (every place a sample the LIMS awaits counts for, the control at 3).
int send(QApplication&) {
    benchsupport::DelayRelay& relay = ::relay();
    const std::string cs = relayConnectionString(relay.port());
    ::setenv("PCBENCH_BENCH_CS", cs.c_str(), 1);
    static Phases phases(relay, benchsupport::envOrDie("PCBENCH_BENCH_STATEMENT_LOG"));
    pcb::ui::installFontSubstitutes();
    pcb::ui::setModalObserver(answer);
    static pcb::AppState app;
    app.settings = pcb::StationSettings::load();
    app.settings.connectionString = QString::fromStdString(cs);
    app.settings.problems.clear();
    static pcb::odbc::OdbcDriver driver;
    static pcb::StationApp st(app, driver);
    click(st.start().cmd_Login);
    if (app.AppStatus != QLatin1String("ACTIVE")) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString file = benchsupport::writeTrayResults(
        app, pcb::conv::trim(app.ActiveBatchName.toText()), dir.path());
    if (file.isEmpty()) {
        std::fprintf(stderr, "no result file for the open batch\n");
        return 1;
    }
    QString last;
    int rows = 0;
    g_onResults = [&](pcb::ui::Form_Results& w) {
        w.loadHistory();  // what the window asks by itself once painted, before any touch
        QCoreApplication::processEvents();
        w.repaint();
        PaintLog progress(*w.lbl_Progress);
        progress.start();
        phases.begin();
        click(w.cmd_Send);
        w.repaint();  // the last answers on the screen
        const auto end = std::chrono::steady_clock::now();
        phases.mark("send");
        progress.report(end);
        last = w.lbl_Progress->text();
        rows = w.table->height() / pcb::ui::ResultsTable::kRowHeight;
    };
    pcb::ui::openResultFile(app, file, &st.windows().get<pcb::ui::Form_Test>());
    g_onResults = nullptr;
    if (last.isEmpty() || g_failed) {
        std::fprintf(stderr, "the results window did not send\n");
        return 1;
    }
    phases.floor(cs);
    phases.print();
    std::printf("send rows %d\nsend last %s\n", rows, qPrintable(last));
    std::fflush(stdout);
    std::_Exit(0);  // the gateway's worker threads are not waited for
}

// PCBENCH_BENCH_CONNECT_REPS times the one-row statement through the gateway and the relay,
// each on its own connection (as every statement of the station). Prints per statement
// "connect <n> ok|failed <ms> <connections> <round trips> <bytes up> <bytes down>", then
// "said <n> <transcript>" for each connection the relay saw.
int connect() {
    benchsupport::DelayRelay& relay = ::relay();
    QString cs = QString::fromStdString(relayConnectionString(relay.port()));
    pcb::odbc::OdbcDriver driver;
    pcb::Gateway gateway(driver, cs, [](const QString& text) {
        std::fprintf(stderr, "alert: %s\n", qPrintable(text.simplified()));
    });
    const QString statement = QString::fromLatin1(benchsupport::kOneRowStatement);
    const int reps = std::atoi(benchsupport::envOr("PCBENCH_BENCH_CONNECT_REPS", "5").c_str());
    for (int n = 1; n <= reps; ++n) {
        const long conns = relay.connections(), trips = relay.roundTrips();
        const long up = relay.bytesUp(), down = relay.bytesDown();
        const auto t0 = std::chrono::steady_clock::now();
        pcb::ResultSet rs = gateway.Run_SQL(statement, true);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        std::printf("connect %d %s %.3f %ld %ld %ld %ld\n", n, rs.eof() ? "failed" : "ok", ms,
                    relay.connections() - conns, relay.roundTrips() - trips, relay.bytesUp() - up,
                    relay.bytesDown() - down);
    }
    // The last connection's closing reaches the relay a moment after the answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int k = 0;
    for (const std::string& t : relay.transcripts()) std::printf("said %d %s\n", ++k, t.c_str());
    std::fflush(stdout);
    std::_Exit(0);  // the gateway's worker threads are not waited for
}

// Three times the one-row statement through the gateway (PCBENCH_BENCH_CS, pooling as the
// driver manager's set-up says); between the first and the second the runner restarts
// lims-sim: the program prints "restart" and waits for a line on stdin. Each statement
// prints "statement <n> ok|failed <ms> <alert>".
int pool() {
    QString cs = QString::fromStdString(benchsupport::envOrDie("PCBENCH_BENCH_CS"));
    pcb::odbc::OdbcDriver driver;
    QString alerted;
    pcb::Gateway gateway(driver, cs, [&alerted](const QString& text) { alerted = text; });
    const QString statement = QString::fromLatin1(benchsupport::kOneRowStatement);
    for (int n = 1; n <= 3; ++n) {
        if (n == 2) {
            std::printf("restart\n");
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
        }
        alerted.clear();
        const auto t0 = std::chrono::steady_clock::now();
        pcb::ResultSet rs = gateway.Run_SQL(statement, true);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        std::printf("statement %d %s %.3f %s\n", n, rs.eof() ? "failed" : "ok", ms,
                    qPrintable(alerted.simplified()));
        std::fflush(stdout);
    }
    std::_Exit(0);  // the gateway's worker threads are not waited for
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string mode = argc > 1 ? argv[1] : "";
    QApplication qapp(argc, argv);
    if (mode == "bare") return bare(qapp);
    if (mode == "startup") return station(qapp, Run::Startup);
    if (mode == "scenario") return station(qapp, Run::Scenario);
    if (mode == "windows") return station(qapp, Run::Windows);
    if (mode == "first") {
        ::setenv("PCBENCH_BENCH_FIRST_PICTURE", "1", 1);
        return station(qapp, Run::Startup);
    }
    if (mode == "bare-first") return bareFirst();
    if (mode == "network") return network(qapp);
    if (mode == "pool") return pool();
    if (mode == "connect") return connect();
    if (mode == "send") return send(qapp);
    std::fprintf(stderr,
                 "usage: bench_station "
                 "bare|startup|scenario|windows|first|bare-first|network|connect|pool|send\n");
    return 2;
}
