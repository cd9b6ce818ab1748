/*
 * Copies a stream in blocks into a file of a fresh temporary folder. keep() records the folder and
 * then the file as each is made, so the destructor removes just what exists, even after a failure
 * halfway. Call keep() once per object: the two names are all the destructor has to go by.
 */
#include "standard_input.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes all of bytes to fd; false with errno set when it could not.
bool writeAll(int fd, const char* bytes, std::size_t size)
{
    // A write may take only part of the block, so the loop goes on from the first byte not yet
    // taken.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the message.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

StandardInputCopy::~StandardInputCopy()
{
    // The file goes first, as rmdir removes only an empty folder.
    if (!file_.empty()) ::unlink(file_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

bool StandardInputCopy::keep(std::FILE* in, std::string& error)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/korvex-stdin-XXXXXX";
    // mkdtemp makes the folder for this process alone (mode 0700), under a name nobody had.
    if (!::mkdtemp(pattern.data())) {
        error = std::string("cannot keep standard input to search it: ") + std::strerror(errno);
        return false;
    }
    char real[PATH_MAX];
    folder_ = ::realpath(pattern.c_str(), real) ? std::string(real) : pattern;
    const std::string file = folder_ + "/stdin";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::string("cannot keep standard input to search it: ") + std::strerror(errno);
        return false;
    }
    file_ = file;
    char block[65536];
    bool copied = true;
    for (std::size_t got; copied && (got = std::fread(block, 1, sizeof block, in)) > 0;)
        copied = writeAll(fd, block, got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (copied && std::ferror(in)) {
        copied = false;
        errno = EIO;
    }
    const int why = errno;
    if (::close(fd) != 0 && copied) copied = false;
    if (!copied) {
        error =
            std::string("cannot keep standard input to search it: ") + std::strerror(copied ? errno : why);
        return false;
    }
    return true;
}
