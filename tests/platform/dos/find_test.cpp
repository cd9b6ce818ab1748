/*
 * Searches a small tree through the dos find calls and compares the results with fixed lists, with
 * what the host reports, or with another kind of search. A search record is started by findfirst,
 * findnames or findsubdirs and moved on by findnext until that returns nonzero; other calls use
 * the same record to open, test or identify the entry it stands on. Further cases read a folder
 * ahead of a search or watch the reading a search makes. Timing matters in those, because a folder
 * listed too soon after a change does not count as settled, which is why they sleep before some
 * steps.
 */
#include "dos/drives.h"
#include "dos/error.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/stream.h"

#include "temp_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using dos_testing::TempDrive;

// A small tree with one of each kind of entry.
class FindTest : public ::testing::Test {
protected:
    // The entries are chosen for their DOS view: a name too long for 8.3, names starting with a
    // dot that count as hidden, and a pipe and a dead link that count as system entries. The five
    // bytes of readme.txt are relied on by the size check.
    void SetUp() override
    {
        t.write("readme.txt", "hello");
        t.write("verylongname.text", "");
        t.write("makefile", "");
        t.write(".profile", "");
        t.write("ro.txt", "");
        t.chmod("ro.txt", 0444);
        t.mkdir("sub");
        t.mkdir(".git");
        t.fifo("pipe");
        t.symlink("nowhere", "broken");
        t.symlink("readme.txt", "link.txt");
        t.write("sub/inner.c", "");
    }

    // Runs one search to its end. A search that fails at the start gives an empty list just as one
    // without matches does, so cases that care about the reason call findfirst themselves and read
    // doserrno.
    std::vector<std::string> names(const char* pattern, int attrib)
    {
        std::vector<std::string> found;
        dos::ffblk blk;
        for (int rc = dos::findfirst(pattern, &blk, attrib); rc == 0; rc = dos::findnext(&blk))
            found.push_back(blk.ff_name);
        return found;
    }

    std::map<std::string, int> attributes()
    {
        std::map<std::string, int> found;
        dos::ffblk blk;
        // These three flags together let through all ten entries of the tree, hidden and system
        // ones included.
        for (int rc = dos::findfirst("*.*", &blk, dos::FA_DIREC | dos::FA_HIDDEN | dos::FA_SYSTEM); rc == 0;
             rc = dos::findnext(&blk))
            found[blk.ff_name] = blk.ff_attrib;
        return found;
    }

    TempDrive t;
};

using Names = std::vector<std::string>;

TEST_F(FindTest, AttributeFiltersChooseWhatIsFound)
{
    // The directory, hidden and system flags widen a search, and ordinary files are found in any
    // case. An entry with two such traits needs both flags: GIT~1 appears only with directory and
    // hidden together. Asking for read-only, archive or label changes nothing here. The order is
    // that of the DOS names, so PROFIL~1 follows MAKEFILE although its host name starts with a
    // dot.
    struct Case {
        int attrib;
        Names expected;
    } cases[] = {
        {dos::FA_NORMAL, {"LINK.TXT", "MAKEFILE", "README.TXT", "RO.TXT", "VERYLO~1.TEX"}},
        {dos::FA_RDONLY | dos::FA_ARCH, {"LINK.TXT", "MAKEFILE", "README.TXT", "RO.TXT", "VERYLO~1.TEX"}},
        {dos::FA_DIREC, {"LINK.TXT", "MAKEFILE", "README.TXT", "RO.TXT", "SUB", "VERYLO~1.TEX"}},
        {dos::FA_HIDDEN, {"LINK.TXT", "MAKEFILE", "PROFIL~1", "README.TXT", "RO.TXT", "VERYLO~1.TEX"}},
        {dos::FA_DIREC | dos::FA_HIDDEN,
         {"GIT~1", "LINK.TXT", "MAKEFILE", "PROFIL~1", "README.TXT", "RO.TXT", "SUB", "VERYLO~1.TEX"}},
        {dos::FA_SYSTEM, {"BROKEN", "LINK.TXT", "MAKEFILE", "PIPE", "README.TXT", "RO.TXT", "VERYLO~1.TEX"}},
        {dos::FA_LABEL, {"LINK.TXT", "MAKEFILE", "README.TXT", "RO.TXT", "VERYLO~1.TEX"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names("*.*", c.attrib), c.expected) << "attrib " << c.attrib;
}

TEST_F(FindTest, EachEntryShowsItsDosAttributes)
{
    std::map<std::string, int> expected{
        {"README.TXT", dos::FA_ARCH},
        {"LINK.TXT", dos::FA_ARCH},  // links are followed
        {"RO.TXT", dos::FA_ARCH | dos::FA_RDONLY},
        {"PROFIL~1", dos::FA_ARCH | dos::FA_HIDDEN},
        {"GIT~1", dos::FA_DIREC | dos::FA_HIDDEN},
        {"SUB", dos::FA_DIREC},
        {"PIPE", dos::FA_SYSTEM},
        {"BROKEN", dos::FA_SYSTEM},
        {"MAKEFILE", dos::FA_ARCH},
        {"VERYLO~1.TEX", dos::FA_ARCH},
    };
    // Whole maps are compared, so an unexpected extra entry fails the test as well as a wrong
    // attribute.
    EXPECT_EQ(attributes(), expected);
}

TEST_F(FindTest, WildcardsMatchTheDosNames)
{
    struct Case {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"*.TXT", {"LINK.TXT", "README.TXT", "RO.TXT"}},
        {"*.t*", {"LINK.TXT", "README.TXT", "RO.TXT", "VERYLO~1.TEX"}},
        {"*", {"MAKEFILE"}},
        {"?EADME.*", {"README.TXT"}},
        {"RO??????.TXT", {"RO.TXT"}},
        {"verylo~1.tex", {"VERYLO~1.TEX"}},
        {"SUB\\*.*", {"INNER.C"}},
        {"C:\\sub/*.C", {"INNER.C"}},
        {"C:*.MAK", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.pattern, 0), c.expected) << c.pattern;
}

TEST_F(FindTest, SubdirectoriesListTheirLinksFirst)
{
    t.mkdir("sub/deeper");
    // The two dot entries are directories, so they need the directory flag, and they must match
    // the pattern too: "*.C" leaves them out. The root searches in this file list none.
    EXPECT_EQ(names("SUB\\*.*", dos::FA_DIREC), (Names{".", "..", "DEEPER", "INNER.C"}));
    EXPECT_EQ(names("SUB\\*.C", dos::FA_DIREC), (Names{"INNER.C"}));
    EXPECT_EQ(names("SUB\\*.*", 0), (Names{"INNER.C"}));
}

TEST_F(FindTest, EntriesAheadAreTheRestOfTheSearchAsListed)
{
    dos::ffblk blk;
    ASSERT_EQ(dos::findnames("*.*", &blk, dos::FA_NORMAL), 0);
    ASSERT_EQ(dos::findnext(&blk), 0);
    const std::string second = blk.ff_name;
    std::vector<std::string> rest;
    // The loop starts with more at zero so that the entry the record already stands on is stored
    // before the first findnext. The list therefore begins with the second entry.
    for (int more = 0; more == 0; more = dos::findnext(&blk)) rest.push_back(blk.ff_name);
    // The first walk used up the search, so a new one is brought to the same position before
    // asking what lies ahead.
    ASSERT_EQ(dos::findnames("*.*", &blk, dos::FA_NORMAL), 0);
    ASSERT_EQ(dos::findnext(&blk), 0);
    dos::FolderLook look;
    std::vector<dos::EntryAhead> ahead;
    ASSERT_TRUE(dos::entriesAhead(&blk, look, ahead));
    // Keeping this pointer keeps the directory descriptor open on its own, which the end of the
    // test relies on after clearing the record.
    const std::shared_ptr<const int> held = dos::heldDir(&blk);
    ASSERT_TRUE(held);
    const int dirFd = *held;
    struct stat dir {};
    ASSERT_EQ(::fstat(dirFd, &dir), 0);
    EXPECT_EQ(look.dev, dir.st_dev);
    EXPECT_EQ(look.ino, dir.st_ino);
    std::vector<std::string> dosNames;
    for (const dos::EntryAhead& e : ahead) dosNames.push_back(e.dosName);
    EXPECT_EQ(dosNames, rest);  // from the entry handed out last, in order
    EXPECT_EQ(ahead.front().dosName, second);
    // Each with its host name and kind as listed, relative to the directory held.
    for (const dos::EntryAhead& e : ahead) {
        // The link itself is looked at, not its target, because the listed type describes the
        // entry as it stands in the directory.
        struct stat st {};
        ASSERT_EQ(::fstatat(dirFd, e.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << e.hostName;
        if (e.hostName == "verylongname.text") {
            EXPECT_EQ(e.dosName, "VERYLO~1.TEX");
        }
        // Only the two types compared here are checked against the host; a file system may also
        // report an entry's type as unknown.
        if (e.type == DT_REG) {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << e.hostName;
        }
        if (e.type == DT_LNK) {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << e.hostName;
        }
    }
    // The directory stays held for as long as it is kept, the search gone.
    blk = dos::ffblk();
    EXPECT_EQ(::fstat(dirFd, &dir), 0);
    // A record that never ran a search has nothing ahead and holds no directory.
    dos::ffblk none;
    EXPECT_FALSE(dos::entriesAhead(&none, look, ahead));
    EXPECT_FALSE(dos::heldDir(&none));
}

// The entries a search hands out, as entriesAhead gives them.
std::vector<dos::EntryAhead> searched(const char* pattern, int attrib)
{
    dos::ffblk blk;
    std::vector<dos::EntryAhead> all;
    if (dos::findnames(pattern, &blk, attrib) != 0) return all;
    dos::FolderLook look;
    // What lies ahead includes the entry the record stands on, so asking right after the start
    // gives the whole search.
    EXPECT_TRUE(dos::entriesAhead(&blk, look, all));
    return all;
}

TEST_F(FindTest, AListingReadAheadHandsOutWhatTheSearchesHandOut)
{
    // Adds a hidden directory, one whose name needs an alias and a link to a directory, since the
    // folder list must hold all three.
    t.mkdir(".hidden");
    t.mkdir("another folder");
    t.symlink("sub", "dirlink");
    const int dirFd = ::open(t.root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    dos::ListingAhead listing;
    // One listing object serves all rounds, so each call has to replace the files of the round
    // before.
    for (const char* pattern : {"*.*", "*.TXT", "R*.*"}) {
        ASSERT_TRUE(dos::listAhead(dirFd, pattern, dos::FA_NORMAL, true, listing));
        EXPECT_EQ(listing.files, searched((std::string("C:\\") + pattern).c_str(), dos::FA_NORMAL))
            << pattern;
    }
    std::vector<dos::EntryAhead> dirs;
    // The search also hands out plain files, which are dropped here. The link is picked by name,
    // because its listed type is that of a link and not of a directory.
    for (const dos::EntryAhead& e : searched("C:\\*.*", dos::FA_DIREC | dos::FA_HIDDEN))
        if (e.type == DT_DIR || e.hostName == "dirlink") dirs.push_back(e);
    // The last pattern was "R*.*", yet all folders are expected: the pattern and the attributes
    // narrow the files only, and hidden folders are listed too.
    EXPECT_EQ(listing.dirs, dirs);
    struct stat st {};
    ASSERT_EQ(::fstat(dirFd, &st), 0);
    EXPECT_EQ(listing.look.dev, st.st_dev);
    EXPECT_EQ(listing.look.ino, st.st_ino);
    // Without its files only the folders are wanted.
    ASSERT_TRUE(dos::listAhead(dirFd, "*.*", dos::FA_NORMAL, false, listing));
    EXPECT_TRUE(listing.files.empty());
    EXPECT_EQ(listing.dirs, dirs);
    ::close(dirFd);
}

TEST_F(FindTest, AListingOfferedNeverHidesAChangeMadeSince)
{
    // Listed a tick after its last change, the folder at rest.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int dirFd = ::open(t.host("sub").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    dos::ListingAhead listing;
    ASSERT_TRUE(dos::listAhead(dirFd, "*.*", dos::FA_NORMAL, true, listing));
    ::close(dirFd);
    // File times on the host move in small steps. A listing counts as settled only if the folder's
    // last change lies far enough back that a later change would show as a different time.
    EXPECT_TRUE(listing.settled);
    // A file added after the listing was read: the search finds it all the same.
    t.write("sub/added.c", "");
    // The listing offered is out of date by now. The search must notice that the folder has
    // changed and read it again, or ADDED.C would be missing.
    dos::offerListing(t.host("sub"), listing);
    std::vector<std::string> seen;
    for (const dos::EntryAhead& e : searched("C:\\SUB\\*.*", dos::FA_NORMAL)) seen.push_back(e.dosName);
    EXPECT_EQ(seen, (std::vector<std::string>{"ADDED.C", "INNER.C"}));
    // A listing read within the tick of a change is never offered.
    const int again = ::open(t.host("sub").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_TRUE(dos::listAhead(again, "*.*", dos::FA_NORMAL, true, listing));
    ::close(again);
    // The folder was changed just before by added.c, so one more change could carry the same time
    // and go unseen.
    EXPECT_FALSE(listing.settled);
}

// What a watched reading of a folder showed: its entries in the order seen,
// and how each buffer judged the folder.
struct Watched {
    // Names from all buffers are joined in one list, so an index into it counts from the start of
    // the folder. The two vectors below get one element for each buffer instead.
    std::vector<std::string> names;
    std::vector<bool> settled;
    std::vector<dos::FolderLook> looks;
};

void watch(const std::string& hostDir, Watched& seen)
{
    // The callback holds a reference to seen, so the caller's object has to live for as long as
    // the reading may still run.
    dos::watchNextReading(hostDir,
                          [&seen](const dos::FolderLook& look, bool settled,
                                  std::span<const std::string> names, std::span<const unsigned char>) {
                              seen.names.insert(seen.names.end(), names.begin(), names.end());
                              seen.settled.push_back(settled);
                              seen.looks.push_back(look);
                          });
}

TEST_F(FindTest, AWatchedReadingShowsEveryEntryWhereTheSearchSaysItWasListed)
{
    // Enough entries for several buffers of the host's listing, most of them
    // with aliases.
    t.mkdir("many");
    // The names share a long beginning, so they need aliases and those have to be told apart by
    // number.
    for (int i = 0; i < 1500; ++i) t.write("many/a file with a long name " + std::to_string(i) + ".text", "");
    t.mkdir("many/a folder");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // at rest
    Watched seen;
    watch(t.host("many"), seen);
    const std::vector<dos::EntryAhead> found = searched("C:\\MANY\\*.*", dos::FA_DIREC);
    // 1500 files, one folder and the two dot entries make 1503. The watcher sees 1501, as the dot
    // entries are not shown to it.
    ASSERT_EQ(found.size(), 1503u);  // with "." and "..", which no listing names
    // With a single buffer the positions counted across buffers would not be tested at all.
    EXPECT_GT(seen.looks.size(), 1u);
    EXPECT_EQ(seen.names.size(), 1501u);
    for (const dos::EntryAhead& e : found) {
        if (e.hostName == "." || e.hostName == "..") {
            EXPECT_EQ(e.listedAt, dos::unlisted);
            continue;
        }
        // Checked before the index is used. A wrong position stops the test here instead of
        // reading past the end of the list.
        ASSERT_LT(e.listedAt, seen.names.size()) << e.dosName;
        EXPECT_EQ(seen.names[e.listedAt], e.hostName);
    }
    struct stat st {};
    ASSERT_EQ(::stat(t.host("many").c_str(), &st), 0);
    for (std::size_t i = 0; i < seen.looks.size(); ++i) {
        EXPECT_TRUE(seen.settled[i]);
        // Each buffer must report the same device, inode and times as the folder has now, so
        // nothing changed it between the first buffer and the last.
        EXPECT_EQ(seen.looks[i], (dos::FolderLook{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}));
    }
    // One reading only: the names known now are not read again, nor is a
    // later reading watched.
    const std::size_t before = seen.names.size();
    searched("C:\\MANY\\*.*", dos::FA_NORMAL);
    t.write("many/one more.text", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The new file forces a fresh reading and is found: 1500 files and one more, with the folder
    // left out by the flags. The count of watched names still must not grow, because the watch
    // ended with the first reading.
    EXPECT_EQ(searched("C:\\MANY\\*.*", dos::FA_NORMAL).size(), 1501u);
    EXPECT_EQ(seen.names.size(), before);
}

TEST_F(FindTest, AWatchedReadingOfAFolderJustChangedIsNotSettled)
{
    t.write("sub/new.c", "");
    Watched seen;
    watch(t.host("sub"), seen);
    // The search itself is right even though the folder is not settled: it finds both inner.c and
    // new.c.
    EXPECT_EQ(searched("C:\\SUB\\*.*", dos::FA_NORMAL).size(), 2u);
    ASSERT_FALSE(seen.settled.empty());
    EXPECT_FALSE(seen.settled[0]);
    dos::watchNextReading("", nullptr);
}

TEST_F(FindTest, SubdirectorySearchHandsOutDirectoriesOnly)
{
    t.mkdir("sub/deeper");
    t.symlink("sub", "dirlink");
    // A plain file that also matches "DEEPER.*", so that case shows that files are left out by
    // kind and not by pattern.
    t.write("sub/deeper.txt", "");
    struct Case {
        const char* pattern;
        int attrib;
        Names expected;
    } cases[] = {
        {"*.*", dos::FA_NORMAL, {"DIRLINK", "SUB"}},  // a link to a directory counts as one
        {"*.*", dos::FA_HIDDEN, {"DIRLINK", "GIT~1", "SUB"}},
        {"SUB\\*.*", dos::FA_NORMAL, {".", "..", "DEEPER"}},
        {"SUB\\DEEPER.*", dos::FA_NORMAL, {"DEEPER"}},
        {"S*", dos::FA_SYSTEM, {"SUB"}},
    };
    // Only these bits are compared between the two searches. The full record may carry others,
    // such as read-only, that can't be known without looking at the directory.
    constexpr int kind = dos::FA_DIREC | dos::FA_HIDDEN | dos::FA_SYSTEM;
    for (const Case& c : cases) {
        Names found;
        std::map<std::string, int> kinds, fullKinds;
        dos::ffblk blk;
        // The directory flag is not passed here, as this search implies it. The full search below
        // has to add it to give the same directories.
        for (int rc = dos::findsubdirs(c.pattern, &blk, c.attrib); rc == 0; rc = dos::findnext(&blk)) {
            EXPECT_TRUE(blk.ff_attrib & dos::FA_DIREC) << blk.ff_name;
            found.push_back(blk.ff_name);
            kinds[blk.ff_name] = blk.ff_attrib & kind;
        }
        EXPECT_EQ(found, c.expected) << c.pattern << " attrib " << c.attrib;
        // The kinds the full search shows, though the directories were not looked at.
        for (int rc = dos::findfirst(c.pattern, &blk, c.attrib | dos::FA_DIREC); rc == 0;
             rc = dos::findnext(&blk))
            if (blk.ff_attrib & dos::FA_DIREC) fullKinds[blk.ff_name] = blk.ff_attrib & kind;
        EXPECT_EQ(kinds, fullKinds) << c.pattern << " attrib " << c.attrib;
    }
    dos::ffblk blk;
    // Files match this pattern but no directory does, so the search fails as if nothing were
    // there.
    EXPECT_EQ(dos::findsubdirs("*.TXT", &blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::fileNotFound);
}

TEST_F(FindTest, NameSearchFindsWhatTheFullSearchFinds)
{
    t.symlink("sub", "dirlink");
    const int attribs[] = {dos::FA_NORMAL, dos::FA_DIREC, dos::FA_HIDDEN, dos::FA_SYSTEM,
                           dos::FA_DIREC | dos::FA_HIDDEN | dos::FA_SYSTEM};
    for (int attrib : attribs) {
        for (const char* pattern : {"*.*", "*.TXT", "SUB\\*.*"}) {
            // Fresh maps for each pair of flags and pattern, so names left from an earlier round
            // can't hide a missing one. Values keep only the kind bits, so read-only and archive
            // are not compared.
            std::map<std::string, int> full, named;
            dos::ffblk blk;
            for (int rc = dos::findfirst(pattern, &blk, attrib); rc == 0; rc = dos::findnext(&blk))
                full[blk.ff_name] = blk.ff_attrib & (dos::FA_DIREC | dos::FA_HIDDEN | dos::FA_SYSTEM);
            for (int rc = dos::findnames(pattern, &blk, attrib); rc == 0; rc = dos::findnext(&blk))
                named[blk.ff_name] = blk.ff_attrib & (dos::FA_DIREC | dos::FA_HIDDEN | dos::FA_SYSTEM);
            EXPECT_EQ(named, full) << pattern << " attrib " << attrib;
        }
    }
    // Order too, and what links lead to is still looked at.
    EXPECT_EQ(names("*.*", dos::FA_DIREC),
              (Names{"DIRLINK", "LINK.TXT", "MAKEFILE", "README.TXT", "RO.TXT", "SUB", "VERYLO~1.TEX"}));
    // The maps above sort their keys and so say nothing about order; here both searches are
    // compared as sequences.
    dos::ffblk blk;
    Names order;
    for (int rc = dos::findnames("*.*", &blk, dos::FA_DIREC); rc == 0; rc = dos::findnext(&blk))
        order.push_back(blk.ff_name);
    EXPECT_EQ(order, names("*.*", dos::FA_DIREC));
}

// The whole text of a stream, read in binary mode.
std::string contents(dos::File* f)
{
    // The text comes as the stream's own mode delivers it, so one opened for text has its line
    // ends already converted. A read of zero bytes ends the loop, and the stream stays open for
    // the caller to close.
    std::string text;
    char buf[64];
    std::size_t got;
    while ((got = dos::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    return text;
}

TEST_F(FindTest, WhatASearchFoundOpensForReadingAsItWasListed)
{
    dos::ffblk blk;
    EXPECT_EQ(dos::fopenfound(&blk, "rt"), nullptr);  // nothing found yet
    EXPECT_EQ(dos::doserrno(), dos::Error::invalidHandle);
    // Both kinds of search must leave a record that can be opened from. After the loop the record
    // belongs to the findnames search, which the steps below carry on.
    for (int (*search)(const char*, dos::ffblk*, int) : {dos::findfirst, dos::findnames}) {
        ASSERT_EQ(search("*.TXT", &blk, 0), 0);
        ASSERT_STREQ(blk.ff_name, "LINK.TXT");  // a link to a plain file is one
        dos::File* f = dos::fopenfound(&blk, "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(contents(f), "hello");
        dos::fclose(f);
        // Only plain reading is allowed through a found entry. A refused mode must not spoil the
        // record, since findnext goes on with it afterwards.
        for (const char* mode : {"r+t", "wt", "wb", "r+b", "x"}) {
            EXPECT_EQ(dos::fopenfound(&blk, mode), nullptr) << mode;
            EXPECT_EQ(dos::doserrno(), dos::Error::invalidHandle) << mode;
        }
    }
    ASSERT_EQ(dos::findnext(&blk), 0);
    ASSERT_STREQ(blk.ff_name, "README.TXT");
    // Put in its place after the listing: a FIFO is refused at once, never waited on.
    ASSERT_EQ(::unlink(t.host("readme.txt").c_str()), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing, so without the
    // refusal this test would hang here.
    ASSERT_EQ(::mkfifo(t.host("readme.txt").c_str(), 0644), 0);
    EXPECT_EQ(dos::fopenfound(&blk, "rt"), nullptr);
    EXPECT_EQ(dos::doserrno(), dos::Error::accessDenied);
    ASSERT_EQ(dos::findnext(&blk), 0);
    ASSERT_STREQ(blk.ff_name, "RO.TXT");
    ASSERT_EQ(::unlink(t.host("ro.txt").c_str()), 0);
    // The name is still in the search's list although the file is gone; the loss shows only when
    // the entry is opened.
    EXPECT_EQ(dos::fopenfound(&blk, "rt"), nullptr);
    EXPECT_EQ(dos::doserrno(), dos::Error::fileNotFound);
}

TEST_F(FindTest, WhatASearchFoundIsTestedAndNamedAsItWasListed)
{
    dos::ffblk blk;
    // Before any search has run, the record has no entry to test, which is told apart from a file
    // that can't be found.
    EXPECT_EQ(dos::accessfound(&blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::invalidHandle);
    ASSERT_EQ(dos::findnames("R*.TXT", &blk, 0), 0);
    ASSERT_STREQ(blk.ff_name, "README.TXT");
    EXPECT_EQ(dos::accessfound(&blk, 6), 0);
    dos::FileId found, named;
    // The identity reached through the record must equal the one reached by path, so callers can
    // mix both ways.
    ASSERT_EQ(dos::fileIdFound(&blk, &found), 0);
    ASSERT_EQ(dos::fileId("README.TXT", &named), 0);
    EXPECT_EQ(found, named);
    ASSERT_EQ(dos::findnext(&blk), 0);
    ASSERT_STREQ(blk.ff_name, "RO.TXT");
    EXPECT_EQ(dos::accessfound(&blk, 4), 0);
    EXPECT_EQ(dos::accessfound(&blk, 2), -1);  // read-only
    EXPECT_EQ(dos::doserrno(), dos::Error::accessDenied);
    ASSERT_EQ(::unlink(t.host("ro.txt").c_str()), 0);
    // The test asks the host at the time of the call and does not rely on what the listing showed.
    EXPECT_EQ(dos::accessfound(&blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::fileNotFound);
    EXPECT_EQ(dos::fileIdFound(&blk, &found), -1);
}

TEST_F(FindTest, AFoundFileInASubdirectoryOpensThere)
{
    // Written with a carriage return so the text mode opening below can be seen to turn the pair
    // into a single newline. The same content later marks the right file.
    t.write("sub/inner.c", "int x;\r\n");
    dos::ffblk blk;
    ASSERT_EQ(dos::findnames("SUB\\*.C", &blk, 0), 0);
    dos::File* f = dos::fopenfound(&blk, "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(contents(f), "int x;\n");
    dos::fclose(f);
    // Another directory put in its place since the listing: what opens is the
    // file listed (in the directory moved away), or nothing, never the other one.
    for (bool known : {false, true}) {
        SCOPED_TRACE(known ? "names known before" : "names read by the search");
        ASSERT_EQ(::rename(t.host("sub").c_str(), t.host("old").c_str()), 0);
        t.mkdir("sub");
        t.write("sub/inner.c", "other");
        ASSERT_EQ(::rename(t.host("sub").c_str(), t.host("new").c_str()), 0);
        ASSERT_EQ(::rename(t.host("old").c_str(), t.host("sub").c_str()), 0);
        // The wait leaves the folder unchanged long enough for the next search to keep its names,
        // so the search after that one can do without reading the folder.
        if (known) ::usleep(2100000);  // names read a tick after the last change are kept
        ASSERT_EQ(dos::findnames("SUB\\*.C", &blk, 0), 0);
        if (known) {
            ASSERT_EQ(dos::findnames("SUB\\*.C", &blk, 0), 0);  // from the names kept
        }
        // Now the path SUB leads to the other directory, while the record still stands for the
        // file in the one that was listed.
        ASSERT_EQ(::rename(t.host("sub").c_str(), t.host("old").c_str()), 0);
        ASSERT_EQ(::rename(t.host("new").c_str(), t.host("sub").c_str()), 0);
        // Either outcome is accepted, but if a stream opens it must give the text of the listed
        // file and not "other".
        if (dos::File* g = dos::fopenfound(&blk, "rt")) {
            EXPECT_EQ(contents(g), "int x;\n");
            dos::fclose(g);
        } else {
            EXPECT_EQ(dos::doserrno(), dos::Error::invalidHandle);
        }
        std::filesystem::remove_all(t.host("sub"));
        ASSERT_EQ(::rename(t.host("old").c_str(), t.host("sub").c_str()), 0);
    }
}

TEST_F(FindTest, RecordCarriesSizeAndDate)
{
    dos::ffblk blk;
    ASSERT_EQ(dos::findfirst("README.TXT", &blk, 0), 0);
    EXPECT_EQ(blk.ff_fsize, 5);
    // The top seven bits of the date count years from 1980, so a file made just now must give at
    // least 40.
    EXPECT_GE(blk.ff_fdate >> 9, 2020 - 1980);
    EXPECT_EQ(dos::findnext(&blk), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::noMoreFiles);
    // Asking again after the end must fail again, not start over or run past the list.
    EXPECT_EQ(dos::findnext(&blk), -1);
}

TEST_F(FindTest, FailuresSayWhy)
{
    dos::ffblk blk;
    // Three failures are kept apart: nothing matches in an existing directory, the directory is
    // missing, and the drive does not exist.
    EXPECT_EQ(dos::findfirst("*.XYZ", &blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::fileNotFound);
    EXPECT_EQ(dos::findfirst("NOSUCH\\*.*", &blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::pathNotFound);
    EXPECT_EQ(dos::findfirst("Q:\\*.*", &blk, 0), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::invalidDrive);
}

TEST_F(FindTest, AWalkIsRepeatableWhileTheTreeChanges)
{
    // Entries come from one reading of the directory: files made during the walk
    // do not join it, and the next walk lists them in order.
    dos::ffblk blk;
    ASSERT_EQ(dos::findfirst("*.TXT", &blk, 0), 0);
    // The new name sorts before LINK.TXT, where the walk already stands, and still must not
    // disturb the entries to come.
    t.write("aaa.txt", "");
    // The list starts with the entry findfirst already handed out; findnext only gives the ones
    // after it.
    Names rest{blk.ff_name};
    while (dos::findnext(&blk) == 0) rest.push_back(blk.ff_name);
    EXPECT_EQ(rest, (Names{"LINK.TXT", "README.TXT", "RO.TXT"}));
    EXPECT_EQ(names("*.TXT", 0), (Names{"AAA.TXT", "LINK.TXT", "README.TXT", "RO.TXT"}));
}

}  // namespace
