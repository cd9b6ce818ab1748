// The program's own files and folders on the host: used only while they are
// the user's own and private, as the open descriptor tells; the time a file
// was made; a disk that fills up under them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dos/error.h"
#include "dos/faults.h"
#include "dos/host_file.h"
#include "temp_drive.h"
#include "test_names.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned otherUser = 65534;

// An entry "E" a case makes, and what is to be made of it.
template <class Expected>
struct Entry {
    const char* what;
    std::function<void(const dos_testing::TempDrive&)> make;
    bool needsRoot;  // only root can give it another owner
    Expected expected;
};

template <class Expected>
void PrintTo(const Entry<Expected>& e, std::ostream* os)
{
    *os << e.what;
}

void privateFile(const dos_testing::TempDrive& d, const std::string& name)
{
    d.write(name, "ours\n");
    d.chmod(name, 0600);
}

using OwnFileEntry = Entry<dos::OwnFile>;
class OwnFiles : public ::testing::TestWithParam<OwnFileEntry> {};

// Whatever stands at the name, it is used only when it is a plain file of
// ours that nobody else may write, and is never followed when it is a link.
TEST_P(OwnFiles, AreUsedOnlyWhenPlainAndPrivate)
{
    const OwnFileEntry& entry = GetParam();
    const dos::OwnFile expected = entry.expected;
    if (entry.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    dos_testing::TempDrive drive;
    entry.make(drive);
    for (const dos::HostFile::Mode mode : {dos::HostFile::Mode::read, dos::HostFile::Mode::readWrite}) {
        dos::HostFile file;
        EXPECT_EQ(dos::openOwnFile(drive.host("E"), mode, file), expected);
        EXPECT_EQ(file.isOpen(), expected == dos::OwnFile::opened);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OwnFiles,
    ::testing::Values(
        OwnFileEntry{"a private file of ours", [](auto& d) { privateFile(d, "E"); }, false,
                     dos::OwnFile::opened},
        OwnFileEntry{"one others may read", [](auto& d) { privateFile(d, "E"), d.chmod("E", 0644); }, false,
                     dos::OwnFile::opened},
        OwnFileEntry{"one the group may write", [](auto& d) { privateFile(d, "E"), d.chmod("E", 0620); },
                     false, dos::OwnFile::notPrivate},
        OwnFileEntry{"one anybody may write", [](auto& d) { privateFile(d, "E"), d.chmod("E", 0602); }, false,
                     dos::OwnFile::notPrivate},
        OwnFileEntry{"a link to a private file of ours",
                     [](auto& d) { privateFile(d, "REAL"), d.symlink("REAL", "E"); }, false,
                     dos::OwnFile::notPrivate},
        OwnFileEntry{"a FIFO", [](auto& d) { d.fifo("E"); }, false, dos::OwnFile::notPrivate},
        OwnFileEntry{"a folder", [](auto& d) { d.mkdir("E"); }, false, dos::OwnFile::notPrivate},
        OwnFileEntry{"another user's file",
                     [](auto& d) {
                         privateFile(d, "E");
                         ASSERT_EQ(::chown(d.host("E").c_str(), otherUser, otherUser), 0);
                     },
                     true, dos::OwnFile::notPrivate},
        OwnFileEntry{"nothing", [](auto&) {}, false, dos::OwnFile::absent}),
    testnames::ByWhat());

using FolderEntry = Entry<dos::FolderState>;
class StateFolders : public ::testing::TestWithParam<FolderEntry> {};

// A folder of records is ours only while nobody else can have put anything in it.
TEST_P(StateFolders, ArePrivateOnlyWhenOursAlone)
{
    const FolderEntry& entry = GetParam();
    const dos::FolderState expected = entry.expected;
    if (entry.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    dos_testing::TempDrive drive;
    entry.make(drive);
    EXPECT_EQ(dos::privateFolderState(drive.host("E")), expected);
    // Made again, it stays as it is: only a private folder is taken.
    EXPECT_EQ(dos::makePrivateFolder(drive.host("E")) == 0, expected != dos::FolderState::notPrivate);
    EXPECT_EQ(dos::privateFolderState(drive.host("E")) == dos::FolderState::privateFolder,
              expected != dos::FolderState::notPrivate);
}

void privateFolder(const dos_testing::TempDrive& d, const std::string& name)
{
    d.mkdir(name);
    d.chmod(name, 0700);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StateFolders,
    ::testing::Values(
        FolderEntry{"a private folder of ours", [](auto& d) { privateFolder(d, "E"); }, false,
                    dos::FolderState::privateFolder},
        FolderEntry{"one others may enter", [](auto& d) { privateFolder(d, "E"), d.chmod("E", 0755); }, false,
                    dos::FolderState::notPrivate},
        FolderEntry{"one the group may list", [](auto& d) { privateFolder(d, "E"), d.chmod("E", 0740); },
                    false, dos::FolderState::notPrivate},
        FolderEntry{"a link to a private folder of ours",
                    [](auto& d) { privateFolder(d, "REAL"), d.symlink("REAL", "E"); }, false,
                    dos::FolderState::notPrivate},
        FolderEntry{"a file", [](auto& d) { privateFile(d, "E"); }, false, dos::FolderState::notPrivate},
        FolderEntry{"another user's folder",
                    [](auto& d) {
                        privateFolder(d, "E");
                        ASSERT_EQ(::chown(d.host("E").c_str(), otherUser, otherUser), 0);
                    },
                    true, dos::FolderState::notPrivate},
        FolderEntry{"nothing", [](auto&) {}, false, dos::FolderState::absent}),
    testnames::ByWhat());

// A file removed and made again may get its inode number back; the time it
// was made tells the two apart where the file system keeps one.
TEST(HostFacts, TellAFileMadeAgainFromTheOneBefore)
{
    dos_testing::TempDrive drive;
    privateFile(drive, "A");
    dos::HostFacts before, after, open;
    ASSERT_EQ(dos::hostFacts(drive.host("A"), &before), 0);
    if (before.bornAt < 0) GTEST_SKIP() << "this file system keeps no time of making";
    EXPECT_TRUE(before.privateFile());
    EXPECT_EQ(before.size, 5);
    EXPECT_EQ(before.owner, ::geteuid());
    dos::FileId id;
    ASSERT_EQ(dos::hostFileId(drive.host("A"), &id), 0);
    EXPECT_EQ(before.id, id);

    fs::remove(drive.host("A"));
    // Made once the clock file systems stamp files by has moved on.
    timespec now{};
    do ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    while (now.tv_sec * 1000000000LL + now.tv_nsec <= before.bornAt);
    privateFile(drive, "A");
    ASSERT_EQ(dos::hostFacts(drive.host("A"), &after), 0);
    EXPECT_GT(after.bornAt, before.bornAt);
    dos::HostFile file;
    ASSERT_EQ(dos::openOwnFile(drive.host("A"), dos::HostFile::Mode::read, file), dos::OwnFile::opened);
    ASSERT_EQ(file.facts(&open), 0);
    EXPECT_EQ(open.bornAt, after.bornAt);
    EXPECT_EQ(open.id, after.id);
    EXPECT_EQ(file.hostPath(), fs::canonical(drive.host("A")).string());
}

TEST(HostFiles, AFullDiskRefusesWhatIsAddedAndKeepsWhatWasThere)
{
    dos_testing::TempDrive drive;
    privateFile(drive, "A");
    dos::HostFile file;
    ASSERT_EQ(dos::openOwnFile(drive.host("A"), dos::HostFile::Mode::readWrite, file), dos::OwnFile::opened);
    dos::failHostAppendsAfter(1);
    EXPECT_EQ(file.append("one\n", false), 0);
    EXPECT_EQ(file.append("two\n", false), -1);
    EXPECT_EQ(dos::doserrno(), dos::Error::diskFull);
    dos::clearFaults();
    EXPECT_EQ(file.append("three\n", false), 0);
    EXPECT_EQ(drive.read("A"), "ours\none\nthree\n");
}

TEST(HostFiles, AreMovedOnlyToAFreeName)
{
    dos_testing::TempDrive drive;
    privateFile(drive, "A");
    privateFile(drive, "TAKEN");
    EXPECT_EQ(dos::moveHostFile(drive.host("A"), drive.host("TAKEN")), -1);
    EXPECT_EQ(drive.read("A"), "ours\n");
    EXPECT_EQ(dos::moveHostFile(drive.host("A"), drive.host("FREE")), 0);
    EXPECT_FALSE(drive.exists("A"));
    EXPECT_EQ(drive.read("FREE"), "ours\n");
}

}  // namespace
