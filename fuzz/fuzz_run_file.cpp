// libFuzzer target: any bytes as a run file, through the training counter. Whatever the file,
// every vial it takes is a tray position once, and the result file it writes has a header and
// three lines of eleven fields per vial, each repeat's counts cumulative (never rising with
// the size).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "counter/counter.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto vials = counter::readRunFile(bytes, &problems);
    std::set<int> positions;
    for (const auto& v : vials) {
        check(v.position >= 1 && v.position <= 104);
        check(positions.insert(v.position).second);
        check(!v.sampleId.empty() && v.sampleId.find_first_of(",\r\n\"") == std::string::npos);
        for (int r = 1; r <= counter::kRepeats; ++r) {
            const counter::Counts c = counter::repeatCounts(v.sampleId, r);
            for (int k = 1; k < counter::kChannels; ++k) check(c[k] <= c[k - 1] && c[k] >= 0);
        }
    }
    std::istringstream out(counter::resultFile(vials, {}));
    std::size_t lines = 0;
    for (std::string line; std::getline(out, line); ++lines) {
        check(!line.empty() && line.back() == '\r');
        std::size_t fields = 1;
        for (char ch : line) fields += ch == ',';
        check(fields == 11);
    }
    check(lines == 1 + vials.size() * counter::kRepeats);
    return 0;
}
