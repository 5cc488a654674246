// "Save to File" against run folders that refuse the file: missing, read-only, full, and an
// existing run file that cannot be replaced. Each gives a clear message, leaves the batch
// open in the LIMS, keeps any old file as it was and leaves no partial file behind.
//
// The tests run as root, for whom file modes do not stop a write; what really fails for root
// is used instead: /proc (no files can be created there), a read-only bind mount, a full
// 64 KiB tmpfs, and a directory standing where the run file should go. The mount cases are
// skipped when mounting is not permitted.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "batches/ui/form_batch_pc.h"
#include "support/sim_station.h"

namespace {

using pcb::ui::Form_Batch_PC;
using pcb::ui::Form_Test;
using namespace testsupport;
namespace fs = std::filesystem;

const std::string kOld = "3,OLD,1,1,15\r\n";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names in a folder, sorted.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Today's open batch of the demo day (the simulator names it by the UTC date).
std::string demoBatchName() {
    return "PC002_" +
           QDateTime::currentDateTimeUtc()
               .date()
               .toString(QStringLiteral("yyyyMMdd"))
               .toStdString() +
           "_001";
}

fs::path freshDir(const std::string& name) {
    const fs::path d = fs::path(TEST_BINARY_DIR) / "run-folders" / name;
    std::error_code ec;
    ::umount2(d.c_str(), MNT_DETACH);  // left over from an interrupted run
    fs::remove_all(d, ec);
    fs::create_directories(d);
    return d;
}

struct Mounted {
    fs::path dir;
    ~Mounted() {
        if (!dir.empty()) ::umount2(dir.c_str(), MNT_DETACH);
    }
};

struct Case {
    const char* name;
    // Prepares the run folder; returns a reason to skip, or nothing.
    std::function<std::optional<std::string>(const fs::path& dir, Mounted& m)> prepare;
    bool folderMissing = false;  // the designed message instead of the write alert
    bool hasOldFile = false;
};

TEST(RunFileFaults, RefusedWritesKeepTheBatchOpenTheOldFileIntactAndNoPartialFile) {
    const std::string file = demoBatchName() + ".run";
    const std::vector<Case> cases = {
        {"folder missing",
         [](const fs::path& dir, Mounted&) -> std::optional<std::string> {
             fs::remove_all(dir);
             return std::nullopt;
         },
         true, false},
        {"folder where no file can be created (/proc)",
         [](const fs::path&, Mounted&) -> std::optional<std::string> { return std::nullopt; },
         false, false},
        {"read-only folder (read-only bind mount) with an old run file",
         [file](const fs::path& dir, Mounted& m) -> std::optional<std::string> {
             writeAll(dir / file, kOld);
             if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return std::string("bind mount not permitted here");
             m.dir = dir;
             if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                         nullptr) != 0)
                 return std::string("read-only remount not permitted here");
             return std::nullopt;
         },
         false, true},
        {"disk full (64 KiB tmpfs) with an old run file",
         [file](const fs::path& dir, Mounted& m) -> std::optional<std::string> {
             if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return std::string("mounting a tmpfs is not permitted here");
             m.dir = dir;
             writeAll(dir / file, kOld);
             std::ofstream fill(dir / "filler", std::ios::binary);
             const std::string block(1024, 'x');
             for (int i = 0; i < 256 && fill; ++i) fill.write(block.data(), block.size());
             fill.flush();
             return std::nullopt;
         },
         false, true},
        {"existing run file that cannot be replaced (a folder stands in its place)",
         [file](const fs::path& dir, Mounted&) -> std::optional<std::string> {
             fs::create_directories(dir / file);
             writeAll(dir / file / "keep", kOld);
             return std::nullopt;
         },
         false, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool proc = std::string(c.name).find("/proc") != std::string::npos;
        const fs::path dir = proc ? fs::path("/proc") : freshDir(std::to_string(&c - &cases[0]));
        SimOptions options;
        options.runFolder = dir.string();
        StationOnSim session(options);
        auto& [sim, modals, alerts, st] = session;
        Mounted mounted;
        if (auto skip = c.prepare(dir, mounted)) {
            std::cout << "case skipped: " << c.name << ": " << *skip << "\n";
            continue;
        }
        const auto before = proc ? std::vector<std::string>{} : listing(dir);
        modals.deadlineMs = 20000;
        {
            startAndLogin(st, modals);
            ASSERT_EQ(st.app.ActiveBatchName.toText().toStdString() + ".run", file);
            modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
                auto& batch = static_cast<Form_Batch_PC&>(d);
                modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
                click(batch.cmd_saveNow);
                // Nothing was written: the window stays open for the technician.
                EXPECT_TRUE(batch.isVisible());
                click(batch.cmd_Exit);
            });
            click(st.get<Form_Test>().img_Batch);
            EXPECT_TRUE(modals.allConsumed());
            for (const auto& f : modals.failures()) ADD_FAILURE() << f;
            EXPECT_EQ(st.app.ActiveBatchName.toText().toStdString() + ".run", file);
            st.shutdown();
        }
        ASSERT_EQ(alerts.size(), 1u);
        if (c.folderMissing) {
            EXPECT_EQ(alerts[0], QStringLiteral("folder does not exist!"));
            EXPECT_FALSE(fs::exists(dir));
        } else {
            EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("The run file could not be written")))
                << alerts[0].toStdString();
            EXPECT_TRUE(alerts[0].contains(QStringLiteral("The batch stays open.")));
            if (!proc) {
                EXPECT_EQ(listing(dir), before);  // no partial or temporary file
            }
        }
        if (c.hasOldFile) {
            EXPECT_EQ(readAll(dir / file), kOld);
        }
        EXPECT_EQ(cell(sim,
                       "select coalesce(date_completed, 'open') from batches "
                       "where batch_id = 2"),
                  "open");
        EXPECT_EQ(sent(sim, "Set_Batch_Closed"), 0);
    }
}

}  // namespace

namespace {

// What a hostile run folder or unusable batch data does to "Save to File": a link at the run
// file's name is replaced (its target outside the folder untouched) and the batch closes; a
// line that is not a sample line refuses the save with one alert, nothing written and the
// batch open. (Unusable batch names, a blank one included: BadInput.)
TEST(RunFileFaults, ALinkAtTheNameIsReplacedAndALineThatIsNoSampleLineRefusesTheSave) {
    struct HostileCase {
        const char* name;
        const char* update;  // run on the LIMS store before the station starts
        bool link;           // a link at the run file's name to a file outside the folder
        const char* alert;   // the start of the one alert; nullptr: written and closed
    };
    const HostileCase cases[] = {
        {"link at the run file's name", nullptr, true, nullptr},
        {"work-order number cut by the LIMS",
         "update batch_positions set extra_1 = '4,' || replace(hex(zeroblob(5120)), '0', '7') "
         "where batch_id = 2 and position = 4",
         false,
         "The sample line of position 4 cannot go into the run file: it has 2 fields instead of "
         "5."},
    };
    const fs::path outside = freshDir("outside");
    const fs::path victim = outside / "victim";
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(victim, "keep me\n");
        const fs::path dir = freshDir(std::string("hostile-") + std::to_string(&c - cases));
        SimOptions options;
        options.runFolder = dir.string() + "/";
        StationOnSim session(options);
        auto& [sim, modals, alerts, st] = session;
        if (c.update) sim.query(c.update);
        const std::string file = demoBatchName() + ".run";
        if (c.link) fs::create_symlink(victim, dir / file);

        modals.deadlineMs = 20000;
        {
            startAndLogin(st, modals);
            modals.expect(QStringLiteral("Form_Batch_PC"), [&](QDialog& d) {
                auto& batch = static_cast<Form_Batch_PC&>(d);
                if (c.alert) modals.expect(QStringLiteral("Form_Alert"), recordAlert(alerts));
                click(batch.cmd_saveNow);
                if (batch.isVisible()) click(batch.cmd_Exit);
            });
            click(st.get<Form_Test>().img_Batch);
            EXPECT_TRUE(modals.allConsumed());
            for (const auto& f : modals.failures()) ADD_FAILURE() << f;
            st.shutdown();
        }
        EXPECT_EQ(readAll(victim), "keep me\n");
        const std::string state =
            cell(sim, "select coalesce(date_completed, 'open') from batches where batch_id = 2");
        if (!c.alert) {
            EXPECT_TRUE(alerts.empty());
            EXPECT_FALSE(fs::is_symlink(dir / file));
            EXPECT_EQ(readAll(dir / file).substr(0, 18), "3,PRCCTRL,1,1,15\r\n");
            EXPECT_EQ(listing(dir), std::vector<std::string>{file});
            EXPECT_NE(state, "open");
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Nothing was written; the batch stays "
                                                        "open.\r\n\r\n") +
                                         QString::fromUtf8(c.alert)))
            << alerts[0].toStdString();
        EXPECT_TRUE(listing(dir).empty());  // no hidden ".run", no temporary file
        EXPECT_EQ(state, "open");
        EXPECT_EQ(sent(sim, "Set_Batch_Closed"), 0);
    }
}

}  // namespace
