// lims-sim seen from a plain C ODBC client (unixODBC + FreeTDS), beside the loopback floor:
//   sim/connect_cycle         driver connect, one-row statement, fetch, disconnect
//   sim/connect_cycle_encrypted  the same with TLS for the whole connection (the simulator
//                             requires it; the client checks the certificate against the CA)
//   floor/tcp_cycle           TCP connect, one request and reply, close
//   sim/statements_16         one-row statements over 16 persistent connections (16 threads)
//   floor/tcp_requests_16     requests over 16 persistent loopback connections
//   sim/outstanding_racks     the station's rack list statement, 5,000 racks / 100,000 samples
//   sim/one_row_big_store     the one-row statement on the same connection and store
//   sim/racks_beside_password_checks/N
//                             the rack list on one connection while another checks
//                             N-character passwords without pause (N = 0: no checks, the floor)
// The runner (run_benchmarks.py) starts the simulators and sets the connection strings.
#include <benchmark/benchmark.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "racks/rack.h"
#include "support/odbc_client.h"
#include "support/tcp_floor.h"

using namespace benchsupport;

namespace {

// Adds the simulator's CPU per iteration as the counter "sim_cpu_ms".
class SimCpu {
public:
    SimCpu(benchmark::State& state, const char* pidVariable)
        : state_(state), var_(pidVariable), start_(simCpuMs(pidVariable)) {}
    ~SimCpu() {
        const double end = simCpuMs(var_);
        if (start_ >= 0 && end >= 0 && state_.iterations() > 0)
            state_.counters["sim_cpu_ms"] =
                (end - start_) / static_cast<double>(state_.iterations());
    }

private:
    benchmark::State& state_;
    const char* var_;
    double start_;
};

OdbcEnv& env() {
    static OdbcEnv e;
    return e;
}

void BM_SimConnectCycle(benchmark::State& state) {
    const std::string cs = envOrDie("PCBENCH_BENCH_CS");
    SimCpu cpu(state, "PCBENCH_BENCH_SIM_PID");
    for (auto _ : state) {
        OdbcConnection c(env(), cs);
        if (c.run(kOneRowStatement) != 1) state.SkipWithError("expected one row");
    }
}
BENCHMARK(BM_SimConnectCycle)
    ->Name("sim/connect_cycle")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_SimConnectCycleEncrypted(benchmark::State& state) {
    const std::string cs = envOrDie("PCBENCH_BENCH_TLS_CS");
    SimCpu cpu(state, "PCBENCH_BENCH_TLS_SIM_PID");
    for (auto _ : state) {
        OdbcConnection c(env(), cs);
        if (c.run(kOneRowStatement) != 1) state.SkipWithError("expected one row");
    }
}
BENCHMARK(BM_SimConnectCycleEncrypted)
    ->Name("sim/connect_cycle_encrypted")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_FloorTcpCycle(benchmark::State& state) {
    static TcpFloorServer server;
    for (auto _ : state) {
        TcpFloorClient c(server.port());
        c.request();
    }
}
BENCHMARK(BM_FloorTcpCycle)->Name("floor/tcp_cycle")->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SimStatements16(benchmark::State& state) {
    const std::string cs = envOrDie("PCBENCH_BENCH_CS");
    OdbcConnection c(env(), cs);
    for (auto _ : state) c.run(kOneRowStatement);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimStatements16)
    ->Name("sim/statements_16")
    ->Threads(16)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_FloorRequests16(benchmark::State& state) {
    static TcpFloorServer server;
    TcpFloorClient c(server.port());
    for (auto _ : state) c.request();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorRequests16)
    ->Name("floor/tcp_requests_16")
    ->Threads(16)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The text the station sends for its rack list (lab KESTRA, test group PrtCount, any priority).
std::string outstandingRacksText() {
    return pcb::racksql::outstandingRacks(QStringLiteral("KESTRA"), QStringLiteral("PrtCount"),
                                          QString(), QStringLiteral("PC"))
        .toStdString();
}

void BM_OutstandingRacks(benchmark::State& state) {
    const std::string cs = envOrDie("PCBENCH_BENCH_BIG_CS");
    const std::string text = outstandingRacksText();
    OdbcConnection c(env(), cs);
    long rows = 0;
    {
        SimCpu cpu(state, "PCBENCH_BENCH_BIG_SIM_PID");
        for (auto _ : state) rows = c.run(text);
    }
    state.counters["racks"] = static_cast<double>(rows);
    if (rows < 5000) state.SkipWithError("the big store answered fewer than 5,000 racks");
}
BENCHMARK(BM_OutstandingRacks)
    ->Name("sim/outstanding_racks_5000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OneRowBigStore(benchmark::State& state) {
    const std::string cs = envOrDie("PCBENCH_BENCH_BIG_CS");
    OdbcConnection c(env(), cs);
    for (auto _ : state) c.run(kOneRowStatement);
}
BENCHMARK(BM_OneRowBigStore)
    ->Name("sim/one_row_big_store")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Fairness: a password check (a text above 128 characters is cut to them; the check hashes it
// for every employee of the lab) must not hold up another connection's statement. The checker runs
// on a connection of its own, one check after another, for as long as the rack list is timed; its
// mean check time is the counter "check_ms".
void BM_RacksBesidePasswordChecks(benchmark::State& state) {
    const std::string cs = envOrDie("PCBENCH_BENCH_CS");
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string check = "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '" +
                              std::string(length, 'p') + "', @labcode = 'KESTRA'";
    std::atomic<bool> stop{false};
    std::atomic<long> checks{0};
    std::atomic<long long> checkNanos{0};
    std::thread checker;
    if (length > 0) {
        checker = std::thread([&] {
            try {
                OdbcConnection c(env(), cs);
                while (!stop) {
                    const auto t0 = std::chrono::steady_clock::now();
                    try {
                        c.run(check);
                    } catch (const std::exception&) {
                        // an error answer counts as a check like any other
                    }
                    checkNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - t0)
                                      .count();
                    ++checks;
                }
            } catch (const std::exception&) {
                checks = -1;
            }
        });
        while (checks == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string text = outstandingRacksText();
    OdbcConnection c(env(), cs);
    long rows = 0;
    for (auto _ : state) rows = c.run(text);
    stop = true;
    if (checker.joinable()) checker.join();
    state.counters["racks"] = static_cast<double>(rows);
    if (checks < 0) state.SkipWithError("the checking connection failed");
    if (checks > 0)
        state.counters["check_ms"] =
            static_cast<double>(checkNanos) / 1e6 / static_cast<double>(checks);
}
BENCHMARK(BM_RacksBesidePasswordChecks)
    ->Name("sim/racks_beside_password_checks")
    ->Arg(0)
    ->Arg(128)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
