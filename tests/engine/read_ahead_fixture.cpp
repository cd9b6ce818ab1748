#include "read_ahead_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

void setFolderTimes(const std::filesystem::path& root, bool atRest)
{
    std::vector<std::filesystem::path> folders{root};
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_directory() && !e.is_symlink()) folders.push_back(e.path());
    const std::time_t now = ::time(nullptr);
    for (const std::filesystem::path& f : folders) {
        timespec times[2] = {{0, UTIME_OMIT}, {atRest ? now - 3600 : now + 3600, 0}};
        ::utimensat(AT_FDCWD, f.c_str(), times, 0);
    }
    // The change time is now: at rest once the file system's clock tick has
    // passed (20 ms where times are fine).
    if (atRest) std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void ReadAheadTest::SetUp()
{
    EngineTest::SetUp();
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: nothing is read ahead";
}
