// A tray's result file, read, coded and matched, beside the same file read as plain CSV lines:
//   results/read_code_match   104 vials of 3 repeats (313 lines, the default profile) read
//                             from the disk through the result-file reader (checks, units,
//                             averages), coded by ISO 4406 and matched to the batch's 104
//                             places with the control standard's gate
//   floor/csv_lines           the same file read and decoded, cut into lines and each line
//                             into its fields, nothing more
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "common/result_profile.h"
#include "results/batch_results.h"
#include "results/result_file.h"

namespace {

constexpr int kVials = 104;
constexpr int kRepeats = 3;

struct Tray {
    QTemporaryDir dir;
    QString path;
    std::vector<pcb::results::BatchPlace> places;

    Tray() {
        path = dir.filePath(QStringLiteral("PC002_20261214_001.csv"));
        QByteArray text =
            "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,"
            ">=200um\r\n";
        for (int v = 0; v < kVials; ++v) {
            const int position = v + 1;
            const QByteArray id = v == 0 ? QByteArray("PRCCTRL")
                                         : QByteArray::number(410000 + v).rightJustified(8, '0');
            places.push_back({position, QString::fromLatin1(id),
                              v == 0 ? QStringLiteral("STANDARD") : QStringLiteral("SAMPLE")});
            for (int r = 1; r <= kRepeats; ++r) {
                const double base = v == 0 ? 1150.0 : 800.0 + 37.0 * v;
                const double jitter = 1.0 + 0.01 * r;
                text +=
                    id + ',' + QByteArray::number(position) + ',' + QByteArray::number(r) + ",10";
                for (const double f : {1.0, 0.25, 0.027, 0.0085, 0.001, 0.0001, 0.0})
                    text += ',' + QByteArray::number(base * f * jitter, 'f', 1);
                text += "\r\n";
            }
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) std::abort();
    }
};

// The one file of every run of both benchmarks, written before they start (main below).
const Tray* theTray = nullptr;

const Tray& tray() {
    return *theTray;
}

void BM_ReadCodeMatch(benchmark::State& state) {
    const Tray& t = tray();
    const pcb::ResultProfile profile;
    for (auto _ : state) {
        const pcb::results::ResultFile file = pcb::results::readResultFile(t.path, profile);
        pcb::results::BatchResults r = pcb::results::matchResults(file, t.places, profile);
        if (file.isRefused() || r.rows.size() != kVials ||
            r.count(pcb::results::Sending::Ready) != kVials - 1)
            state.SkipWithError("the tray's results did not come out whole");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadCodeMatch)
    ->Name("results/read_code_match")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CsvLines(benchmark::State& state) {
    const Tray& t = tray();
    for (auto _ : state) {
        QFile f(t.path);
        if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open the file");
        const QString text = QString::fromUtf8(f.readAll());
        qsizetype fields = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            fields += line.split(QLatin1Char(',')).size();
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_CsvLines)->Name("floor/csv_lines")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const Tray t;
    theTray = &t;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
