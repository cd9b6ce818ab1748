// The DOS names of a directory kept up to date one entry at a time must be the
// names a fresh reading of the directory gives, and the program's own changes
// must not hide anybody else's.
#include "dir_watch.h"
#include "dos/faults.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/names.h"
#include "dos/stream.h"
#include "dos/sync_barrier.h"
#include "host_dir.h"
#include "name_table.h"

#include "temp_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using dos::detail::DirNames;
using dos_testing::TempDrive;

// Host name -> DOS name, as the table tells them; and every index the two orders
// hold, checked against the names.
std::map<std::string, std::string> namesOf(const DirNames& t)
{
    std::map<std::string, std::string> out;
    EXPECT_EQ(t.dos.size(), t.host.size());
    EXPECT_EQ(t.type.size(), t.host.size());
    EXPECT_EQ(t.dosOrder.size(), t.host.size());
    EXPECT_EQ(t.hostOrder.size(), t.host.size());
    for (std::size_t k = 1; k < t.dosOrder.size(); ++k)
        EXPECT_LT(t.dos[t.dosOrder[k - 1]], t.dos[t.dosOrder[k]]);
    for (std::size_t k = 1; k < t.hostOrder.size(); ++k)
        EXPECT_LT(t.host[t.hostOrder[k - 1]], t.host[t.hostOrder[k]]);
    for (std::size_t i = 0; i < t.host.size(); ++i) {
        EXPECT_EQ(t.indexOfHost(t.host[i]), i);
        EXPECT_EQ(t.indexOfDos(t.dos[i]), i);
        out[t.host[i]] = t.dos[i];
    }
    return out;
}

// What a fresh reading of a directory holding these host names gives.
std::map<std::string, std::string> freshNames(const std::set<std::string>& hosts)
{
    const std::vector<std::string> list(hosts.begin(), hosts.end());
    const std::vector<std::string> dos = dos::dosNamesFor(list);
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) out[list[i]] = dos[i];
    return out;
}

DirNames tableOf(const std::set<std::string>& hosts)
{
    DirNames t;
    t.host.assign(hosts.begin(), hosts.end());
    t.type.assign(hosts.size(), 0);
    t.hostOrder.resize(hosts.size());
    std::iota(t.hostOrder.begin(), t.hostOrder.end(), 0u);
    dos::detail::nameAll(t);
    return t;
}

// Names made to collide: case variants, own names shaped like aliases, stems
// cut alike past nine and ten, a '~' in the name, leading dots, no extension.
std::vector<std::string> collidingNames()
{
    std::vector<std::string> pool{
        "readme.txt",  "README.TXT",  "ReadMe.txt",     "LONGNA~1.TXT", "LONGNA~2.TXT", "LONGN~10.TXT",
        "KORVEXW.000", "korvexw.000", ".profile",       "PROFIL~1",     "a~1 b.txt",    "A~1~1.TXT",
        "x",           "X",           "archive.tar.gz", "ARCHIV~1.GZ",  "my file.c",    "MYFILE~1.C",
        "+++",         "~1"};
    for (int i = 0; i < 14; ++i)
        pool.push_back("longname" + std::string(1, static_cast<char>('a' + i)) + ".txt");
    for (int i = 0; i < 12; ++i) pool.push_back("longn" + std::to_string(i) + "thing.txt");
    return pool;
}

TEST(NameTable, OneEntryAtATimeGivesWhatAFreshReadingGives)
{
    const std::vector<std::string> pool = collidingNames();
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        std::set<std::string> hosts;
        for (const std::string& n : pool)
            if (rng() % 3 == 0) hosts.insert(n);
        DirNames t = tableOf(hosts);
        for (int step = 0; step < 200; ++step) {
            const std::string& name = pool[rng() % pool.size()];
            if (hosts.count(name)) {
                dos::detail::removeName(t, name);
                hosts.erase(name);
            } else {
                dos::detail::addName(t, name, 0);
                hosts.insert(name);
            }
            ASSERT_EQ(namesOf(t), freshNames(hosts)) << "after " << name;
        }
    }
}

TEST(NameTable, AReadingThatFindsAFewChangesGivesWhatAFreshReadingGives)
{
    const std::vector<std::string> pool = collidingNames();
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // About one name in five comes or goes: some readings find more than eight.
        std::set<std::string> before, after;
        for (const std::string& n : pool) {
            const bool was = rng() % 2;
            if (was) before.insert(n);
            if (rng() % 5 == 0 ? !was : was) after.insert(n);
        }
        DirNames t = tableOf(before);
        DirNames listed;  // as a reading lists them, before they are named
        for (const std::string& n : after) {
            listed.host.push_back(n);
            listed.type.push_back(n.size() % 3 ? DT_REG : DT_DIR);
        }
        std::size_t differ = 0;
        for (const std::string& n : pool) differ += before.count(n) != after.count(n);
        const DirNames untouched = t;
        if (!dos::detail::updateTo(t, listed, 8)) {
            EXPECT_GT(differ, 8u);
            EXPECT_EQ(namesOf(t), namesOf(untouched)) << "changed, though refused";
            continue;
        }
        EXPECT_LE(differ, 8u);
        ASSERT_EQ(namesOf(t), freshNames(after));
        for (std::size_t i = 0; i < listed.host.size(); ++i)
            EXPECT_EQ(t.type[t.indexOfHost(listed.host[i])], listed.type[i]) << listed.host[i];
    }
}

TEST(NameTable, ThousandsOfLookAlikeNamesKeepTheirNumbers)
{
    std::set<std::string> hosts;
    for (int i = 0; i < 3000; ++i) hosts.insert("img_" + std::to_string(20230000 + i) + ".jpeg");
    DirNames t = tableOf(hosts);
    // The middle alias goes, and a later one would not take its number (its
    // stem's lower numbers are taken); then a new name gets the lowest free one.
    const std::string middle = "img_20231500.jpeg";
    dos::detail::removeName(t, middle);
    hosts.erase(middle);
    EXPECT_EQ(namesOf(t), freshNames(hosts));
    dos::detail::addName(t, "img_20239999.jpeg", 0);
    hosts.insert("img_20239999.jpeg");
    EXPECT_EQ(namesOf(t), freshNames(hosts));
    dos::detail::addName(t, "img_1.jpeg", 0);  // sorts first: every alias moves up
    hosts.insert("img_1.jpeg");
    EXPECT_EQ(namesOf(t), freshNames(hosts));
}

bool fineTimes(const std::string& dir)
{
    struct statfs fs {};
    if (::statfs(dir.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
    case 0x58465342:
    case 0x9123683E:
    case 0x01021994:
    case 0x2FC12FC1:
    case 0xF2F52010: return true;
    default: return false;
    }
}

// What the DOS layer lists in dir, and what a fresh reading of it gives.
std::map<std::string, std::string> listedIn(const std::string& dir)
{
    auto n = dos::detail::dirNames(dir);
    return n ? namesOf(*n) : std::map<std::string, std::string>{};
}
std::map<std::string, std::string> onDiskIn(const std::string& dir)
{
    std::set<std::string> hosts;
    for (const auto& e : std::filesystem::directory_iterator(dir)) hosts.insert(e.path().filename().string());
    return freshNames(hosts);
}

// Whether the DOS layer lists what dir holds, looking again every 10 ms until
// the time is up. Someone else's change in the same moment as one of ours is
// seen a short while later at the latest; this leaves room for a slow machine.
bool seenWithin(const std::string& dir, std::chrono::milliseconds limit = std::chrono::milliseconds(2000))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (listedIn(dir) == onDiskIn(dir)) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// One own change as a rewrite makes it: a work file made and removed.
void ownChange(const char* name = "KORVEXW.000")
{
    dos::File* f = dos::fopen(name, "wxb");
    ASSERT_NE(f, nullptr);
    dos::fclose(f);
    ASSERT_EQ(dos::remove(name), 0);
}

// Own changes, each followed by a look, for as long as given: longer than the
// program trusts its own changes on the times alone.
void ownChangesFor(std::chrono::milliseconds span, const char* name = "KORVEXW.000")
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        ownChange(name);
        EXPECT_NE(dos::access(name, 0), 0) << "a work file removed is still listed";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A few long names, shaped to need aliases.
void writeLongNames(const TempDrive& t)
{
    for (const char* n : {"verylongname.text", "verylongnote.text", "readme.txt", "other long name.c"})
        t.write(n, "x");
}

// How many names a folder holds, as far as its watch goes: too few to be
// watched; enough from the start; or too few at first, until the program's own
// new files made them enough.
enum class FolderSize { small, large, grown };

// The host name of the i-th file that fills a folder up.
std::string fillName(std::size_t i)
{
    return "fill" + std::to_string(1000 + i) + ".txt";
}

// Brings the drive's root, holding a few names, to size: for large the files
// are made on the host (before the folder is first read), for grown by the
// program itself (after).
void fillTo(FolderSize size, const TempDrive& t)
{
    for (std::size_t i = 0; i < dos::detail::namesWorthWatching; ++i) {
        const std::string name = fillName(i);
        if (size == FolderSize::large) {
            t.write(name, "x");
        } else if (size == FolderSize::grown) {
            dos::File* f = dos::fopen(name.c_str(), "wxb");
            ASSERT_NE(f, nullptr) << name;
            dos::fclose(f);
        }
    }
}

// A folder of long names at rest, read once.
class OwnChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeLongNames(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a tick after the last change
    }

    std::shared_ptr<const DirNames> names() { return dos::detail::dirNames(t.root()); }

    std::map<std::string, std::string> listed() { return listedIn(t.root()); }
    std::map<std::string, std::string> onDisk() { return onDiskIn(t.root()); }

    TempDrive t;
};

TEST_F(OwnChangeTest, OwnChangesUpdateTheNamesInPlaceAsAFreshReadingWould)
{
    if (!fineTimes(t.root())) GTEST_SKIP() << "names are read again on a file system with coarse times";
    const DirNames* before = names().get();
    dos::File* f = dos::fopen("KORVEXW.000", "wxt");
    ASSERT_NE(f, nullptr);
    dos::fclose(f);
    ASSERT_EQ(dos::rename("README.TXT", "VERYLO~3.TEX"), 0);  // an own name shaped like an alias
    ASSERT_EQ(dos::mkdir("SUB"), 0);
    f = dos::fopen("verylongname.textfile", "wt");  // not a DOS name: refused, nothing made
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(dos::remove("VERYLO~1.TEX"), 0);  // its number is free again
    ASSERT_EQ(dos::rmdir("SUB"), 0);
    ASSERT_EQ(dos::remove("KORVEXW.000"), 0);
    EXPECT_EQ(names().get(), before) << "the names were read again";
    EXPECT_EQ(listed(), onDisk());
    // The rename took an alias number, which the alias gave up to it.
    EXPECT_EQ(listed().at("verylongnote.text"), "VERYLO~1.TEX");
}

TEST_F(OwnChangeTest, AWorkFileRemovedOnceItsCopyIsOnTheDiskLeavesTheNamesRight)
{
    dos::File* work = dos::fopen("WORK.000", "wxb");
    ASSERT_NE(work, nullptr);
    dos::fclose(work);
    dos::File* f = dos::fopen("README.TXT", "r+b");
    ASSERT_NE(f, nullptr);
    dos::SyncBarrier barrier;
    barrier.add(f);
    ASSERT_EQ(barrier.sync(), 0);
    dos::fclose(f);
    ASSERT_EQ(dos::remove("WORK.000"), 0);
    EXPECT_FALSE(t.exists("WORK.000"));
    EXPECT_EQ(listed(), onDisk());
    EXPECT_NE(dos::access("WORK.000", 0), 0);
}

TEST_F(OwnChangeTest, ChangesBySomeoneElseAreStillSeen)
{
    // Someone else's change after ours, a tick later: seen at the next look.
    ASSERT_EQ(dos::rename("README.TXT", "NOTES.TXT"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    t.write("another long name.txt", "");
    EXPECT_EQ(listed(), onDisk());
    // Someone else's change in the same moment as ours: seen soon after at the latest.
    ASSERT_EQ(dos::remove("NOTES.TXT"), 0);
    t.write("a third long name.txt", "");
    ::unlink(t.host("verylongname.text").c_str());
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = listed() == onDisk();
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen);
    dos::ffblk blk;
    EXPECT_EQ(dos::findfirst("A*.TXT", &blk, 0), 0);
}

TEST_F(OwnChangeTest, AFailedChangeLeavesTheNamesRight)
{
    t.write("KORVEXW.000", "someone else's");         // made a moment ago by someone else
    dos::File* f = dos::fopen("KORVEXW.000", "wxt");  // the names say free: the host refuses
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(listed(), onDisk());
    EXPECT_EQ(t.read("KORVEXW.000"), "someone else's");
}

TEST(OwnChangesGoingOn, HaveTheFolderReadAgainOnlyWhenItIsNotWatched)
{
    struct Case {
        const char* what;
        FolderSize size;
        bool shrinks;  // own removals bring it below the watched size once watched
        bool readAgain;
    };
    const Case cases[] = {
        {"a folder of names enough", FolderSize::large, false, false},
        {"a folder the program's own files made large", FolderSize::grown, false, false},
        {"a watched folder that shrank", FolderSize::large, true, false},
        // Read again in one go, as often as the times alone are trusted.
        {"a folder of a few names", FolderSize::small, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDrive t;
        if (!fineTimes(t.root())) GTEST_SKIP() << "names are read again on a file system with coarse times";
        writeLongNames(t);
        if (c.size == FolderSize::large) fillTo(c.size, t);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a tick after the last change
        ASSERT_EQ(listedIn(t.root()), onDiskIn(t.root()));
        if (c.size == FolderSize::grown) fillTo(c.size, t);
        // Own changes going on past the while they are trusted have the folder
        // watched; its names are read once more then, under the watch, and
        // then no more.
        ownChangesFor(std::chrono::milliseconds(150));
        if (c.shrinks) {
            for (std::size_t i = 0; i < dos::detail::namesWorthWatching; ++i) {
                ASSERT_EQ(dos::remove(fillName(i).c_str()), 0) << fillName(i);
            }
            ownChangesFor(std::chrono::milliseconds(150));
        }
        const std::uint64_t readings = dos::detail::dirReadings();
        ownChangesFor(std::chrono::milliseconds(300));
        ASSERT_EQ(dos::replaceFile("README.TXT", "VERYLO~2.TEX"), 0);  // onto another entry
        ownChangesFor(std::chrono::milliseconds(150));
        if (c.readAgain) {
            EXPECT_GT(dos::detail::dirReadings(), readings) << "the names were trusted past their time";
        } else {
            EXPECT_EQ(dos::detail::dirReadings(), readings) << "the names were read again";
        }
        EXPECT_EQ(listedIn(t.root()), onDiskIn(t.root()));
    }
}

// Setting a watch up and taking it down costs the host more than reading a
// folder once more: a folder is watched only once the program's own changes to
// it have gone on past the while their names are trusted on its times alone,
// and only when it holds names enough.
TEST(FolderWatch, IsSetOnlyWhereOwnChangesOutlastTheirTrust)
{
    using std::chrono::milliseconds;
    struct Case {
        const char* what;
        FolderSize size;
        void (*changes)();
        bool watched;
    };
    const Case cases[] = {
        {"a few own changes in a moment", FolderSize::large,
         [] {
             for (int i = 0; i < 3; ++i) ownChange();
         },
         false},
        {"an own change long after the last", FolderSize::large,
         [] {
             ownChange();
             std::this_thread::sleep_for(milliseconds(200));
             ownChange();
         },
         false},
        {"own changes going on", FolderSize::large, [] { ownChangesFor(milliseconds(150)); }, true},
        {"own changes going on in a folder of a few names", FolderSize::small,
         [] { ownChangesFor(milliseconds(150)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDrive t;
        if (!fineTimes(t.root())) GTEST_SKIP() << "folders with coarse times are never watched";
        writeLongNames(t);
        fillTo(c.size, t);
        std::this_thread::sleep_for(milliseconds(50));  // a tick after the last change
        ASSERT_EQ(listedIn(t.root()), onDiskIn(t.root()));
        c.changes();
        EXPECT_EQ(listedIn(t.root()), onDiskIn(t.root()));
        EXPECT_EQ(dos::detail::isWatched(t.root()), c.watched);
    }
}

// Someone else's change of each kind, in a folder the program changes too, at
// each moment that matters: in the same moment as an own change (the folder's
// times may not tell it then), a tick after one (they do), amid own changes
// gone on for longer than the times alone are trusted, and inside one of them
// (after its look at the folder, before its change: the times the change leaves
// seem its own); the folder watched or not, for its size or with watching off.
// Every one is seen: at once when the times tell it, else a short while later
// at the latest.
struct ForeignChange {
    const char* what;
    void (*make)(const TempDrive&);
};

void renameOnHost(const TempDrive& t, const char* from, const char* to)
{
    ASSERT_EQ(::rename(t.host(from).c_str(), t.host(to).c_str()), 0) << from;
}

const ForeignChange foreignChanges[] = {
    {"a file made", [](const TempDrive& t) { t.write("a new long name.txt", ""); }},
    {"a file removed",
     [](const TempDrive& t) { ASSERT_EQ(::unlink(t.host("verylongname.text").c_str()), 0); }},
    {"a file renamed",
     [](const TempDrive& t) { renameOnHost(t, "verylongnote.text", "renamed long name.txt"); }},
    {"a file renamed onto another",
     [](const TempDrive& t) { renameOnHost(t, "readme.txt", "other long name.c"); }},
    {"a file moved in",
     [](const TempDrive& t) { renameOnHost(t, "elsewhere/moved in.txt", "moved in.txt"); }},
    {"a file moved out", [](const TempDrive& t) { renameOnHost(t, "readme.txt", "elsewhere/readme.txt"); }},
    {"a folder made", [](const TempDrive& t) { t.mkdir("a new folder"); }},
    {"a folder removed", [](const TempDrive& t) { ASSERT_EQ(::rmdir(t.host("empty folder").c_str()), 0); }},
    {"a file replaced by a folder",
     [](const TempDrive& t) {
         ASSERT_EQ(::unlink(t.host("readme.txt").c_str()), 0);
         t.mkdir("readme.txt");
     }},
    {"a link made", [](const TempDrive& t) { t.symlink("readme.txt", "a link to readme"); }},
    {"the work file's name taken again",
     [](const TempDrive& t) { t.write("KORVEXW.000", "someone else's"); }},
};

// The change someone else makes inside the program's next own change, once.
const ForeignChange* changeInside = nullptr;
const TempDrive* driveOfChangeInside = nullptr;

void makeChangeInside()
{
    if (const ForeignChange* c = std::exchange(changeInside, nullptr)) c->make(*driveOfChangeInside);
}

class ForeignChangeTest : public ::testing::TestWithParam<std::tuple<bool, FolderSize, std::size_t>> {
protected:
    void TearDown() override
    {
        dos::detail::setDirWatching(true);
        dos::atFaultPoint("entries.change", nullptr);
    }
};

TEST_P(ForeignChangeTest, IsSeenWhateverTheProgramChangesItself)
{
    const auto [watching, size, kind] = GetParam();
    const ForeignChange& change = foreignChanges[kind];
    dos::detail::setDirWatching(watching);
    const char* sizes[] = {"a few names", "names enough", "grown to names enough"};
    enum class Moment { withOwn, tickAfterOwn, amidOwn, insideOwn };
    for (Moment moment : {Moment::withOwn, Moment::tickAfterOwn, Moment::amidOwn, Moment::insideOwn}) {
        SCOPED_TRACE(std::string(change.what) + (watching ? ", watching on" : ", watching off") + ", " +
                     sizes[static_cast<int>(size)] + ", moment " + std::to_string(static_cast<int>(moment)));
        TempDrive t;
        writeLongNames(t);
        if (size == FolderSize::large) fillTo(size, t);
        t.mkdir("elsewhere");
        t.write("elsewhere/moved in.txt", "x");
        t.mkdir("empty folder");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a tick after the last change
        ASSERT_EQ(listedIn(t.root()), onDiskIn(t.root()));
        if (size == FolderSize::grown) fillTo(size, t);
        if (moment == Moment::amidOwn || moment == Moment::insideOwn)
            ownChangesFor(std::chrono::milliseconds(150));
        if (moment == Moment::insideOwn) {
            changeInside = &change;
            driveOfChangeInside = &t;
            dos::atFaultPoint("entries.change", makeChangeInside);
            ownChange("KORVEXW.002");  // a name no change takes
            dos::atFaultPoint("entries.change", nullptr);
            ASSERT_EQ(changeInside, nullptr) << "no own change was made";
        } else {
            ownChange();
            if (moment == Moment::tickAfterOwn) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            change.make(t);
        }
        if (moment == Moment::tickAfterOwn) {
            EXPECT_EQ(listedIn(t.root()), onDiskIn(t.root())) << "not at once";
        }
        EXPECT_TRUE(seenWithin(t.root()));
        // The program's own changes go on right: no name it lists is one it gave up.
        ownChangesFor(std::chrono::milliseconds(20), "KORVEXW.001");
        EXPECT_EQ(listedIn(t.root()), onDiskIn(t.root()));
    }
}

INSTANTIATE_TEST_SUITE_P(EachKind, ForeignChangeTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(FolderSize::small, FolderSize::large,
                                                              FolderSize::grown),
                                            ::testing::Range<std::size_t>(0, std::size(foreignChanges))));

TEST_F(OwnChangeTest, AForkedChildSeesWhatOthersChangeAndTheParentSeesTheChilds)
{
    fillTo(FolderSize::grown, t);
    ownChangesFor(std::chrono::milliseconds(150));  // the folder watched, its names under the watch
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's own change, and someone else's in the same moment: the
        // child must not lean on the parent's watch, nor the parent lose the
        // events to the child.
        ownChange("CHILD.000");
        t.write("another long name.txt", "");
        bool seen = false;
        for (int i = 0; i < 200 && !seen; ++i) {
            seen = listed() == onDisk();
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::_Exit(seen ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not see the change";
    // To the parent the child is someone else.
    EXPECT_TRUE(seenWithin(t.root()));
}

}  // namespace
