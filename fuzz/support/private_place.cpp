/*
 * Gives the process one private directory tree, built lazily and kept in a single shared string.
 * The first privatePlace() call makes the tree and points the home and XDG variables into it;
 * later calls return the same path. writePrivateFile() goes through that call, so it needs no
 * setup beforehand.
 */
#include "support/private_place.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzing {

namespace {

std::string place;

void removePlace()
{
    std::error_code error;
    if (!place.empty()) std::filesystem::remove_all(place, error);
}

void makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0) broken(("cannot make " + path).c_str());
}

}  // namespace

const std::string& privatePlace()
{
    if (!place.empty()) return place;
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR gives way to /tmp, so the path does not depend on the working directory.
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/korvex-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) broken("cannot make a private folder for fuzzing");
    // Set only once mkdtemp has filled in the pattern, so a non-empty place names a folder that
    // was made.
    place = pattern;
    std::atexit(removePlace);
    for (const char* folder : {"state", "run", "config", "home"}) makeFolder(place + "/" + folder);
    ::setenv("XDG_STATE_HOME", (place + "/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (place + "/run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (place + "/config").c_str(), 1);
    ::setenv("HOME", (place + "/home").c_str(), 1);
    return place;
}

std::string writePrivateFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = privatePlace() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) broken(("cannot write " + path).c_str());
    // A write may take fewer bytes than asked: of 10, if 4 go first, the next starts at data + 4
    // with 6 left.
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0) broken(("cannot write " + path).c_str());
        done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
    return path;
}

void broken(const char* what)
{
    std::fprintf(stderr, "fuzzing: %s\n", what);
    // abort() runs no atexit handlers, so removePlace is not called on this path.
    std::abort();
}

}  // namespace fuzzing
