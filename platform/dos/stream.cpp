// Buffered text and binary streams over host file descriptors.
#include "dos/stream.h"

#include "dos/datetime.h"
#include "dos/find.h"
#include "dos/names.h"
#include "drive_state.h"
#include "emptying.h"
#include "fault_state.h"
#include "find_state.h"
#include "host_dir.h"
#include "host_facts.h"
#include "page_copy.h"
#include "simd/byte_steps.h"
#include "stream_state.h"
#include "update_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dos {

using namespace detail;

namespace {

// Leaves new elements uninitialised: the read buffer is filled by read() at once,
// and zeroing 64 KiB for every refill would cost more than the read.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {}
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

}  // namespace

class File {
public:
    int fd = -1;
    bool text = true;
    bool canRead = false;
    bool canWrite = false;
    bool atEnd = false;      // end-of-data indicator
    bool failed = false;     // error indicator
    bool writeLost = false;  // some data given to the stream never reached the host
    bool endOfText = false;  // a Ctrl-Z was read in text mode
    std::vector<unsigned char, UninitialisedAllocator<unsigned char>> in;
    std::size_t inPos = 0;
    // Where the next CR or Ctrl-Z of the read-ahead lies (its size: none), so a
    // text read need not look for them in every record; -1 or below inPos: not
    // known yet.
    long nextSpecial = -1;
    long nextStop = -1;  // the same for the next Ctrl-Z or CR that is not the first half of a CR LF
    std::string out;     // host bytes waiting to be written
    // For a stream that only reads: the file's length when it was opened, and how
    // far the reads have come (-1: not known). A read that comes short exactly at
    // that length has met the end, so the stream need not ask the host again.
    long long openLength = -1;
    long long hostAt = 0;
    bool hostEnd = false;
    bool timePending = false;
    std::uint16_t pendingDate = 0, pendingTime = 0;
    // The host path the descriptor was last found under (empty: not asked yet).
    // Only a hint: it counts while that name still leads to the file.
    std::string hostPath;
    std::shared_ptr<CutToNothing> emptying;  // emptyLater's cut, until it is waited for
};

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
constexpr int ctrlZ = 0x1A;

Error openErrorOf(int err)
{
    switch (err) {
    case ENOENT: return Error::fileNotFound;
    case ENOTDIR: return Error::pathNotFound;
    case ENOSPC:
    case EDQUOT: return Error::diskFull;
    default: return Error::accessDenied;
    }
}

// Writes the waiting bytes; what the host refuses is lost, and the stream says so.
bool flushOut(File* f)
{
    std::size_t done = 0;
    while (done < f->out.size()) {
        ssize_t n = ::write(f->fd, f->out.data() + done, f->out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            setDoserrno(n < 0 ? writeErrorOf(errno) : Error::diskFull);
            f->failed = f->writeLost = true;
            f->out.clear();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    f->out.clear();
    f->hostAt = -1;
    return true;
}

// Drops read-ahead so the host position is the stream's position again.
bool dropReadAhead(File* f)
{
    std::size_t unread = f->in.size() - f->inPos;
    f->in.clear();
    f->inPos = 0;
    f->nextSpecial = f->nextStop = -1;
    f->hostAt = -1;
    f->hostEnd = false;
    return unread == 0 || ::lseek(f->fd, -static_cast<off_t>(unread), SEEK_CUR) >= 0;
}

// Queues host bytes; returns how many were taken (all of them unless the disk is full).
std::size_t putRaw(File* f, const char* p, std::size_t n)
{
    if (f->writeLost) {
        setDoserrno(Error::writeFault);
        return 0;
    }
    if (!f->in.empty() && !dropReadAhead(f)) {
        f->failed = true;
        setDoserrno(Error::writeFault);
        return 0;
    }
    f->endOfText = false;
    std::size_t granted = takeWriteAllowance(n);
    f->out.append(p, granted);
    if (granted < n) {
        setDoserrno(Error::diskFull);
        f->failed = f->writeLost = true;
        flushOut(f);
        return granted;
    }
    if (f->out.size() >= bufferSize && !flushOut(f)) return 0;
    return n;
}

// Writes caller bytes, LF as CR LF in text mode; returns how many caller bytes went out whole.
std::size_t putCooked(File* f, const char* p, std::size_t n)
{
    if (!f->canWrite) {
        f->failed = true;
        setDoserrno(Error::invalidHandle);
        return 0;
    }
    std::size_t done = 0;
    while (done < n) {
        const char* nl = f->text ? static_cast<const char*>(std::memchr(p + done, '\n', n - done)) : nullptr;
        std::size_t segment = nl ? static_cast<std::size_t>(nl - (p + done)) : n - done;
        std::size_t got = putRaw(f, p + done, segment);
        done += got;
        if (got < segment) return done;
        if (nl) {
            if (putRaw(f, "\r\n", 2) < 2) return done;
            ++done;
        }
    }
    return done;
}

// Next host byte, or EOF.
int getRaw(File* f)
{
    if (f->inPos == f->in.size()) {
        if (!f->out.empty() && !flushOut(f)) return EOF;
        f->in.resize(bufferSize);
        f->inPos = 0;
        f->nextSpecial = f->nextStop = -1;
        const std::size_t room = readAllowance(bufferSize);
        ssize_t n = -1;  // stays a failure when an armed read fault has used up its bytes
        if (f->hostEnd) {
            n = 0;
        } else if (room > 0) {
            do n = ::read(f->fd, f->in.data(), room);
            while (n < 0 && errno == EINTR);
        }
        if (n > 0) {
            useReadAllowance(static_cast<std::size_t>(n));
            if (f->hostAt >= 0) {
                f->hostAt += n;
                // A plain file's read comes short only at its end; one that stops
                // where the file ended when it was opened, is there.
                f->hostEnd = !f->canWrite && static_cast<std::size_t>(n) < room && f->hostAt == f->openLength;
            }
        }
        if (n <= 0) {
            f->in.clear();
            if (n < 0) {
                f->failed = true;
                setDoserrno(Error::readFault);
            } else {
                f->atEnd = true;
            }
            return EOF;
        }
        f->in.resize(static_cast<std::size_t>(n));
    }
    return f->in[f->inPos++];
}

// Next caller byte: in text mode CRs vanish and Ctrl-Z ends the data.
int getCooked(File* f)
{
    if (!f->canRead) {
        f->failed = true;
        setDoserrno(Error::invalidHandle);
        return EOF;
    }
    for (;;) {
        if (f->endOfText) {
            f->atEnd = true;
            return EOF;
        }
        int c = getRaw(f);
        if (c == EOF || !f->text) return c;
        if (c == '\r') continue;
        if (c == ctrlZ) {
            f->endOfText = true;
            --f->inPos;  // the position stays on the Ctrl-Z
            continue;
        }
        return c;
    }
}

// How many bytes of the read-ahead, from the current position, need no
// translation: in text mode up to the next CR or Ctrl-Z, in binary mode all.
std::size_t plainSpan(File* f)
{
    if (!f->canRead || f->endOfText || f->inPos >= f->in.size()) return 0;
    std::size_t span = f->in.size() - f->inPos;
    if (f->text) {
        const long at = static_cast<long>(f->inPos);
        if (f->nextSpecial < at)
            f->nextSpecial =
                at + static_cast<long>(simd::firstOfTwo(f->in.data() + f->inPos, span, '\r', ctrlZ));
        span = static_cast<std::size_t>(f->nextSpecial - at);
    }
    return span;
}

// How many bytes of the read-ahead, from the current position, read as they
// stand but for the CR of each CR LF pair: in text mode up to the next Ctrl-Z
// and the next CR not followed by an LF within the read-ahead; in binary mode all.
std::size_t lineSpan(File* f)
{
    const std::size_t plain = plainSpan(f);
    if (!f->text || plain == 0 || f->inPos + plain == f->in.size() || f->in[f->inPos + plain] != '\r')
        return plain;
    const long at = static_cast<long>(f->inPos);
    if (f->nextStop < at) {
        const unsigned char* const data = f->in.data();
        const std::size_t size = f->in.size();
        std::size_t i = f->inPos + plain;  // a CR
        while (i + 1 < size && data[i] == '\r' && data[i + 1] == '\n')
            i += 2 + simd::firstOfTwo(data + i + 2, size - i - 2, '\r', ctrlZ);
        f->nextStop = static_cast<long>(i);
    }
    return static_cast<std::size_t>(f->nextStop - at);
}

// Copies up to max bytes straight from the read-ahead while they need no
// translation (with stopAtLf, up to and including the next LF). The byte-wise
// getCooked handles everything else; this only spares it the common bytes.
// Returns the number copied.
std::size_t takePlain(File* f, void* dest, std::size_t max, bool stopAtLf)
{
    std::size_t span = std::min(max, plainSpan(f));
    if (span == 0) return 0;
    const unsigned char* from = f->in.data() + f->inPos;
    if (stopAtLf) {
        if (const void* lf = std::memchr(from, '\n', span))
            span = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - from) + 1;
    }
    std::memcpy(dest, from, span);
    f->inPos += span;
    return span;
}

bool parseMode(const char* mode, int& flags, bool& text, bool& read, bool& write)
{
    if (!mode) return false;
    std::string m = mode;
    bool plus = m.find('+') != std::string::npos;
    bool binary = m.find('b') != std::string::npos;
    bool exclusive = m.find('x') != std::string::npos;
    if (m.empty() || m.find_first_not_of("rw+tbx") != std::string::npos ||
        m.find_first_of("rw", 1) != std::string::npos || (binary && m.find('t') != std::string::npos) ||
        (exclusive && m[0] != 'w'))
        return false;
    text = !binary;
    if (m[0] == 'r') {
        flags = plus ? O_RDWR : O_RDONLY;
        read = true;
        write = plus;
    } else if (m[0] == 'w') {
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
        read = plus;
        write = true;
    } else {
        return false;
    }
    return true;
}

// Whether the existing entry at host may be opened (for writing too with
// write); records why not otherwise.
bool openable(int atFd, const std::string& host, const std::string& name, bool write)
{
    EntryInfo info = entryInfoAt(atFd, host.c_str(), name, write);
    if (!info.exists || info.isDir() || info.isSystem() || (write && (info.attrib & FA_RDONLY))) {
        fail(info.exists ? Error::accessDenied : Error::fileNotFound);
        return false;
    }
    return true;
}

// Opens the host entry host (relative to the open directory atFd, or AT_FDCWD;
// named name in its directory) as parsed from a mode. exists: the entry is
// there, as a look just told; type: its kind as its directory's listing gave it
// (DT_UNKNOWN when not known).
File* openHost(int atFd, const std::string& host, const std::string& name, bool exists, unsigned char type,
               int flags, bool text, bool read, bool write)
{
    if (exists && (flags & O_EXCL)) {
        fail(Error::accessDenied);
        return nullptr;
    }
    // Never open what is not a plain file: a FIFO or device could hang the
    // caller. Reading needs no read-only bit, only what kind of entry this is,
    // and the directory's listing, just checked as current, tells a plain
    // file already: that look at the entry is spared.
    const bool knownPlain = exists && !write && type == DT_REG;
    if (exists && !knownPlain && !openable(atFd, host, name, write)) return nullptr;
    if (!exists && !isValidDosName(upperDos(name))) {
        fail(Error::accessDenied);
        return nullptr;
    }
    // An exclusive create makes a private file: it holds a copy of some other file's text.
    const mode_t newMode = (flags & O_EXCL) ? 0600 : 0666;
    const int hostFlags = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    if (!exists && (flags & O_CREAT)) {
        // A new entry (only fopen makes one, by its full host path) is the
        // program's own change to its directory.
        changeEntries({EntryChange::adding(host)}, [&] {
            fd = ::openat(atFd, host.c_str(), hostFlags, newMode);
            return fd < 0 ? -1 : 0;
        });
    } else {
        fd = ::openat(atFd, host.c_str(), hostFlags, newMode);
    }
    if (fd < 0) {
        const int err = errno;
        // The failure is told as the look before the open would have told it.
        if (!knownPlain || openable(atFd, host, name, write)) fail(openErrorOf(err));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(Error::accessDenied);
        return nullptr;
    }
    // O_NONBLOCK only guarded the open itself against a FIFO put in the file's
    // place; it has no effect on a regular file's reads and writes, so it stays.
    File* f = new File;
    f->fd = fd;
    f->text = text;
    f->canRead = read;
    f->canWrite = write;
    if (!write) f->openLength = st.st_size;
    return f;
}

}  // namespace

File* fopen(const char* path, const char* mode)
{
    int flags = 0;
    bool text = true, read = false, write = false;
    if (!path || !*path || !parseMode(mode, flags, text, read, write)) {
        fail(Error::invalidHandle);
        return nullptr;
    }
    Resolved r;
    if (resolve(path, r, (flags & O_CREAT) != 0) != 0) return nullptr;
    return openHost(AT_FDCWD, r.host(), r.lastName(), r.lastExists, r.lastType, flags, text, read, write);
}

File* fopenfound(const ffblk* found, const char* mode)
{
    int flags = 0;
    bool text = true, read = false, write = false;
    int atFd = AT_FDCWD;
    std::string name;
    unsigned char type = DT_UNKNOWN;
    if (!parseMode(mode, flags, text, read, write) || write || !foundEntry(found, atFd, name, type)) {
        fail(Error::invalidHandle);
        return nullptr;
    }
    return openHost(atFd, name, name, true, type, flags, text, read, write);
}

int fclose(File* f)
{
    if (!f) return EOF;
    finishEmptying(f);
    if (!f->out.empty()) flushOut(f);
    if (f->timePending) {
        timespec times[2];
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = fromPacked(f->pendingDate, f->pendingTime);
        times[1].tv_nsec = 0;
        ::futimens(f->fd, times);
    }
    bool closed = ::close(f->fd) == 0;
    bool lost = f->writeLost || (!closed && f->canWrite);
    if (!closed && f->canWrite) setDoserrno(Error::writeFault);
    delete f;
    return lost ? EOF : 0;
}

int fgetc(File* f)
{
    return f ? getCooked(f) : EOF;
}

namespace {

// The read-ahead from the current position, as far as spanOf(f) says it may be
// shown; and passing over the first n bytes of what it shows.
std::size_t peekWith(File* f, const char** data, std::size_t (*spanOf)(File*))
{
    if (data) *data = nullptr;
    if (!f || !data) return 0;
    const std::size_t span = spanOf(f);
    *data = reinterpret_cast<const char*>(f->in.data() + f->inPos);
    return span;
}

void skipWith(File* f, std::size_t n, std::size_t (*spanOf)(File*))
{
    if (f) f->inPos += std::min(n, spanOf(f));
}

}  // namespace

std::size_t fpeek(File* f, const char** data)
{
    return peekWith(f, data, plainSpan);
}
void fskip(File* f, std::size_t n)
{
    skipWith(f, n, plainSpan);
}
std::size_t fpeekLines(File* f, const char** data)
{
    return peekWith(f, data, lineSpan);
}
void fskipLines(File* f, std::size_t n)
{
    skipWith(f, n, lineSpan);
}

char* fgets(char* buf, int size, File* f, int* length)
{
    if (length) *length = 0;
    if (!buf || size <= 0 || !f) return nullptr;
    bool wasFailed = f->failed;
    f->failed = false;
    int n = 0;
    while (n < size - 1) {
        std::size_t plain = takePlain(f, buf + n, static_cast<std::size_t>(size - 1 - n), true);
        n += static_cast<int>(plain);
        if (plain > 0 && (buf[n - 1] == '\n' || n == size - 1)) break;
        int c = getCooked(f);
        if (c == EOF) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    if (length) *length = n;
    bool readFailed = f->failed;
    f->failed = f->failed || wasFailed;
    return n == 0 || readFailed ? nullptr : buf;
}

std::size_t fread(void* buf, std::size_t size, std::size_t n, File* f)
{
    if (!buf || !f || size == 0) return 0;
    auto* p = static_cast<unsigned char*>(buf);
    std::size_t total = size * n, got = 0;
    while (got < total) {
        got += takePlain(f, p + got, total - got, false);
        if (got == total) break;
        int c = getCooked(f);
        if (c == EOF) break;
        p[got++] = static_cast<unsigned char>(c);
    }
    return got / size;
}

int fputc(int c, File* f)
{
    char ch = static_cast<char>(c);
    return f && putCooked(f, &ch, 1) == 1 ? static_cast<unsigned char>(ch) : EOF;
}

int fputs(const char* s, File* f)
{
    if (!s || !f) return EOF;
    std::size_t n = std::strlen(s);
    return putCooked(f, s, n) == n ? 0 : EOF;
}

std::size_t fwrite(const void* buf, std::size_t size, std::size_t n, File* f)
{
    if (!buf || !f || size == 0) return 0;
    return putCooked(f, static_cast<const char*>(buf), size * n) / size;
}

int fprintf(File* f, const char* format, ...)
{
    if (!f || !format) return -1;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return -1;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return putCooked(f, text.data(), static_cast<std::size_t>(length)) == static_cast<std::size_t>(length)
               ? length
               : -1;
}

int fflush(File* f)
{
    if (!f) return EOF;
    if (!f->out.empty()) flushOut(f);
    return f->writeLost ? EOF : 0;
}

namespace {

int syncResult(File* f, int err)
{
    if (err == 0) return 0;
    setDoserrno(writeErrorOf(err));
    f->failed = f->writeLost = true;
    return EOF;
}

}  // namespace

int fsync(File* f)
{
    if (fflush(f) != 0) return EOF;
    if (syncFails()) return syncResult(f, EIO);
    return syncResult(f, syncToDisk(f->fd, SyncOf::data));
}

namespace detail {

int flushedDescriptor(File* f)
{
    return fflush(f) == 0 ? f->fd : -1;
}

void syncFailed(File* f, int err)
{
    syncResult(f, err);
}

}  // namespace detail

int feof(File* f)
{
    return f && f->atEnd ? 1 : 0;
}
int ferror(File* f)
{
    return f && f->failed ? 1 : 0;
}

long ftell(File* f)
{
    if (!f) return -1;
    off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    if (at < 0) return -1;
    return static_cast<long>(at) - static_cast<long>(f->in.size() - f->inPos) +
           static_cast<long>(f->out.size());
}

int fseek(File* f, long offset, int whence)
{
    if (!f) return -1;
    if (!f->out.empty() && !flushOut(f)) return -1;
    if (whence == SEEK_CUR) offset -= static_cast<long>(f->in.size() - f->inPos);
    f->in.clear();
    f->inPos = 0;
    f->nextSpecial = f->nextStop = -1;
    f->hostEnd = false;
    const off_t at = ::lseek(f->fd, offset, whence);
    f->hostAt = at;
    if (at < 0) {
        f->failed = true;
        return fail(Error::readFault);
    }
    f->atEnd = false;
    f->endOfText = false;
    return 0;
}

void rewind(File* f)
{
    if (fseek(f, 0, SEEK_SET) == 0) f->failed = false;
}

int chsize(File* f, long size)
{
    if (!f || !f->canWrite || size < 0) return fail(Error::invalidHandle);
    if (fflush(f) != 0) return -1;
    // A file of that size already is left alone: the host would still look
    // for blocks past the end to free.
    struct stat st {};
    if (::fstat(f->fd, &st) == 0 && st.st_size == size) return 0;
    if (::ftruncate(f->fd, size) != 0) {
        f->failed = f->writeLost = true;
        return fail(writeErrorOf(errno));
    }
    return 0;
}

int fileIdOf(File* f, FileId* id)
{
    struct stat st {};
    if (!f || !id || ::fstat(f->fd, &st) != 0) return fail(Error::invalidHandle);
    *id = idOf(st);
    return 0;
}

long long birthTimeOf(File* f)
{
    struct statx sx {};
    if (!f || ::statx(f->fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return -1;
    return static_cast<long long>(sx.stx_btime.tv_sec) * 1000000000LL + sx.stx_btime.tv_nsec;
}

namespace {

// Whether the host name path leads to the file open as fd.
bool leadsTo(const std::string& path, int fd)
{
    struct stat mine {
    }, named{};
    return path[0] == '/' && ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
           mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

}  // namespace

int hostPathOf(File* f, std::string& path)
{
    path.clear();
    if (!f) return fail(Error::invalidHandle);
    // A rewrite asks for a file's name several times: the name found last time
    // is taken while it leads to the file, which spares asking the kernel.
    if (!f->hostPath.empty() && leadsTo(f->hostPath, f->fd)) {
        path = f->hostPath;
        return 0;
    }
    f->hostPath.clear();
    const std::string link = "/proc/self/fd/" + std::to_string(f->fd);
    char buffer[4096];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return fail(Error::invalidHandle);
    path.assign(buffer, static_cast<std::size_t>(n));
    // The name must still lead to this file (a removed one is only shown with a mark).
    if (!leadsTo(path, f->fd)) {
        path.clear();
        return fail(Error::fileNotFound);
    }
    f->hostPath = path;
    return 0;
}

namespace {

// What the stream has read ahead is stale: the next read asks the host.
void forgetReadAhead(File* f)
{
    f->in.clear();
    f->inPos = 0;
    f->nextSpecial = f->nextStop = -1;
    f->hostEnd = false;
    f->hostAt = -1;
}

}  // namespace

void emptyLater(File* f)
{
    if (!f || !f->canWrite || f->emptying) return;
    f->out.clear();  // bytes nobody needs
    forgetReadAhead(f);
    f->emptying = cutLater(f->fd);
}

int finishEmptying(File* f)
{
    if (!f || !f->emptying) return 0;
    const int err = waitForCut(*f->emptying);
    f->emptying.reset();
    if (err != 0) return fail(writeErrorOf(err));
    return 0;
}

int overwrite(File* f, File* source)
{
    if (!f || !source || !f->canWrite || f->text || source->text) return fail(Error::invalidHandle);
    if (fflush(f) != 0 || fflush(source) != 0) return -1;
    // The copy goes by position: what either stream has read ahead is stale.
    for (File* stream : {f, source}) forgetReadAhead(stream);
    if (detail::copyPages(source->fd, f->fd) != 0) {
        f->failed = f->writeLost = true;
        return -1;
    }
    return 0;
}

int lockForUpdate(File* f)
{
    if (!f || !f->canWrite) return fail(Error::invalidHandle);
    return takeUpdateLock(f->fd);
}

void unlockForUpdate(File* f)
{
    if (f) releaseUpdateLock(f->fd);
}

bool lockedElsewhere(File* f)
{
    return f && updateLockHeldElsewhere(f->fd);
}

int getftime(File* f, std::uint16_t* date, std::uint16_t* time)
{
    struct stat st {};
    if (!f || ::fstat(f->fd, &st) != 0) return fail(Error::invalidHandle);
    toPacked(st.st_mtime, date, time);
    return 0;
}

int setftime(File* f, std::uint16_t date, std::uint16_t time)
{
    if (!f) return fail(Error::invalidHandle);
    f->timePending = true;
    f->pendingDate = date;
    f->pendingTime = time;
    return 0;
}

}  // namespace dos
