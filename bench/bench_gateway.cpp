// One pcb::Gateway::Run_SQL cycle on the ODBC driver against lims-sim (connect, one-row
// statement, read, close), beside pyodbc doing the same cycle through the same DSN. The
// pyodbc side runs in a python3 child (bench/pyodbc_cycle.py) that times its cycles with
// time.perf_counter; its own figure is that in-process time (manual time), so the pipe
// between the two programs is not counted.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "data/gateway.h"
#include "data/odbc/odbc_driver.h"
#include "support/odbc_client.h"

namespace {

const QString& statement() {
    static const QString s = QString::fromLatin1(benchsupport::kOneRowStatement);
    return s;
}

void BM_GatewayCycle(benchmark::State& state) {
    QString cs = QString::fromStdString(benchsupport::envOrDie("PCBENCH_BENCH_CS"));
    pcb::odbc::OdbcDriver driver;
    QString alerted;
    pcb::Gateway gateway(driver, cs, [&alerted](const QString& text) { alerted = text; });
    for (auto _ : state) {
        pcb::ResultSet rs = gateway.Run_SQL(statement(), true);
        if (rs.eof()) {
            state.SkipWithError(("no row: " + alerted.toStdString()).c_str());
            break;
        }
        QString v = rs.field(QStringLiteral("BATCHFILE_LOCATION")).toText();
        benchmark::DoNotOptimize(v);
        rs.close();
    }
}
// The process's CPU: the statement runs on the gateway's worker thread.
BENCHMARK(BM_GatewayCycle)
    ->Name("gateway/run_sql_cycle")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// The same cycle from the plain C client, for the gateway's own share.
void BM_CClientCycle(benchmark::State& state) {
    static benchsupport::OdbcEnv env;
    const std::string cs = benchsupport::envOrDie("PCBENCH_BENCH_CS");
    for (auto _ : state) {
        benchsupport::OdbcConnection c(env, cs);
        benchmark::DoNotOptimize(c.run(benchsupport::kOneRowStatement));
    }
}
BENCHMARK(BM_CClientCycle)
    ->Name("floor/c_odbc_cycle")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// The python3 child serving pyodbc cycles on request.
class PyodbcPeer {
public:
    PyodbcPeer() {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            const char* script = PCBENCH_BENCH_DIR "/pyodbc_cycle.py";
            // Debian's python3 (with python3-pyodbc) before whatever python3 PATH names.
            ::execl("/usr/bin/python3", "/usr/bin/python3", script, static_cast<char*>(nullptr));
            ::execlp("python3", "python3", script, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~PyodbcPeer() {
        std::fclose(to_);  // end of input ends the child
        std::fclose(from_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // Seconds the child took for n cycles, by its own clock; *cpu its CPU seconds.
    double run(int n, double* cpu = nullptr) {
        std::fprintf(to_, "%d\n", n);
        std::fflush(to_);
        char line[64];
        if (!std::fgets(line, sizeof line, from_))
            throw std::runtime_error("pyodbc_cycle.py stopped (is python3-pyodbc installed?)");
        char* end = nullptr;
        const double wall = std::strtod(line, &end);
        if (cpu) *cpu = std::strtod(end, nullptr);
        return wall;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

void BM_PyodbcCycle(benchmark::State& state) {
    static PyodbcPeer peer;  // one child for the whole program, ended at exit
    try {
        peer.run(1);  // warm-up: imports and the driver are loaded
        double cpuTotal = 0;
        for (auto _ : state) {
            double cpu = 0;
            state.SetIterationTime(peer.run(1, &cpu));
            cpuTotal += cpu;
        }
        if (state.iterations() > 0)
            state.counters["peer_cpu_ms"] =
                cpuTotal * 1e3 / static_cast<double>(state.iterations());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PyodbcCycle)
    ->Name("peer/pyodbc_cycle")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);  // a stopped child shows as a read error, not a kill
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
