// Scripted faults: per statement pattern a delay, provider messages, an error instead of the
// result, or a dropped connection; and the faults of the particle counter's result files. The
// file format is described in sim/README.md ("Fault file"). The file is re-read when it
// changes (checked per statement and per result file).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lims/engine.h"

namespace tds {

// A fault of the counter's result file (a rule with counter=KIND).
struct CounterFault {
    enum class Kind { Spike, Skip, Garble, Commas };
    Kind kind = Kind::Spike;
    std::string sample;    // the vial's sample id, or a glob ('*', '?'); any case
    int repeat = 2;        // spike, garble: the repeat (1..3) it touches
    double factor = 5;     // spike: every count of that repeat multiplied by this
    char separator = ',';  // commas: the field separator written with them
    std::string batch;     // lower case pattern of the batch names it applies to; "" all
    bool appliesTo(std::string_view sampleId) const;
};

struct FaultRule {
    std::string pattern;  // lower case; a glob when it holds '*' or '?', else a substring
    std::optional<CounterFault> counter;  // a counter rule: pattern unused
    int delayMs = 0;
    std::vector<lims::Message> infos;
    std::optional<lims::Message> error;
    bool drop = false;
    int times = -1;  // uses left; -1 = unlimited
};

// What to do with one statement.
struct FaultAction {
    int delayMs = 0;
    std::vector<lims::Message> infos;
    std::optional<lims::Message> error;
    bool drop = false;
    bool any() const { return delayMs > 0 || !infos.empty() || error || drop; }
};

// Parses the fault-file text. Lines that cannot be read are reported in *problems (one
// entry per line, with its number) and skipped.
std::vector<FaultRule> parseFaults(std::string_view text, std::vector<std::string>* problems);

// Case-insensitive: a glob (* and ?) matches the whole statement, a plain pattern anywhere.
bool faultMatches(std::string_view pattern, std::string_view statement);

class FaultSet {
public:
    explicit FaultSet(std::string path) : path_(std::move(path)) {}
    // The action for this statement; counts the use of a rule limited by times=N.
    FaultAction match(std::string_view statement);
    // The counter faults for one result file of the named batch; counts one use of each.
    std::vector<CounterFault> counterFaults(std::string_view batch);

private:
    void reloadIfChanged();
    std::string path_;
    std::mutex mutex_;
    std::vector<FaultRule> rules_;
    bool haveStamp_ = false;
    std::int64_t stampNs_ = 0;
    std::int64_t stampSize_ = -1;
    std::uint64_t stampInode_ = 0;
};

}  // namespace tds
