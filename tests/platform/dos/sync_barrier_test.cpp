// A sync barrier groups its files by file system, syncs a file system it knows
// with one syncfs() and any other file by file, and fails as a whole.
#include "dos/error.h"
#include "dos/faults.h"
#include "dos/host_file.h"
#include "dos/stream.h"
#include "dos/sync_barrier.h"
#include "sync_plan.h"

#include "temp_drive.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using dos::detail::planSyncs;
using dos::detail::SyncTarget;
using dos::detail::SyncWay;
using dos_testing::TempDrive;

constexpr long ext4 = 0xEF53;
constexpr long xfs = 0x58465342;
constexpr long btrfs = 0x9123683E;
constexpr long f2fs = 0xF2F52010;
constexpr long tmpfs = 0x01021994;
constexpr long nfs = 0x6969;
constexpr long fuse = 0x65735546;
constexpr long overlay = 0x794C7630;

// A group as the table writes it: how, which targets, through which.
struct Group {
    SyncWay way;
    std::vector<std::size_t> targets;
    std::size_t through;
    bool operator==(const Group&) const = default;
};

void PrintTo(const Group& g, std::ostream* os)
{
    *os << (g.way == SyncWay::wholeFileSystem ? "whole" : "each") << " {";
    for (const std::size_t t : g.targets) *os << " " << t;
    *os << " } through " << g.through;
}

TEST(SyncPlan, GroupsByFileSystemAndSyncsWholeOnlyWhatItKnows)
{
    const SyncWay whole = SyncWay::wholeFileSystem;
    const SyncWay each = SyncWay::eachFile;
    struct Case {
        const char* what;
        std::vector<SyncTarget> targets;  // device, type, open order
        bool reportsErrors;
        std::set<std::uint64_t> slow;
        std::vector<Group> groups;
    } cases[] = {
        {"one file system: one syncfs through the file opened first",
         {{1, ext4, 30}, {1, ext4, 10}, {1, ext4, 20}},
         true,
         {},
         {{whole, {0, 1, 2}, 1}}},
        {"two file systems: two groups, in the order they first appear",
         {{2, xfs, 5}, {1, ext4, 7}, {2, xfs, 9}, {1, ext4, 3}},
         true,
         {},
         {{whole, {0, 2}, 0}, {whole, {1, 3}, 3}}},
        {"btrfs, f2fs and tmpfs are synced whole too",
         {{1, btrfs, 1}, {2, f2fs, 2}, {3, tmpfs, 3}},
         true,
         {},
         {{whole, {0}, 0}, {whole, {1}, 1}, {whole, {2}, 2}}},
        {"network, user-space and overlay file systems: file by file",
         {{1, nfs, 1}, {2, fuse, 2}, {2, fuse, 3}, {3, overlay, 4}},
         true,
         {},
         {{each, {0}, 0}, {each, {1, 2}, 1}, {each, {3}, 3}}},
        {"a type that could not be told: file by file",
         {{1, 0, 1}, {1, 0, 2}},
         true,
         {},
         {{each, {0, 1}, 0}}},
        {"a kernel whose syncfs reports no errors: file by file",
         {{1, ext4, 1}, {2, xfs, 2}},
         false,
         {},
         {{each, {0}, 0}, {each, {1}, 1}}},
        {"a file system found slow to sync whole: file by file, the others whole",
         {{1, ext4, 1}, {2, ext4, 2}},
         true,
         {1},
         {{each, {0}, 0}, {whole, {1}, 1}}},
        {"nothing to sync", {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Group> got;
        for (const dos::detail::SyncGroup& g : planSyncs(c.targets, c.reportsErrors, c.slow))
            got.push_back(Group{g.way, g.targets, g.through});
        EXPECT_EQ(got, c.groups);
    }
}

// The first slow syncfs() of a run has written what was waiting before it
// began; only a second one on the same device makes it synced file by file.
TEST(SyncPlan, ADeviceIsSlowOnlyAtItsSecondSlowSync)
{
    dos::detail::SlowSyncs seen;
    seen.note(7);
    seen.note(9);
    EXPECT_TRUE(seen.devices().empty());
    seen.note(7);
    EXPECT_EQ(seen.devices(), std::set<std::uint64_t>{7});
    seen.note(7);
    seen.note(9);
    EXPECT_EQ(seen.devices(), (std::set<std::uint64_t>{7, 9}));
}

class Barrier : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { dos::syncEachFile(GetParam()); }
    void TearDown() override { dos::clearFaults(); }
    TempDrive t;
};

// Whichever way the files go to the disk, the barrier ends the same.
TEST_P(Barrier, PutsStreamsHostFilesAndFoldersOnTheDisk)
{
    dos::File* a = dos::fopen("A.TXT", "wb");
    dos::File* b = dos::fopen("B.TXT", "wb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(dos::fputs("one", a), 0);
    ASSERT_EQ(dos::fputs("two", b), 0);
    dos::HostFile record(t.host("record"), dos::HostFile::Mode::createPrivate);
    ASSERT_EQ(record.append("three", false), 0);
    dos::HostFile closed;
    dos::SyncBarrier barrier;
    barrier.add(a);
    barrier.add(b);
    barrier.add(nullptr);  // left out
    barrier.add(record);
    barrier.add(closed);  // left out
    barrier.addFolder(t.root());
    EXPECT_EQ(t.read("A.TXT"), "one");  // written to the host as it was added
    EXPECT_EQ(barrier.sync(), 0);
    EXPECT_FALSE(dos::ferror(a));
    EXPECT_EQ(dos::fclose(a), 0);
    EXPECT_EQ(dos::fclose(b), 0);
    EXPECT_EQ(t.read("B.TXT"), "two");
}

// Each stream counts as the sync it replaces; one that fails fails them all.
TEST_P(Barrier, FailsAsAWholeWhenAnyOfItsSyncsFails)
{
    struct Case {
        const char* what;
        int syncsAllowed;
        bool synced;
    } cases[] = {
        {"none armed", -1, true},
        {"both streams allowed", 2, true},
        {"the second stream fails", 1, false},
        {"the first stream fails", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dos::File* a = dos::fopen("A.TXT", "wb");
        dos::File* b = dos::fopen("B.TXT", "wb");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        dos::failSyncsAfter(c.syncsAllowed);
        dos::SyncBarrier barrier;
        barrier.add(a);
        barrier.add(b);
        EXPECT_EQ(barrier.sync() == 0, c.synced);
        if (!c.synced) {
            EXPECT_EQ(dos::doserrno(), dos::Error::writeFault);
        }
        EXPECT_EQ(dos::ferror(a) == 0, c.synced);  // both lost their data, not just the one armed
        EXPECT_EQ(dos::ferror(b) == 0, c.synced);
        dos::failSyncsAfter(-1);
        dos::fclose(a);
        dos::fclose(b);
    }
}

TEST_P(Barrier, AHostFileAloneCountsAsNoSyncOfAStream)
{
    dos::HostFile record(t.host("record"), dos::HostFile::Mode::createPrivate);
    dos::failSyncsAfter(0);
    dos::SyncBarrier barrier;
    barrier.add(record);
    EXPECT_EQ(barrier.sync(), 0);
}

TEST_P(Barrier, AFolderThatIsNotThereFailsIt)
{
    dos::SyncBarrier barrier;
    barrier.addFolder(t.host("gone"));
    EXPECT_EQ(barrier.sync(), -1);
}

TEST_P(Barrier, AStreamThatCannotBeWrittenOutFailsIt)
{
    dos::File* a = dos::fopen("A.TXT", "wb");
    ASSERT_NE(a, nullptr);
    dos::failWritesAfter(3);
    dos::fputs("more than fits", a);  // refused, and what the buffer holds is lost
    dos::SyncBarrier barrier;
    barrier.add(a);
    EXPECT_EQ(barrier.sync(), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::diskFull);
    dos::failWritesAfter(-1);
    EXPECT_EQ(dos::fclose(a), EOF);
}

int passed = 0;

TEST_P(Barrier, PassesItsFaultPointsInOrderAndTheLastOnlyOnceOnTheDisk)
{
    passed = 0;
    dos::atFaultPoint("barrier.begin", [] { passed = passed * 10 + 1; });
    dos::atFaultPoint("barrier.done", [] { passed = passed * 10 + 2; });
    dos::File* a = dos::fopen("A.TXT", "wb");
    ASSERT_NE(a, nullptr);
    {
        dos::SyncBarrier barrier;
        barrier.add(a);
        EXPECT_EQ(barrier.sync(), 0);
    }
    EXPECT_EQ(passed, 12);
    passed = 0;
    dos::failSyncsAfter(0);
    {
        dos::SyncBarrier barrier;
        barrier.add(a);
        EXPECT_EQ(barrier.sync(), -1);
    }
    EXPECT_EQ(passed, 1);
    dos::fclose(a);
}

// Started, a barrier syncs while the caller goes on: its fault points are
// passed by the caller, the first as it starts, the last once wait() has
// found everything on the disk; its members may be written to meanwhile; a
// failure is told by wait().
TEST_P(Barrier, StartedItGoesOnWhileTheCallerWorksAndWaitTellsHowItEnded)
{
    static std::vector<std::string> passes;
    static std::thread::id caller;
    passes.clear();
    caller = std::this_thread::get_id();
    // Each pass noted, marked when another thread made it.
    static const auto note = [](const char* what) {
        passes.push_back(std::string(what) + (std::this_thread::get_id() == caller ? "" : "?"));
    };
    dos::atFaultPoint("barrier.begin", [] { note("begin"); });
    dos::atFaultPoint("barrier.done", [] { note("done"); });
    dos::File* a = dos::fopen("A.TXT", "wb");
    ASSERT_NE(a, nullptr);
    dos::fputs("first", a);
    {
        dos::SyncBarrier barrier;
        barrier.add(a);
        barrier.start();
        EXPECT_EQ(passes, std::vector<std::string>{"begin"});
        dos::fputs(" and more", a);
        EXPECT_EQ(dos::fflush(a), 0);
        EXPECT_EQ(barrier.wait(), 0);
    }
    EXPECT_EQ(passes, (std::vector<std::string>{"begin", "done"}));
    dos::failSyncsAfter(0);
    {
        dos::SyncBarrier barrier;
        barrier.add(a);
        barrier.start();
        EXPECT_EQ(barrier.wait(), -1);
    }
    EXPECT_EQ(dos::fclose(a), EOF);  // its data may be lost, as after a failed fsync
    dos::clearFaults();
    EXPECT_EQ(t.read("A.TXT"), "first and more");
}

// A barrier started and never waited for waits as it goes.
TEST_P(Barrier, OneLeftUnwaitedWaitsAsItGoes)
{
    dos::File* a = dos::fopen("A.TXT", "wb");
    ASSERT_NE(a, nullptr);
    dos::fputs("text", a);
    {
        dos::SyncBarrier barrier;
        barrier.add(a);
        barrier.start();
    }
    EXPECT_EQ(dos::fclose(a), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, Barrier, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& row) {
    return row.param ? std::string("FileByFile") : std::string("AsTheFileSystemAllows");
});

}  // namespace
