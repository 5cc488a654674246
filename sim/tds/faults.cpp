/*
 * Reads a text file of fault rules, one key=value line each, and hands them out as statements and
 * batches pass through. parseFaults turns lines into FaultRule values and reports bad lines
 * instead of failing. A line with counter= becomes a counter fault aimed at samples; any other
 * line needs match= and carries a delay, extra info messages, an error or a drop flag for matching
 * statements. FaultSet reloads the file under its mutex whenever the file's modification time,
 * size or inode changes. Both match and counterFaults use up one of a rule's times on each use.
 */
#include "tds/faults.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tds {

namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string toLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = lower(c);
    return out;
}

// Anchored match of the whole string: '?' takes any one character and '*' any run, retried by
// growing the last star's run one character at a time. Only s is lowercased, so p must already be
// lowercase. Example: "a*c" against "AbxC" fails at b and x, grows the star's run to "bx", then
// matches the final C.
bool globMatch(std::string_view p, std::string_view s) {
    // Iterative matcher with one backtrack point for the last '*'.
    std::size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == lower(s[si]))) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// Splits a line into key=value words; a value may be "double quoted" with \" and \\.
bool splitWords(std::string_view line, std::vector<std::pair<std::string, std::string>>& out,
                std::string& problem) {
    // Keys are lowercased, while values are kept as written. Inside quotes, a backslash takes the
    // next character literally. A word with no '=' before whitespace or the end fails the whole
    // line, while "=x" gives an empty key that later fails as unknown.
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        const std::size_t keyStart = i;
        while (i < line.size() && line[i] != '=' &&
               !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= line.size() || line[i] != '=') {
            problem = "expected key=value";
            return false;
        }
        std::string key = toLower(line.substr(keyStart, i - keyStart));
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    value.push_back(line[i++]);
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value.push_back(c);
                }
            }
            if (!closed) {
                problem = "unterminated quoted value";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                value.push_back(line[i++]);
        }
        out.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

// The whole string must be a base-10 integer within lo..hi. strtoll saturates on overflow, so a
// huge value fails the range check instead of wrapping; leading whitespace passes, trailing text
// does not.
bool parseInt(const std::string& s, long long lo, long long hi, long long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0' && v >= lo && v <= hi;
}

// number:class:text
bool parseMessage(const std::string& s, lims::Message& m) {
    // Splits on the first two colons only, so the text may contain colons: "50000:16:Deadlock:
    // retry" gives number 50000, class 16 and text "Deadlock: retry".
    const auto a = s.find(':');
    if (a == std::string::npos) return false;
    const auto b = s.find(':', a + 1);
    if (b == std::string::npos) return false;
    long long number = 0, severity = 0;
    if (!parseInt(s.substr(0, a), 1, 2147483647, number) ||
        !parseInt(s.substr(a + 1, b - a - 1), 0, 25, severity))
        return false;
    m.number = static_cast<std::int32_t>(number);
    m.severity = static_cast<std::uint8_t>(severity);
    m.text = s.substr(b + 1);
    return true;
}

// The keys of a counter rule (counter=KIND ...); false with a problem for any other key.
bool counterKey(CounterFault& f, const std::string& key, const std::string& value,
                std::string& problem) {
    // A bad value sets problem, and the function then returns false; an unknown counter kind
    // leaves f.kind unchanged. factor must parse fully and satisfy 1 < factor <= 1000, a test NaN
    // also fails. batch is lowercased because faultMatches expects a lowercase pattern.
    long long n = 0;
    if (key == "counter") {
        const std::string kind = toLower(value);
        if (kind == "spike")
            f.kind = CounterFault::Kind::Spike;
        else if (kind == "skip")
            f.kind = CounterFault::Kind::Skip;
        else if (kind == "garble")
            f.kind = CounterFault::Kind::Garble;
        else if (kind == "commas")
            f.kind = CounterFault::Kind::Commas;
        else
            problem = "counter must be spike, skip, garble or commas";
    } else if (key == "sample") {
        f.sample = value;
        if (value.empty()) problem = "sample must name a sample id";
    } else if (key == "repeat") {
        if (parseInt(value, 1, 3, n))
            f.repeat = static_cast<int>(n);
        else
            problem = "repeat must be 1, 2 or 3";
    } else if (key == "factor") {
        char* end = nullptr;
        f.factor = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !(f.factor > 1 && f.factor <= 1000))
            problem = "factor must be a number above 1, at most 1000";
    } else if (key == "separator") {
        if (value == "," || value == ";")
            f.separator = value[0];
        else if (toLower(value) == "tab")
            f.separator = '\t';
        else
            problem = "separator must be , ; or tab";
    } else if (key == "batch") {
        f.batch = toLower(value);
    } else {
        problem = "unknown key '" + key + "' in a counter rule";
    }
    return problem.empty();
}

}  // namespace

// With * or ? in sample, it is matched as a glob over the whole id; otherwise the id must equal
// sample, ignoring ASCII case, so an empty sample matches only an empty id.
bool CounterFault::appliesTo(std::string_view sampleId) const {
    if (sample.find_first_of("*?") != std::string::npos)
        return globMatch(toLower(sample), sampleId);
    if (sample.size() != sampleId.size()) return false;
    for (std::size_t i = 0; i < sample.size(); ++i)
        if (lower(sample[i]) != lower(sampleId[i])) return false;
    return true;
}

// With * or ?, the pattern must cover the whole statement; otherwise it is a case-insensitive
// substring search, and an empty pattern matches every statement. Only the statement is lowered,
// so "outstanding" finds "EXEC dbo.Outstanding_Racks" only because the pattern is already
// lowercase.
bool faultMatches(std::string_view pattern, std::string_view statement) {
    if (pattern.find_first_of("*?") != std::string_view::npos) return globMatch(pattern, statement);
    if (pattern.empty()) return true;
    if (pattern.size() > statement.size()) return false;
    for (std::size_t i = 0; i + pattern.size() <= statement.size(); ++i) {
        std::size_t k = 0;
        while (k < pattern.size() && lower(statement[i + k]) == pattern[k]) ++k;
        if (k == pattern.size()) return true;
    }
    return false;
}

// Lines split on \n, with a trailing \r removed, and blank lines or lines whose first non-space is
// # are skipped. Looping while pos <= size reads a final line that has no newline. A bad line is
// reported as "line N: problem" when problems is given and then dropped, while later lines still
// load.
std::vector<FaultRule> parseFaults(std::string_view text, std::vector<std::string>* problems) {
    std::vector<FaultRule> rules;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t first = 0;
        while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first])))
            ++first;
        if (first == line.size() || line[first] == '#') continue;

        std::vector<std::pair<std::string, std::string>> words;
        std::string problem;
        FaultRule rule;
        bool haveMatch = false;
        bool ok = splitWords(line, words, problem);
        // counter= anywhere on the line makes it a counter rule before any other key is read, so
        // key order does not matter. Every key except times then goes to counterKey, which rejects
        // match, delay and the message keys.
        for (const auto& [key, value] : words)
            if (key == "counter") rule.counter = CounterFault{};
        // A repeated key overwrites the earlier value, except info, which appends each message in
        // order.
        for (const auto& [key, value] : words) {
            if (!ok) break;
            long long n = 0;
            if (rule.counter && key != "times") {
                ok = counterKey(*rule.counter, key, value, problem);
            } else if (key == "match") {
                rule.pattern = toLower(value);
                haveMatch = true;
            } else if (key == "delay") {
                ok = parseInt(value, 0, 600000, n);
                rule.delayMs = static_cast<int>(n);
                if (!ok) problem = "delay must be 0..600000 ms";
            } else if (key == "times") {
                // A parsed times is never negative, and times=0 gives a rule that never applies.
                ok = parseInt(value, 0, 1000000000, n);
                rule.times = static_cast<int>(n);
                if (!ok) problem = "times must be a count";
            } else if (key == "drop") {
                rule.drop = value == "1" || toLower(value) == "true" || toLower(value) == "yes";
            } else if (key == "info") {
                lims::Message m;
                // info classes 0..10 and error classes 11..20 never overlap; a second error=
                // replaces the first.
                ok = parseMessage(value, m) && m.severity <= 10;
                if (ok)
                    rule.infos.push_back(std::move(m));
                else
                    problem = "info must be number:class:text with class 0..10";
            } else if (key == "error") {
                lims::Message m;
                ok = parseMessage(value, m) && m.severity >= 11 && m.severity <= 20;
                if (ok)
                    rule.error = std::move(m);
                else
                    problem = "error must be number:class:text with class 11..20";
            } else {
                ok = false;
                problem = "unknown key '" + key + "'";
            }
        }
        // Counter rules of kind commas need no sample, every other counter kind must name one, and
        // every plain rule needs match=.
        if (ok && rule.counter && rule.counter->kind != CounterFault::Kind::Commas &&
            rule.counter->sample.empty()) {
            ok = false;
            problem = "missing sample= in a counter rule";
        } else if (ok && !rule.counter && !haveMatch) {
            ok = false;
            problem = "missing match=";
        }
        if (!ok) {
            if (problems) problems->push_back("line " + std::to_string(lineNo) + ": " + problem);
            continue;
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

// Caller must hold mutex_. A missing file clears the rules once and forgets the stamp, so the
// file's return always triggers a load. Because the inode is part of the stamp, a file replaced by
// rename is reloaded even with the same time and size. Each reload rebuilds rules_, restoring
// every times budget, and prints problems to stderr.
void FaultSet::reloadIfChanged() {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (haveStamp_ || !rules_.empty()) {
            rules_.clear();
            haveStamp_ = false;
        }
        return;
    }
    // Seconds and nanoseconds form one count, so two writes within the same second are still told
    // apart.
    const std::int64_t ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (haveStamp_ && ns == stampNs_ && st.st_size == stampSize_ &&
        static_cast<std::uint64_t>(st.st_ino) == stampInode_)
        return;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::vector<std::string> problems;
    rules_ = parseFaults(buf.str(), &problems);
    for (const auto& p : problems) std::fprintf(stderr, "lims-sim: fault file %s\n", p.c_str());
    haveStamp_ = true;
    stampNs_ = ns;
    stampSize_ = st.st_size;
    stampInode_ = static_cast<std::uint64_t>(st.st_ino);
}

// With no path, no file is read and no lock is taken. Only the first non-counter rule whose
// pattern matches and whose times is not 0 applies, and its fields are copied into the action.
// Example: times=3 applies to three matching statements and is then passed over.
FaultAction FaultSet::match(std::string_view statement) {
    FaultAction action;
    if (path_.empty()) return action;
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    for (auto& rule : rules_) {
        // Counter rules never answer statements; only counterFaults hands them out.
        if (rule.counter || rule.times == 0 || !faultMatches(rule.pattern, statement)) continue;
        // A times below zero is never decremented, so such a rule applies every time.
        if (rule.times > 0) --rule.times;
        action.delayMs = rule.delayMs;
        action.infos = rule.infos;
        action.error = rule.error;
        action.drop = rule.drop;
        break;
    }
    return action;
}

// Unlike match, this returns every applicable counter rule in file order, each using up one of its
// times. A rule without batch= applies to any batch; otherwise batch is matched by faultMatches as
// a substring or glob.
std::vector<CounterFault> FaultSet::counterFaults(std::string_view batch) {
    std::vector<CounterFault> faults;
    if (path_.empty()) return faults;
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    for (auto& rule : rules_) {
        if (!rule.counter || rule.times == 0) continue;
        if (!rule.counter->batch.empty() && !faultMatches(rule.counter->batch, batch)) continue;
        if (rule.times > 0) --rule.times;
        faults.push_back(*rule.counter);
    }
    return faults;
}

}  // namespace tds
