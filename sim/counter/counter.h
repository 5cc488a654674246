// The particle counter of the training LIMS: it watches the run-file folder and answers each
// new run file with a result file of counts, as the laboratory's automatic counter does.
// The counts are made up from the sample id by a fixed rule (sim/README.md, "Counter"), so a
// test knows them in advance; the fault file can spoil a result file on purpose.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tds/faults.h"

namespace counter {

inline constexpr int kChannels = 7;  // >=2, >=5, >=15, >=25, >=50, >=100, >=200 um
inline constexpr int kRepeats = 3;
inline constexpr double kVolumeMl = 10;  // analysed volume of each repeat
inline constexpr const char* kControlStandard = "PRCCTRL";

using Counts = std::array<double, kChannels>;  // cumulative, per mL

// The counts of a vial before its repeat's factor: the control standard's fixed counts, or
// the rule of sim/README.md applied to the sample id.
Counts vialCounts(std::string_view sampleId);
// The counts of one repeat (1..3), rounded to 2 decimals.
Counts repeatCounts(std::string_view sampleId, int repeat);

// One vial of a run file: its tray position and sample id (UTF-8).
struct RunLine {
    int position = 0;
    std::string sampleId;
};

// Reads a run file (the station's ANSI code page, windows-1252). A line that is not a sample
// line is skipped and named in *problems with its number and reason.
std::vector<RunLine> readRunFile(std::string_view bytes, std::vector<std::string>* problems);

// The result file (header and three lines per vial, CR LF) with the given faults applied.
std::string resultFile(const std::vector<RunLine>& vials,
                       const std::vector<tds::CounterFault>& faults);

struct CounterOptions {
    std::string runFolder;      // watched for new *.run files
    std::string resultsFolder;  // where <batch>.csv is written
    int delayMs = 3000;         // from seeing a run file to writing its result file
    std::string faultFile;      // "" = none
};

class Counter {
public:
    explicit Counter(CounterOptions options);
    ~Counter();
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    // Notes the run files already present (they are not counted) and starts watching.
    void start();
    void stop();

private:
    struct Stamp {
        std::uint64_t inode = 0;
        std::int64_t mtimeNs = 0;
        std::int64_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    using Clock = std::chrono::steady_clock;
    std::map<std::string, Stamp> scan() const;
    void loop();
    void count(const std::string& runName);

    CounterOptions options_;
    tds::FaultSet faults_;
    std::map<std::string, Stamp> seen_;
    std::map<std::string, Clock::time_point> due_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace counter
