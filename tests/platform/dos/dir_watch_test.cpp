// The folder watch must tell the program's own changes from anybody else's in
// whatever order they come, and never take an event it lost, or one a forked
// child could have read, for no change at all.
#include "dir_watch.h"

#include "temp_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dos::detail::OwnEvent;
using dos_testing::TempDrive;

// A folder watched and read once, with the program's own changes made on the host
// and told to the watch, and anybody else's made on the host alone.
class WatchedFolder {
public:
    explicit WatchedFolder(std::string dir) : dir_(std::move(dir))
    {
        struct stat st {};
        EXPECT_EQ(::stat(dir_.c_str(), &st), 0);
        dos::detail::watchDir(dir_, st.st_dev, st.st_ino, dos::detail::namesWorthWatching);
        reading_ = dos::detail::startReading(dir_, st.st_dev, st.st_ino);
        EXPECT_NE(reading_, 0u) << "the folder could not be watched";
    }

    void make(const std::string& name) const { std::ofstream(path(name)) << "x"; }
    void remove(const std::string& name) const { EXPECT_EQ(::unlink(path(name).c_str()), 0) << name; }
    void ownMake(const std::string& name) const
    {
        make(name);
        dos::detail::expectOwn(dir_, {OwnEvent{name, true}});
    }
    void ownRemove(const std::string& name) const
    {
        remove(name);
        dos::detail::expectOwn(dir_, {OwnEvent{name, false}});
    }
    bool onlyOwn() const { return dos::detail::onlyOwnSince(dir_, reading_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }
    std::uint64_t reading() const { return reading_; }

private:
    std::string dir_;
    std::uint64_t reading_ = 0;
};

TEST(DirWatch, TheProgramsOwnChangesAloneLeaveTheNamesExact)
{
    TempDrive t;
    t.write("readme.txt", "x");
    t.write("KORVEXW.001", "x");
    WatchedFolder w(t.root());
    EXPECT_TRUE(w.onlyOwn());
    for (int i = 0; i < 300; ++i) {  // more than are held unread
        w.ownMake("KORVEXW.000");
        w.ownRemove("KORVEXW.000");
    }
    EXPECT_TRUE(w.onlyOwn());
    // A rename onto an entry is told by the host as the new name only.
    ASSERT_EQ(::rename(w.path("KORVEXW.001").c_str(), w.path("readme.txt").c_str()), 0);
    dos::detail::expectOwn(t.root(), {OwnEvent{"KORVEXW.001", false}, OwnEvent{"readme.txt", true}});
    EXPECT_TRUE(w.onlyOwn());
}

TEST(DirWatch, AnyOtherChangeIsSomeoneElses)
{
    struct Case {
        const char* what;
        void (*steps)(const WatchedFolder&);
    };
    const Case cases[] = {
        {"a file made", [](const WatchedFolder& w) { w.make("new.txt"); }},
        {"a file removed", [](const WatchedFolder& w) { w.remove("readme.txt"); }},
        {"our new file removed",
         [](const WatchedFolder& w) {
             w.ownMake("KORVEXW.000");
             w.remove("KORVEXW.000");
         }},
        {"the name we gave up made again",
         [](const WatchedFolder& w) {
             w.ownMake("KORVEXW.000");
             w.ownRemove("KORVEXW.000");
             w.make("KORVEXW.000");
         }},
        {"a change between two of ours",
         [](const WatchedFolder& w) {
             w.ownMake("KORVEXW.000");
             w.make("new.txt");
             w.ownRemove("KORVEXW.000");
         }},
        {"a file renamed",
         [](const WatchedFolder& w) {
             ASSERT_EQ(::rename(w.path("readme.txt").c_str(), w.path("notes.txt").c_str()), 0);
         }},
        {"a folder made", [](const WatchedFolder& w) { ASSERT_EQ(::mkdir(w.path("sub").c_str(), 0777), 0); }},
        {"an own change that never happened",
         [](const WatchedFolder& w) {
             dos::detail::expectOwn(w.dir(), {OwnEvent{"ghost.txt", true}});
         }},
        {"the folder itself renamed",
         [](const WatchedFolder& w) {
             ASSERT_EQ(::rename(w.dir().c_str(), (w.dir() + "-moved").c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDrive t;
        t.mkdir("watched");
        t.write("watched/readme.txt", "x");
        WatchedFolder w(t.host("watched"));
        c.steps(w);
        EXPECT_FALSE(w.onlyOwn());
        EXPECT_FALSE(w.onlyOwn()) << "asked again";
    }
}

TEST(DirWatch, OnlyTheLastReadingIsVouchedFor)
{
    TempDrive t;
    WatchedFolder first(t.root());
    WatchedFolder second(t.root());
    EXPECT_TRUE(second.onlyOwn());
    EXPECT_FALSE(dos::detail::onlyOwnSince(t.root(), first.reading()));
    EXPECT_FALSE(dos::detail::onlyOwnSince(t.root(), 0));
}

TEST(DirWatch, AnotherFolderInTheWatchedOnesPlaceIsNotVouchedFor)
{
    TempDrive t;
    t.mkdir("watched");
    WatchedFolder w(t.host("watched"));
    ASSERT_EQ(::rename(t.host("watched").c_str(), t.host("old").c_str()), 0);
    t.mkdir("watched");
    struct stat st {};
    ASSERT_EQ(::stat(t.host("watched").c_str(), &st), 0);
    EXPECT_EQ(dos::detail::startReading(t.host("watched"), st.st_dev, st.st_ino), 0u);
    EXPECT_FALSE(w.onlyOwn());
}

TEST(DirWatch, AForkedChildLeavesTheParentsEventsAlone)
{
    TempDrive t;
    WatchedFolder w(t.root());
    w.make("someone else's.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's look must neither vouch for the names nor take the event away.
        ::_exit(w.onlyOwn() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child vouched for the parent's names";
    EXPECT_FALSE(w.onlyOwn()) << "the event was lost to the child";
}

TEST(DirWatch, EventsTheHostCouldNotKeepAreNobodysOwn)
{
    long limit = 0;
    if (std::FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(f, "%ld", &limit) != 1) limit = 0;
        std::fclose(f);
    }
    if (limit <= 0 || limit > 100000) GTEST_SKIP() << "the host's queue is too long to fill here";
    TempDrive t;
    WatchedFolder w(t.root());
    // More changes than the host keeps unread, all but the last two told as
    // own: those it kept match exactly, and the rest were lost.
    for (long i = 0; i <= limit / 2; ++i) {
        w.make("KORVEXW.000");
        w.remove("KORVEXW.000");
    }
    std::vector<OwnEvent> told;
    for (long k = 0; k < limit; ++k) told.push_back(OwnEvent{"KORVEXW.000", k % 2 == 0});
    dos::detail::expectOwn(t.root(), told);
    EXPECT_FALSE(w.onlyOwn());
}

}  // namespace
