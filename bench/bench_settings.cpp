// The settings file at start, the largest the station accepts (64 KiB), each beside a floor
// measured in the same run:
//   settings/load/junk_lines        64 KiB of lines that are no setting ("x"): read, checked,
//                                   the start-up alert's text composed
//   settings/load/unknown_keys      64 KiB of keys the station does not know, the same way
//   floor/read_split                the same junk file read and split into lines, nothing more
//   settings/alert/junk_lines       the alert of the junk file: made, its text fitted, shown,
//                                   painted
//   floor/alert/short               the alert of one short text, the same way
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "common/app_state.h"
#include "common/settings.h"
#include "common/ui/fonts.h"
#include "dialogs/ui/form_alert.h"

namespace {

constexpr qsizetype kLargest = 64 * 1024;
const QByteArray kHead = "[database]\nconnection_string = DSN=LIMSLINK_ODBC;UID=u;PWD=x\n";

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A settings file of the accepted size: the head, then `line` (with its number where it holds
// %1) as often as fits.
QString largestFile(const char* name, const QByteArray& head, const char* line) {
    const QString path = folder().filePath(QString::fromLatin1(name));
    QByteArray bytes = head;
    for (int i = 0;; ++i) {
        const QByteArray next = QByteArray(line).replace("%1", QByteArray::number(i)) + '\n';
        if (bytes.size() + next.size() > kLargest) break;
        bytes += next;
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

const QString& junkFile() {
    static const QString path = largestFile("junk.ini", kHead, "x");
    return path;
}

void loadAndCheck(benchmark::State& state, const QString& path) {
    qsizetype problems = 0;
    for (auto _ : state) {
        const pcb::StationSettings s = pcb::StationSettings::load(path);
        benchmark::DoNotOptimize(s.startupAlertText());
        problems = s.problems.size();
    }
    state.counters["problems"] = static_cast<double>(problems);
}

void BM_LoadJunk(benchmark::State& state) {
    loadAndCheck(state, junkFile());
}
BENCHMARK(BM_LoadJunk)->Name("settings/load/junk_lines")->Unit(benchmark::kMillisecond);

void BM_LoadUnknownKeys(benchmark::State& state) {
    static const QString path =
        largestFile("keys.ini", kHead + "[station]\n", "idle_lock_secnds_%1 = 60");
    loadAndCheck(state, path);
}
BENCHMARK(BM_LoadUnknownKeys)->Name("settings/load/unknown_keys")->Unit(benchmark::kMillisecond);

void BM_ReadSplit(benchmark::State& state) {
    for (auto _ : state) {
        QFile f(junkFile());
        if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read");
        benchmark::DoNotOptimize(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')));
    }
}
BENCHMARK(BM_ReadSplit)->Name("floor/read_split")->Unit(benchmark::kMillisecond);

void showAlert(benchmark::State& state, const QString& text) {
    pcb::AppState app;
    for (auto _ : state) {
        pcb::ui::Form_Alert alert(app);
        alert.Message = text;
        alert.show();
        benchmark::DoNotOptimize(alert.grab());
        alert.done(0);
    }
}

void BM_AlertJunk(benchmark::State& state) {
    showAlert(state, pcb::StationSettings::load(junkFile()).startupAlertText());
}
BENCHMARK(BM_AlertJunk)->Name("settings/alert/junk_lines")->Unit(benchmark::kMillisecond);

void BM_AlertShort(benchmark::State& state) {
    showAlert(state, QStringLiteral("No records found!"));
}
BENCHMARK(BM_AlertShort)->Name("floor/alert/short")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    pcb::ui::installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
