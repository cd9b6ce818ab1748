/*
 * Gives a test its own directory under the host's temporary folder and makes it drive C: for as
 * long as the object lives. The constructor creates the directory, installs a drive table that
 * names it and clears the armed faults; the destructor clears the faults and resets the table
 * before it deletes the tree. The helpers in between reach the host directly through host(),
 * without going through the drive table.
 */
#include "temp_drive.h"

#include "dos/drives.h"
#include "dos/faults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dos_testing {

namespace fs = std::filesystem;

TempDrive::TempDrive(std::vector<std::pair<char, std::string>> more)
{
    std::string pattern = (fs::temp_directory_path() / "kvw-dos-XXXXXX").string();
    // mkdtemp() replaces the X's inside pattern's own buffer, so from here on pattern names the
    // directory that was made.
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary directory";
    root_ = fs::canonical(pattern).string();
    std::vector<dos::DriveEntry> table{{'C', root_}};
    for (auto& [letter, folder] : more) {
        fs::create_directories(host(folder));
        table.push_back({letter, host(folder)});
    }
    EXPECT_EQ(dos::setDriveTable(table), 0);
    dos::clearFaults();
}

TempDrive::~TempDrive()
{
    dos::clearFaults();
    dos::resetDriveTable();
    std::error_code ec;
    // Read-only folders would keep their entries: open them up first.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory() follows links, and so would permissions(): without the link check, a link
        // to a folder outside the tree would get that folder's mode changed.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

std::string TempDrive::host(const std::string& relative) const
{
    return root_ + "/" + relative;
}

void TempDrive::write(const std::string& relative, const std::string& bytes) const
{
    std::ofstream out(host(relative), std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << relative;
}

std::string TempDrive::read(const std::string& relative) const
{
    std::ifstream in(host(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempDrive::mkdir(const std::string& relative) const
{
    std::error_code ec;
    fs::create_directories(host(relative), ec);
    ASSERT_FALSE(ec) << relative;
}

void TempDrive::fifo(const std::string& relative) const
{
    ASSERT_EQ(::mkfifo(host(relative).c_str(), 0644), 0);
}

void TempDrive::symlink(const std::string& target, const std::string& relative) const
{
    // target is stored as given, so a relative one resolves from the link's own folder, not from
    // root().
    ASSERT_EQ(::symlink(target.c_str(), host(relative).c_str()), 0);
}

void TempDrive::chmod(const std::string& relative, unsigned mode) const
{
    ASSERT_EQ(::chmod(host(relative).c_str(), mode), 0);
}

bool TempDrive::exists(const std::string& relative) const
{
    struct stat st {};
    // lstat() looks at the link itself, so a dangling link exists too.
    return ::lstat(host(relative).c_str(), &st) == 0;
}

}  // namespace dos_testing
