#include "page_copy.h"

#include "dos/error.h"
#include "dos/overwrite_page.h"
#include "drive_state.h"
#include "fault_state.h"
#include "host_facts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dos::detail {

namespace {

// Reads exactly the page at offset (fewer bytes only at the end); -1 on failure.
ssize_t readPage(int fd, char* page, off_t offset)
{
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(overwritePage)) {
        const std::size_t room = readAllowance(static_cast<std::size_t>(overwritePage) - got);
        if (room == 0) return -1;  // an armed read fault has used up its bytes
        const ssize_t n = ::pread(fd, page + got, room, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        useReadAllowance(static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// One host write of the whole page: a kill comes before it or after it.
bool writePage(int fd, const char* page, std::size_t size, off_t offset)
{
    // An armed disk-full fault takes what fits, as a full disk would.
    const std::size_t granted = takeWriteAllowance(size);
    std::size_t done = 0;
    while (done < granted) {
        const ssize_t n = ::pwrite(fd, page + done, granted - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? writeErrorOf(errno) : Error::diskFull);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (granted < size) fail(Error::diskFull);
    return granted == size;
}

}  // namespace

int copyPages(int from, int to)
{
    struct stat st {};
    if (::fstat(from, &st) != 0) return fail(Error::readFault);
    const off_t length = st.st_size;
    const off_t half = (length / overwritePage / 2) * overwritePage;
    passFaultPoint("overwrite.begin");
    char page[overwritePage];
    off_t at = 0;
    for (;;) {
        if (at == half) passFaultPoint("overwrite.half");
        const ssize_t got = readPage(from, page, at);
        if (got < 0) return fail(Error::readFault);
        if (got == 0) break;
        if (!writePage(to, page, static_cast<std::size_t>(got), at)) return -1;
        at += got;
        if (got < overwritePage) break;
    }
    passFaultPoint("overwrite.written");
    if (::ftruncate(to, at) != 0) return fail(writeErrorOf(errno));
    passFaultPoint("overwrite.cut");
    return 0;
}

}  // namespace dos::detail
