/*
 * Simulates a counter that reports per-size counts, working between two folders. A Counter thread
 * polls the run folder for .run files and waits until each has stood unchanged for the configured
 * delay. It then reads the file with readRunFile and builds the result text with resultFile, from
 * counts that vialCounts and repeatCounts derive from each sample id. The result is written as
 * <batch>.csv in the results folder through a temporary file and a rename. start snapshots the
 * files already present so they are not counted; stop, which the destructor also runs, ends the
 * thread.
 */
#include "counter/counter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace counter {

namespace {

constexpr int kLastPosition = 104;
constexpr std::size_t kMaxRunFileBytes = 1 << 20;  // 104 short lines fit many times over
constexpr int kPollMs = 200;

// The control standard's counts lie inside its certified code 17/15/12 in every repeat.
constexpr Counts kControlCounts = {1000, 250, 30, 10, 1.5, 0.3, 0.05};
// Each channel as a share of the one below it (>=15 of >=5, >=25 of >=15, ...).
constexpr double kShares[] = {0.12, 0.35, 0.2, 0.15, 0.1};

// windows-1252 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// At most three bytes are written, which covers every value passed here: bytes below 0x100 and
// table entries below U+10000.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Every separator starts a new piece, so "a,,b" gives three pieces with an empty middle one, and
// an empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

// A count with at most 2 decimals and no trailing zeros: 1150.2, 0.05, 0.
std::string number(double v, char decimalMark) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    for (char& c : s)
        if (c == '.') c = decimalMark;
    return s;
}

std::string errorText() {
    return std::strerror(errno);
}

}  // namespace

// For "AB123", the digits give n = 123. Then 123 % 7 = 4 gives 400 × 16, and (123 / 7) % 10 = 7
// gives × 1.7, so the first channel is 10880. Next, (123 / 70) % 10 = 1 makes the second channel
// 0.26 of that, 2828.8, and each later channel is its kShares part of the one before.
Counts vialCounts(std::string_view sampleId) {
    if (sampleId == kControlStandard) return kControlCounts;
    // n: the number the id's digits form (its last nine), or the sum of its bytes when it
    // holds no digit.
    std::uint64_t n = 0, bytes = 0;
    std::string digits;
    for (char c : sampleId) {
        bytes += static_cast<unsigned char>(c);
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    // Keeping only the last nine digits keeps n below 10^9, so stoull cannot overflow on a long
    // id.
    if (digits.size() > 9) digits.erase(0, digits.size() - 9);
    n = digits.empty() ? bytes : std::stoull(digits);
    Counts c{};
    c[0] =
        400.0 * static_cast<double>(1u << (n % 7)) * (1 + static_cast<double>((n / 7) % 10) / 10);
    c[1] = c[0] * (0.25 + static_cast<double>((n / 70) % 10) / 100);
    for (int k = 2; k < kChannels; ++k) c[k] = c[k - 1] * kShares[k - 2];
    return c;
}

Counts repeatCounts(std::string_view sampleId, int repeat) {
    Counts c = vialCounts(sampleId);
    // Repeat 2 gives the vial's counts unchanged; repeat 1 is 2 % lower and repeat 3 is 2 %
    // higher, each rounded to hundredths.
    const double factor = 1 + 0.02 * (repeat - 2);
    for (double& v : c) v = std::round(v * factor * 100) / 100;
    return c;
}

// Lines are numbered over every line, empty ones included, and each rejected line is reported with
// its number. Only the first line for a given position is kept.
std::vector<RunLine> readRunFile(std::string_view bytes, std::vector<std::string>* problems) {
    std::vector<RunLine> vials;
    std::vector<bool> taken(kLastPosition + 1, false);
    std::size_t lineNo = 0;
    auto skip = [&](const std::string& why) {
        if (problems)
            problems->push_back("line " + std::to_string(lineNo) + ": " + why + "; line skipped");
    };
    for (std::string_view line : split(bytes, '\n')) {
        ++lineNo;
        // A trailing carriage return is dropped, so CRLF and LF files read alike.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        std::string text;
        std::string bad;
        for (char ch : line) {
            const auto b = static_cast<unsigned char>(ch);
            if (b < 0x20 || b == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", b);
                bad = std::string("a control character (") + hex + ")";
                break;
            }
            char32_t c = b;
            // Bytes from 0xA0 up have the same code point in windows-1252 and pass unchanged; only
            // 0x80..0x9F need the table.
            if (b >= 0x80 && b < 0xA0) {
                c = kCp1252High[b - 0x80];
                if (c == 0) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "0x%02X", b);
                    bad = std::string("byte ") + hex + " is no character of windows-1252";
                    break;
                }
            }
            appendUtf8(text, c);
        }
        if (!bad.empty()) {
            skip(bad);
            continue;
        }
        const auto fields = split(text, ',');
        if (fields.size() != 5) {
            skip("expected 5 fields (position, sample id, two viscosity codes, volume), found " +
                 std::to_string(fields.size()));
            continue;
        }
        // The length limit is checked before stoi, so a long run of digits cannot overflow it.
        if (!allDigits(fields[0]) || fields[0].size() > 3 ||
            std::stoi(std::string(fields[0])) < 1 ||
            std::stoi(std::string(fields[0])) > kLastPosition) {
            skip("position '" + std::string(fields[0]) + "' is not a tray position 1.." +
                 std::to_string(kLastPosition));
            continue;
        }
        const int position = std::stoi(std::string(fields[0]));
        const std::string_view id = fields[1];
        if (id.find_first_not_of(' ') == std::string_view::npos) {
            skip("no sample id");
            continue;
        }
        if (id.find('"') != std::string_view::npos) {
            skip("the sample id holds a quote");
            continue;
        }
        if (!allDigits(fields[2]) || !allDigits(fields[3]) || !allDigits(fields[4])) {
            skip("the viscosity codes and the volume must be whole numbers");
            continue;
        }
        if (taken[static_cast<std::size_t>(position)]) {
            skip("position " + std::to_string(position) + " appears twice");
            continue;
        }
        taken[static_cast<std::size_t>(position)] = true;
        vials.push_back({position, std::string(id)});
    }
    return vials;
}

std::string resultFile(const std::vector<RunLine>& vials,
                       const std::vector<tds::CounterFault>& faults) {
    using Kind = tds::CounterFault::Kind;
    // A Commas fault sets the field separator to its own character and the decimal mark to a
    // comma. When there are several, the last one wins.
    char sep = ',', mark = '.';
    for (const auto& f : faults) {
        if (f.kind != Kind::Commas) continue;
        sep = f.separator;
        mark = ',';
    }
    // A Skip fault holds for the whole vial whatever repeat is asked about; every other kind must
    // also match the repeat.
    auto has = [&](Kind kind, const RunLine& v, int repeat) -> const tds::CounterFault* {
        for (const auto& f : faults)
            if (f.kind == kind && f.appliesTo(v.sampleId) &&
                (kind == Kind::Skip || f.repeat == repeat))
                return &f;
        return nullptr;
    };
    const char* header[] = {"Sample ID", "Position", "Repeat", "Volume (mL)", ">=2um",  ">=5um",
                            ">=15um",    ">=25um",   ">=50um", ">=100um",     ">=200um"};
    std::string out;
    for (const char* h : header) {
        if (!out.empty()) out.push_back(sep);
        out += h;
    }
    out += "\r\n";
    for (const RunLine& v : vials) {
        if (has(Kind::Skip, v, 0)) continue;
        for (int r = 1; r <= kRepeats; ++r) {
            Counts c = repeatCounts(v.sampleId, r);
            // A spike scales every channel of that repeat, then rounds again to hundredths.
            if (const auto* spike = has(Kind::Spike, v, r))
                for (double& x : c) x = std::round(x * spike->factor * 100) / 100;
            std::vector<std::string> fields = {v.sampleId, std::to_string(v.position),
                                               std::to_string(r), number(kVolumeMl, mark)};
            for (double x : c) fields.push_back(number(x, mark));
            if (has(Kind::Garble, v, r)) {
                // Cut inside the >=15um count, as a line broken off in transfer.
                fields.resize(7);
                fields[6] = fields[6].substr(0, 1);
            }
            std::string line;
            for (const auto& f : fields) {
                if (!line.empty()) line.push_back(sep);
                line += f;
            }
            out += line + "\r\n";
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

Counter::Counter(CounterOptions options)
    : options_(std::move(options)), faults_(options_.faultFile) {}

Counter::~Counter() {
    stop();
}

void Counter::start() {
    // Files already present go only into seen_, never into due_, so they are counted only if they
    // later change.
    seen_ = scan();
    thread_ = std::thread([this] { loop(); });
}

// Can run more than once or without start. The flag is set under the mutex so the loop cannot miss
// it between its check and its wait, and join runs only for a started thread.
void Counter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::map<std::string, Counter::Stamp> Counter::scan() const {
    std::map<std::string, Stamp> found;
    DIR* dir = ::opendir(options_.runFolder.c_str());
    if (!dir) return found;
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Hidden names are the station's temporary files (and ours): never a run file.
        if (name.empty() || name[0] == '.' || name.size() <= 4 ||
            name.compare(name.size() - 4, 4, ".run") != 0)
            continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW stamps a link by the link itself; count later refuses to open it.
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // The stamp is the inode, the modification time in nanoseconds and the size, so a file
        // that is replaced by a rename or rewritten in place shows as changed.
        found[name] = {
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_size)};
    }
    ::closedir(dir);
    return found;
}

void Counter::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Scanning and counting run without the mutex. After start, seen_ and due_ are touched
        // only by this thread.
        lock.unlock();
        const auto now = Clock::now();
        for (const auto& [name, stamp] : scan()) {
            auto it = seen_.find(name);
            if (it != seen_.end() && it->second == stamp) continue;
            // New, or replaced or still growing: counted once it has stood still for the delay.
            seen_[name] = stamp;
            // Each change pushes the due time back. A file that changes at every 200 ms poll stays
            // pending until a poll finds it unchanged and the delay has passed.
            due_[name] = now + std::chrono::milliseconds(options_.delayMs);
        }
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->second > now) {
                ++it;
                continue;
            }
            count(it->first);
            it = due_.erase(it);
        }
        lock.lock();
        // Sleeps one poll period, or wakes at once when stop sets the flag and notifies.
        wake_.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return stopping_; });
    }
}

void Counter::count(const std::string& runName) {
    // scan lists only names ending in .run, so dropping four characters leaves the batch name.
    const std::string batch = runName.substr(0, runName.size() - 4);
    const std::string runPath = options_.runFolder + "/" + runName;
    auto say = [&](const std::string& text) {
        std::fprintf(stderr, "lims-sim: counter: %s: %s\n", runName.c_str(), text.c_str());
    };
    // O_NOFOLLOW makes a symbolic link fail with ELOOP. O_NONBLOCK keeps the open from waiting on
    // a FIFO, which the regular-file check then refuses.
    const int in = ::open(runPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        say(errno == ELOOP ? "a symbolic link, not counted" : "cannot be read: " + errorText());
        return;
    }
    struct stat st {};
    std::string bytes;
    bool readable = false;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        say("not a regular file, not counted");
    } else if (static_cast<std::size_t>(st.st_size) > kMaxRunFileBytes) {
        say("larger than " + std::to_string(kMaxRunFileBytes) + " bytes, not counted");
    } else {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(in, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        // A file that shrank, or hit a read error partway, gives fewer bytes than fstat reported
        // and is not counted.
        readable = got == static_cast<std::size_t>(st.st_size);
        if (!readable) say("cannot be read whole, not counted");
    }
    ::close(in);
    if (!readable) return;

    std::vector<std::string> problems;
    const std::vector<RunLine> vials = readRunFile(bytes, &problems);
    for (const auto& p : problems) say(p);
    const std::string text = resultFile(vials, faults_.counterFaults(batch));

    // Written whole: a temporary name in the results folder, created afresh (never through
    // a link), synced, then renamed over <batch>.csv.
    const int dir = ::open(options_.resultsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        say("the results folder " + options_.resultsFolder + " cannot be opened: " + errorText());
        return;
    }
    std::random_device entropy;
    std::string temp;
    int out = -1;
    // Each try opens a random hidden name with O_EXCL. On EEXIST another suffix is tried, up to
    // 100 times; any other error stops the tries at once.
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", entropy());
        temp = "." + batch + ".csv." + suffix + ".tmp";
        out =
            ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0 && errno != EEXIST) break;
    }
    bool ok = out >= 0;
    std::string why = ok ? "" : errorText();
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(out, text.data() + done, text.size() - done);
        // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
        else
            why = errorText();
    }
    if (ok && ::fsync(out) != 0) {
        ok = false;
        why = errorText();
    }
    // close runs even after a failed write, but its error replaces why only when nothing failed
    // before, so the first cause is the one reported.
    if (out >= 0 && ::close(out) != 0 && ok) {
        ok = false;
        why = errorText();
    }
    const std::string target = batch + ".csv";
    // Renaming within the folder replaces any older <batch>.csv in one step, so a reader sees
    // either the old file or the whole new one.
    if (ok && ::renameat(dir, temp.c_str(), dir, target.c_str()) != 0) {
        ok = false;
        why = errorText();
    }
    if (!ok) {
        // The temporary file is removed after any failure that follows its creation.
        if (out >= 0) ::unlinkat(dir, temp.c_str(), 0);
        say("cannot write " + target + " in " + options_.resultsFolder + ": " + why);
    } else {
        ::fsync(dir);
        say("wrote " + target + " (" + std::to_string(vials.size()) + " vials)");
    }
    ::close(dir);
}

}  // namespace counter
