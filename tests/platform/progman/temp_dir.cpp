/*
 * Makes a uniquely named directory through mkdtemp and deletes its whole tree on destruction; when
 * creation fails, path() stays empty, which callers have to check and the destructor takes as
 * nothing to remove.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace platformtest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kvw-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!path_.empty()) {
        // A test may have left a directory without write permission.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace platformtest
