// A fresh directory under the system's temporary directory, removed with
// everything in it at the end; shared by the platform layers' tests.
#pragma once

#include <filesystem>

namespace platformtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace platformtest
