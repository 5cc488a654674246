// The training LIMS's particle counter: its counts, its reading of run files, and lims-sim
// answering run files with result files (faults included) as a real process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "counter/counter.h"
#include "support/sim_process.h"

namespace fs = std::filesystem;
using testsupport::SimOptions;
using testsupport::SimProcess;

namespace {

// The ISO 4406 scale number of a count per mL, from the standard's table.
int scale(double perMl) {
    // Entry n is the upper bound of scale number n, so the scale number is the count of bounds the
    // value exceeds. For example, 4480 exceeds 2500 (index 18) but not 5000 (index 19), so the
    // loop stops at 19.
    static const double upTo[] = {0.01,   0.02,   0.04,   0.08,    0.16,   0.32,  0.64,  1.3,
                                  2.5,    5,      10,     20,      40,     80,    160,   320,
                                  640,    1300,   2500,   5000,    10000,  20000, 40000, 80000,
                                  160000, 320000, 640000, 1300000, 2500000};
    // The n < 29 guard keeps the index inside the 29 bounds. A value above the last bound gives
    // 29, and zero or a negative value gives 0.
    int n = 0;
    while (n < 29 && perMl > upTo[n]) ++n;
    return n;
}

// For each listed id and for repeats 1 to 3, the counts must never rise from a smaller particle
// size to a larger one, and the third channel must be above zero.
TEST(CounterCounts, CumulativeMonotoneAndTheControlInsideItsCode) {
    // The ids mix the control, an eight-digit work order, a single digit, letters, fourteen digits
    // and a mixed text, so the rule is tried on whatever the counter makes of each.
    for (const std::string id : {"PRCCTRL", "00410021", "0", "ABC", "12345678901234", "x9"}) {
        for (int r = 1; r <= 3; ++r) {
            const counter::Counts c = counter::repeatCounts(id, r);
            // The channels are cumulative, so channel k counts a subset of channel k - 1 and may
            // equal it but never exceed it.
            for (int k = 1; k < counter::kChannels; ++k)
                EXPECT_LE(c[k], c[k - 1]) << id << " repeat " << r << " channel " << k;
            EXPECT_GT(c[2], 0) << id;
        }
    }
    for (int r = 1; r <= 3; ++r) {
        // The control keeps the same codes for every repeat even though its counts vary slightly.
        // Repeat 1 gives 980, 245 and 29.4, which fall in scales 17, 15 and 12, the same as repeat
        // 2's 1000, 250 and 30.
        const counter::Counts c = counter::repeatCounts("PRCCTRL", r);
        EXPECT_EQ(scale(c[0]), 17);
        EXPECT_EQ(scale(c[1]), 15);
        EXPECT_EQ(scale(c[2]), 12);
    }
    // The rule of sim/README.md worked by hand: 410021 % 7 = 3, (410021 / 7) % 10 = 4,
    // (410021 / 70) % 10 = 7: >=2 = 400 * 8 * 1.4 = 4480, >=5 = 4480 * 0.32, >=15 = that * 0.12.
    const counter::Counts c = counter::vialCounts("00410021");
    // EXPECT_DOUBLE_EQ allows a few units of rounding, which is needed because 4480 × 0.32 is not
    // exact in binary.
    EXPECT_DOUBLE_EQ(c[0], 4480);
    EXPECT_DOUBLE_EQ(c[1], 1433.6);
    // The three scale numbers are packed as 19, 18 and 15 into one integer, so a failure shows the
    // whole code at once. 172.032 lies above 160 and at most 320, which gives 15.
    EXPECT_EQ(scale(c[0]) * 10000 + scale(c[1]) * 100 + scale(c[2]), 191815);
}

// The example in sim/README.md is what the counter writes for its two vials.
TEST(CounterCounts, TheReadmeExampleIsTheCountersOutput) {
    // SOURCE_DIR is a build definition, so the README is read from the source tree rather than
    // from the build folder.
    std::ifstream in(fs::path(SOURCE_DIR) / "sim" / "README.md");
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string readme = buf.str();
    // The example is the first fenced block that begins with the header. Adding 4 skips the
    // opening fence and its newline, and searching from start + 3 keeps the opening fence from
    // matching as the end.
    const auto start = readme.find("```\nSample ID,Position,");
    ASSERT_NE(start, std::string::npos);
    const auto end = readme.find("```", start + 3);
    std::string example = readme.substr(start + 4, end - start - 4);
    std::string crlf;
    // The README's lines end in LF, but the counter writes CR LF, so every LF is widened before
    // the comparison.
    for (char c : example) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The counter's output for control position 3 and vial position 4 must equal the README block
    // byte for byte.
    EXPECT_EQ(counter::resultFile({{3, "PRCCTRL"}, {4, "00410021"}}, {}), crlf);
}

TEST(CounterRunFile, TakesSampleLinesAndNamesEveryOtherLine) {
    // The literal is split after \x01 and \xFC because a hex escape takes every following hex
    // digit. Without the split, "\x01C" would become a single escape.
    const std::string text =
        "3,PRCCTRL,1,1,15\r\n"
        "4,00410021,2,1,15\r\n"
        "\r\n"
        "garbage\r\n"
        "0,00410022,1,1,15\r\n"
        "105,00410022,1,1,15\r\n"
        "6,,1,1,15\r\n"
        "7,00410023,1,x,15\r\n"
        "4,00410024,1,1,15\r\n"
        "8,AB\x01"
        "C,1,1,15\r\n"
        "9,M\xFC"
        "ller\x80,1,1,15\r\n"
        "10,BAD\x81,1,1,15\r\n"
        "11,00410025,1,1,15,extra\n"
        "12,00410026,2,3,5";
    std::vector<std::string> problems;
    // Problems are appended in line order through the pointer while the accepted lines come back
    // as vials.
    const auto vials = counter::readRunFile(text, &problems);
    ASSERT_EQ(vials.size(), 4u);
    EXPECT_EQ(vials[0].sampleId, "PRCCTRL");
    EXPECT_EQ(vials[1].position, 4);
    EXPECT_EQ(vials[2].sampleId, "M\xC3\xBCller\xE2\x82\xAC");  // windows-1252 read as such
    EXPECT_EQ(vials[3].position, 12);
    const char* expected[] = {"line 4: expected 5 fields",
                              "line 5: position '0' is not a tray position",
                              "line 6: position '105'",
                              "line 7: no sample id",
                              "line 8: the viscosity codes and the volume",
                              "line 9: position 4 appears twice",
                              "line 10: a control character (0x01)",
                              "line 12: byte 0x81 is no character of windows-1252",
                              "line 13: expected 5 fields"};
    // The count must match exactly. rfind with position 0 only tests for a prefix, so each message
    // may carry more detail after the expected start.
    ASSERT_EQ(problems.size(), std::size(expected));
    for (std::size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(problems[i].rfind(expected[i], 0), 0u) << problems[i];
}

// ---------------------------------------------------------------------------------------------

std::string readAll(const fs::path& path) {
    // Binary mode keeps CR LF intact for the line check. A file that is not there yet reads as
    // empty text, which the polling loops below rely on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Written as the station writes it: a hidden temporary name, then renamed.
void dropRunFile(const fs::path& folder, const std::string& name, const std::string& text) {
    // The temporary name starts with a dot and is renamed into place, so the watcher never sees a
    // half-written run file. Renaming onto an existing name is also how a run file is saved again.
    const fs::path tmp = folder / (".pcbench-run-test-" + name + ".tmp");
    std::ofstream(tmp, std::ios::binary) << text;
    fs::rename(tmp, folder / name);
}

// The result file once it is there, within a deadline.
std::string awaitResult(const fs::path& path) {
    // The loop polls every 20 ms for up to 10 s. On a timeout the expectation fails, but the
    // function still returns whatever readAll gives, usually empty text.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(path)) << path << " did not appear within 10 s";
    return readAll(path);
}

// getline splits on LF only, so every line must still end in CR, and an empty line fails the check
// too. The CR is stripped before the line is kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "not a CR LF line: " << line;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

constexpr const char* kTray =
    "3,PRCCTRL,1,1,15\r\n4,00410021,2,1,15\r\nnot a sample line\r\n5,00410022,2,2,10\r\n"
    "7,00410023,1,1,15\r\n";
constexpr const char* kHeader =
    "Sample ID,Position,Repeat,Volume (mL),>=2um,>=5um,>=15um,>=25um,>=50um,>=100um,>=200um";

TEST(CounterProcess, AnswersANewRunFileWithTheDocumentedCounts) {
    // Each test gets its own run folder under the build tree, emptied first so that files from an
    // earlier run cannot be counted.
    const fs::path runs = fs::path(TEST_BINARY_DIR) / "counter-runs" /
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(runs);
    fs::create_directories(runs);
    dropRunFile(runs, "OLD_001.run", kTray);  // there before the start: not counted again
    SimOptions options;
    options.counter = true;
    options.counterDelayMs = 300;
    options.runFolder = runs.string();
    SimProcess sim(options);

    // A link where the result file goes is replaced, never written through; a run file that
    // is a link is not counted.
    const fs::path result1 = sim.resultsFolder() / "PC002_20261214_001.csv";
    std::ofstream(sim.folder() / "victim.txt") << "keep";
    fs::create_symlink(sim.folder() / "victim.txt", result1);
    fs::create_symlink(runs / "OLD_001.run", runs / "LINK_001.run");

    const auto started = std::chrono::steady_clock::now();
    dropRunFile(runs, "PC002_20261214_001.run", kTray);
    const auto deadline1 = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop waits until the planted link has been replaced. symlink_status at 175 does not
    // follow links, so it shows whether a real file now stands there.
    while (fs::is_symlink(result1) && std::chrono::steady_clock::now() < deadline1)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(result1)));
    // The link's target keeps its text, so the result was not written through the link.
    EXPECT_EQ(readAll(sim.folder() / "victim.txt"), "keep");
    const auto result = lines(awaitResult(result1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    ASSERT_EQ(result.size(), 1u + 4 * 3);
    EXPECT_EQ(result[0], kHeader);
    // Repeat 1 is 0.98 of repeat 2 in every channel after rounding. For example, 30 × 0.98 = 29.4,
    // and 0.05 × 0.98 = 0.049 still prints as 0.05.
    EXPECT_EQ(result[1], "PRCCTRL,3,1,10,980,245,29.4,9.8,1.47,0.29,0.05");
    EXPECT_EQ(result[2], "PRCCTRL,3,2,10,1000,250,30,10,1.5,0.3,0.05");
    // Rows 4 to 6 belong to the second vial. Its repeat 2 equals vialCounts exactly, as worked out
    // in the first test.
    EXPECT_EQ(result[5], "00410021,4,2,10,4480,1433.6,172.03,60.21,12.04,1.81,0.18");
    EXPECT_EQ(result[7].rfind("00410022,5,1,10,", 0), 0u);
    EXPECT_EQ(result[12].rfind("00410023,7,3,10,", 0), 0u);
    // sim.stderr holds the process's diagnostics. Each problem is prefixed with the run file's
    // name and the line number from readRunFile.
    const std::string err = readAll(sim.folder() / "sim.stderr");
    EXPECT_NE(err.find("PC002_20261214_001.run: line 3: expected 5 fields"), std::string::npos)
        << err;
    EXPECT_NE(err.find("LINK_001.run: a symbolic link, not counted"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(sim.resultsFolder() / "LINK_001.csv"));

    // A run file saved again under its name is counted again; the old result is replaced.
    dropRunFile(runs, "PC002_20261214_001.run", "9,00410021,1,1,15\r\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> again;
    // Until the replacement is written, the old 13-line result is still read, so the loop waits
    // for exactly four lines.
    while ((again = lines(readAll(sim.resultsFolder() / "PC002_20261214_001.csv"))).size() != 4 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(again.size(), 4u);
    // The counts equal row 5 above at a different position, so they depend on the sample id and
    // not on the tray position.
    EXPECT_EQ(again[2], "00410021,9,2,10,4480,1433.6,172.03,60.21,12.04,1.81,0.18");

    EXPECT_FALSE(fs::exists(sim.resultsFolder() / "OLD_001.csv"));
    // No dot-prefixed file may remain in the results folder after the writes.
    for (const auto& e : fs::directory_iterator(sim.resultsFolder()))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary file left: " << e.path();
}

// Each fault line applies only to run files whose base name equals its batch, and further narrows
// by sample and repeat where it gives them.
TEST(CounterProcess, FaultFileSpoilsResultFilesOnPurpose) {
    SimOptions options;
    options.counter = true;
    options.faults =
        "counter=spike sample=00410022 repeat=3 batch=SPIKE\n"
        "counter=skip sample=00410021 batch=SKIP\n"
        "counter=garble sample=prcctrl repeat=1 batch=GARBLE\n"
        "counter=commas batch=COMMAS\n"
        "counter=commas separator=; batch=SEMI\n"
        "counter=spike sample=00410023 batch=ONCE times=1\n";
    SimProcess sim(options);
    // All six batches get the same tray, so the results differ only by their faults.
    for (const char* batch : {"SPIKE", "SKIP", "GARBLE", "COMMAS", "SEMI", "ONCE"})
        dropRunFile(sim.runFolder(), std::string(batch) + ".run", kTray);

    auto result = [&](const std::string& batch) {
        return lines(awaitResult(sim.resultsFolder() / (batch + ".csv")));
    };
    const auto spike = result("SPIKE");
    ASSERT_EQ(spike.size(), 13u);
    // Row 8 is the vial's repeat 2, the plain base counts. Repeat 3 starts from the same 8960:
    // 8960 × 1.02 = 9139.2, and times five gives 45696.
    EXPECT_EQ(spike[8], "00410022,5,2,10,8960,2867.2,344.06,120.42,24.08,3.61,0.36");
    // Repeat 3 is 1.02 times the vial's counts, then five times that.
    EXPECT_EQ(spike[9], "00410022,5,3,10,45696,14622.7,1754.75,614.15,122.85,18.4,1.85");

    const auto skip = result("SKIP");
    // Skipping the vial drops its three repeats: 13 - 3 = 10 lines.
    ASSERT_EQ(skip.size(), 10u);
    for (const auto& line : skip) EXPECT_EQ(line.find("00410021"), std::string::npos);

    const auto garble = result("GARBLE");
    ASSERT_EQ(garble.size(), 13u);
    // Only repeat 1 of the control is cut, in the middle of the 29.4 field. The fault's lower-case
    // sample still selected PRCCTRL, and repeat 2 is untouched.
    EXPECT_EQ(garble[1], "PRCCTRL,3,1,10,980,245,2");
    EXPECT_EQ(garble[2], "PRCCTRL,3,2,10,1000,250,30,10,1.5,0.3,0.05");

    const auto commas = result("COMMAS");
    EXPECT_EQ(commas[0], kHeader);
    // A decimal comma with the separator left as a comma splits each fraction into two fields,
    // while the header stays as it was.
    EXPECT_EQ(commas[1], "PRCCTRL,3,1,10,980,245,29,4,9,8,1,47,0,29,0,05");
    const auto semi = result("SEMI");
    // With separator=; the header and the fields use semicolons, and decimals keep the comma.
    EXPECT_EQ(semi[0].substr(0, 30), "Sample ID;Position;Repeat;Volu");
    EXPECT_EQ(semi[1], "PRCCTRL;3;1;10;980;245;29,4;9,8;1,47;0,29;0,05");

    // times=1: the next run file of that batch name is counted plainly.
    const auto once = result("ONCE");
    // 89600 is five times the plain 17920, and repeat 2 has no 1.02 step, unlike repeat 3 in
    // SPIKE.
    EXPECT_EQ(once[11].rfind("00410023,7,2,10,89600,", 0), 0u);
    // The old result is removed so that awaitResult waits for the new file instead of returning
    // the spiked one.
    fs::remove(sim.resultsFolder() / "ONCE.csv");
    // The added blank line is skipped by the parser, so the vials are the same and only the spent
    // fault can change the counts.
    dropRunFile(sim.runFolder(), "ONCE.run", std::string(kTray) + "\r\n");
    const auto plain = result("ONCE");
    EXPECT_EQ(plain[11].rfind("00410023,7,2,10,17920,", 0), 0u);
}

}  // namespace
