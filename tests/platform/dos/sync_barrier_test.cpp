// A sync barrier puts each of its files and folders on the disk with a sync
// of its own (no sync of a whole file system), and fails as a whole.
#include "dos/error.h"
#include "dos/faults.h"
#include "dos/host_file.h"
#include "dos/stream.h"
#include "dos/sync_barrier.h"

#include "temp_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using dos_testing::TempDrive;

std::string real(const std::string& path)
{
    return std::filesystem::canonical(path).string();
}

// The syncs asked of the host while it lives, by the path synced: how many
// fdatasync()s (data) and fsync()s (entries) each got. The hook runs on the
// worker threads, several at once.
class SyncsSeen {
public:
    SyncsSeen()
    {
        dos::onHostSync([this](int fd, bool entries) {
            char path[PATH_MAX];
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
            const std::string name = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "?";
            const std::lock_guard<std::mutex> hold(lock_);
            ++(entries ? entries_ : data_)[name];
        });
    }
    ~SyncsSeen() { dos::onHostSync(nullptr); }
    std::map<std::string, int> data() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return data_;
    }
    std::map<std::string, int> entries() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return entries_;
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, int> data_, entries_;
};

class Barrier : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { dos::clearFaults(); }
    // As the caller asks for it: all here (sync()), or started and waited for.
    int syncIt(dos::SyncBarrier& barrier)
    {
        if (!GetParam()) return barrier.sync();
        barrier.start();
        return barrier.wait();
    }
    TempDrive t;
};

// Every file and folder of the barrier gets a sync of its own, exactly one:
// the files their data, the folders their entries; nothing else is synced.
TEST_P(Barrier, PutsStreamsHostFilesAndFoldersOnTheDisk)
{
    const std::string sub = t.host("SUB");
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    SyncsSeen seen;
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
    barrier.addFolder(sub);
    EXPECT_EQ(t.read("A.TXT"), "one");  // written to the host as it was added
    EXPECT_TRUE(seen.data().empty());   // nothing synced before it is asked for
    EXPECT_EQ(syncIt(barrier), 0);
    const std::map<std::string, int> files{
        {real(t.host("A.TXT")), 1}, {real(t.host("B.TXT")), 1}, {real(t.host("record")), 1}};
    EXPECT_EQ(seen.data(), files);
    const std::map<std::string, int> folders{{real(t.root()), 1}, {real(sub), 1}};
    EXPECT_EQ(seen.entries(), folders);
    EXPECT_FALSE(dos::ferror(a));
    EXPECT_EQ(dos::fclose(a), 0);
    EXPECT_EQ(dos::fclose(b), 0);
    EXPECT_EQ(t.read("B.TXT"), "two");
}

// However many files a barrier holds (more than are synced side by side, or
// none), each is synced once, and the barrier ends only when all are.
TEST_P(Barrier, SyncsEachOfManyFilesOnce)
{
    for (const int count : {0, 1, 3, 4, 5, 17}) {
        SCOPED_TRACE(count);
        std::vector<dos::File*> files;
        std::map<std::string, int> expected;
        for (int i = 0; i < count; ++i) {
            const std::string name = "F" + std::to_string(i) + ".TXT";
            dos::File* f = dos::fopen(name.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            dos::fputs("text", f);
            files.push_back(f);
            expected[real(t.host(name))] = 1;
        }
        SyncsSeen seen;
        {
            dos::SyncBarrier barrier;
            for (dos::File* f : files) barrier.add(f);
            EXPECT_EQ(syncIt(barrier), 0);
            EXPECT_EQ(seen.data(), expected);  // all done by the time it answers
        }
        EXPECT_TRUE(seen.entries().empty());
        for (dos::File* f : files) EXPECT_EQ(dos::fclose(f), 0);
    }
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
        EXPECT_EQ(syncIt(barrier) == 0, c.synced);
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
    return row.param ? std::string("StartedAndWaited") : std::string("SyncedHere");
});

}  // namespace
