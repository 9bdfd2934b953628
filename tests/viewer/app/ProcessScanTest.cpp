// The single-instance scan over fake process folders: each case writes the
// own process and one other into a temporary /proc stand-in.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ProcessScan.h"

namespace quadrel {
namespace {

namespace fs = std::filesystem;

// The own process in the trees below is pid 4000, and the other processes get pids on both sides
// of it, because the pid decides when two start times are equal.
constexpr pid_t kOwnPid = 4000;
constexpr int kOwnUid = 1000;
constexpr unsigned long kOwnStart = 90000;

// The command goes only into the status and stat texts, so a case can give it a value unrelated to
// the file name in exe.
struct FakeProcess {
    pid_t pid;
    std::string exe;  // link target; empty: no link
    int uid;          // negative: no status file
    unsigned long start;
    std::string command = "brisca";
};

// Owns a temporary folder laid out like /proc, from construction to destruction. Each object gets
// a folder of its own, so no case sees the processes of another.
class FakeProcTree {
public:
    FakeProcTree()
    {
        // The pid keeps apart test programs that run at the same time, the counter the trees made
        // within one of them.
        root_ = fs::path(::testing::TempDir()) /
                ("proc-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Folders whose names are not numbers stand among the processes, as in the real tree, and
        // must not disturb the scan.
        fs::create_directories(root_ / "self");
        fs::create_directories(root_ / "sys");
    }
    ~FakeProcTree() { fs::remove_all(root_); }

    void Add(const FakeProcess& process) const
    {
        const fs::path folder = root_ / std::to_string(process.pid);
        fs::create_directories(folder);
        if (!process.exe.empty()) {
            // The link may dangle: /opt/brisca/brisca need not exist on the machine, since only
            // the text of the link is wanted.
            fs::create_symlink(process.exe, folder / "exe");
        }
        if (process.uid >= 0) {
            std::ofstream(folder / "status")
                << "Name:\t" << process.command << "\nUid:\t" << process.uid << '\t' << process.uid
                << '\t' << process.uid << '\t' << process.uid << '\n';
        }
        // Fields 3..21 as zeros, field 22 the start time, then a few more.
        std::ofstream stat(folder / "stat");
        stat << process.pid << " (" << process.command << ") S";
        // The S above is field 3, so 18 zeros follow and the start time lands in field 22. With
        // the command "a) (b c" the line begins "3009 (a) (b c) S", where counting blanks or
        // stopping at the first closing parenthesis would lead to a wrong field.
        for (int field = 4; field <= 21; ++field) {
            stat << " 0";
        }
        stat << ' ' << process.start << " 0 0\n";
    }

    [[nodiscard]] std::string Root() const { return root_.string(); }

private:
    static inline int counter_ = 0;
    fs::path root_;
};

struct ScanCase {
    const char* name;
    FakeProcess other;
    pid_t expected;
};

TEST(ProcessScanTest, YieldsOnlyToAnEarlierInstanceOfTheSameUser)
{
    // Against the own start of 90000, a start of 89999 gives the other pid and 90001 gives 0. At
    // equal starts the lower pid counts as the earlier one, so 3003 is found and 5000 is not.
    // Linux itself appends " (deleted)" to the link of a running program whose file was removed.
    const ScanCase cases[] = {
        {"older, same name", {3000, "/opt/brisca/brisca", kOwnUid, kOwnStart - 10}, 3000},
        {"older, name in other case", {3001, "/usr/bin/BRISCA", kOwnUid, kOwnStart - 1}, 3001},
        {"older, replaced on disk", {3002, "/usr/bin/brisca (deleted)", kOwnUid, 5}, 3002},
        {"same tick, lower pid", {3003, "/usr/bin/brisca", kOwnUid, kOwnStart}, 3003},
        {"same tick, higher pid", {5000, "/usr/bin/brisca", kOwnUid, kOwnStart}, 0},
        {"younger", {3004, "/usr/bin/brisca", kOwnUid, kOwnStart + 1}, 0},
        {"another user", {3005, "/usr/bin/brisca", kOwnUid + 1, 1}, 0},
        {"another program", {3006, "/usr/bin/briscax", kOwnUid, 1}, 0},
        {"no executable link", {3007, "", kOwnUid, 1}, 0},
        {"no status", {3008, "/usr/bin/brisca", -1, 1}, 0},
        {"command with spaces and parentheses",
         {3009, "/usr/bin/brisca", kOwnUid, 7, "a) (b c"},
         3009},
    };
    for (const ScanCase& each : cases) {
        SCOPED_TRACE(each.name);
        const FakeProcTree tree;
        tree.Add({kOwnPid, "/usr/bin/brisca", kOwnUid, kOwnStart});
        tree.Add(each.other);
        EXPECT_EQ(FindProcessByName("brisca", kOwnPid, tree.Root()), each.expected);
    }
}

TEST(ProcessScanTest, TheOwnProcessNeverCounts)
{
    const FakeProcTree tree;
    // The sole entry fits by user and, apart from case, by name, so only its pid rules it out.
    tree.Add({kOwnPid, "/usr/bin/brisca", kOwnUid, kOwnStart});
    EXPECT_EQ(FindProcessByName("Brisca", kOwnPid, tree.Root()), 0);
}

TEST(ProcessScanTest, UnreadableOwnEntryOrMissingRootFindsNothing)
{
    const FakeProcTree tree;
    // Process 3000 fits by name, but with no entry for 4000 there is no own start time or user to
    // compare it with.
    tree.Add({3000, "/usr/bin/brisca", kOwnUid, 1});
    EXPECT_EQ(FindProcessByName("brisca", kOwnPid, tree.Root()), 0);
    EXPECT_EQ(FindProcessByName("brisca", kOwnPid, tree.Root() + "/missing"), 0);
}

TEST(ProcessScanTest, ScansTheRealTree)
{
    // Other copies of this test program may run at the same time, so the real
    // tree is searched for a name that no process has.
    EXPECT_FALSE(OwnExecutableName().empty());
    EXPECT_EQ(FindProcessByName("no-such-program-at-all", getpid()), 0);
}

}  // namespace
}  // namespace quadrel
