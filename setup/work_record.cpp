// Records of the work files SETUP makes, on the host's own terms: a record
// is opened without following links and judged on its open descriptor, so
// nobody can hand SETUP a record of theirs by a name swapped in between.
#include "work_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/files.h"
#include "dos/host_file.h"
#include "dos/paths.h"
#include "dos/stream.h"

namespace {

constexpr const char* kHeader = "KORVEX SETUP WORK FILE";
constexpr const char* kLockName = "lock";
constexpr const char* kRecordSuffix = ".rec";

// The product's state folders this user may keep records in, the usual one first.
std::vector<std::string> stateRoots()
{
    std::vector<std::string> roots;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && state[0] == '/')
        roots.push_back(std::string(state) + "/korvex");
    else if (home && home[0] == '/')
        roots.push_back(std::string(home) + "/.local/state/korvex");
    // Made private by the login for this user alone; never /tmp, where
    // another user could have made the folder first.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') roots.push_back(std::string(runtime) + "/korvex");
    return roots;
}

// Only its owner may change an open file; only its owner may look into an
// open folder.
bool privateToUs(int fd, bool folder)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return false;
    if (folder) return S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0;
    return S_ISREG(st.st_mode) && (st.st_mode & 022) == 0;
}

void sayIgnored(const std::string& path, const char* why)
{
    std::fprintf(stderr, "SETUP: ignored %s: %s\n", path.c_str(), why);
}

// The record folder at path, open; -1 when it is not there or not private
// (then named on stderr when named is set).
int openFolder(const std::string& path, bool named)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && named) sayIgnored(path, "it is not private to you");
        return -1;
    }
    if (!privateToUs(fd, true)) {
        if (named) sayIgnored(path, "it is not private to you");
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes the folders of path that are missing, each only in a folder of
// this user's own: SETUP started by root for a user's home must not leave
// that user folders they cannot write in. Made private, as the state
// folders of a user are.
bool makeOwnFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        struct stat st {};
        if (::lstat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else {
            const std::size_t up = part.rfind('/');
            const std::string parent = up == 0 ? "/" : part.substr(0, up);
            if (errno != ENOENT || ::stat(parent.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (slash == std::string::npos) return true;
    }
}

// The first record folder that is or can be made private, open; -1 when none.
int openWritableFolder(std::string* path = nullptr)
{
    for (const std::string& root : stateRoots()) {
        const std::string folder = root + "/setup";
        if (!makeOwnFolders(folder)) continue;
        const int fd = openFolder(folder, false);
        if (fd < 0) continue;
        if (path) *path = folder;
        return fd;
    }
    return -1;
}

int lockRetrying(int fd, int how)
{
    int result;
    do result = ::flock(fd, how);
    while (result != 0 && errno == EINTR);
    return result;
}

// The folder's lock: shared while a run makes a record, whole while a run
// looks for records left behind, so that it never takes one being made for
// one left. -1 when it cannot be had.
int lockFolder(int folder, int how)
{
    const int fd = ::openat(folder, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (!privateToUs(fd, false) || lockRetrying(fd, how) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Appends the bytes and puts them on the disk.
bool writeSynced(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fdatasync(fd) == 0;
}

// Paths go in as hexadecimal digits: any byte a host name may hold, a blank
// or a line feed too, keeps the record one entry per line.
std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool fromHex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (char c : {hex[i], hex[i + 1]}) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        out += static_cast<char>(value);
    }
    return true;
}

struct Stamp {
    long long seconds = 0;
    long long nanoseconds = 0;
    bool operator>=(const Stamp& other) const
    {
        return seconds != other.seconds ? seconds > other.seconds : nanoseconds >= other.nanoseconds;
    }
    bool operator==(const Stamp& other) const = default;
};

// What one record says.
struct Named {
    std::string path;  // the work file, named before it was made
    Stamp namedAt;     // when it was named: a file born before is not that one
    bool identified = false;
    std::uint64_t device = 0, inode = 0;
    bool birthKnown = false;  // the file system keeps birth times
    Stamp birth;
};

// The host facts of the entry name in folder dir, a link not followed.
bool factsOf(int dir, const char* name, struct statx& facts)
{
    return ::statx(dir, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &facts) == 0;
}

std::uint64_t deviceOf(const struct statx& facts)
{
    return static_cast<std::uint64_t>(makedev(facts.stx_dev_major, facts.stx_dev_minor));
}

bool readRecord(int fd, Named& named)
{
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        text.append(block, static_cast<std::size_t>(n));
        if (text.size() > 65536) return false;  // no record of ours is that long
    }
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return false;
    bool sawName = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, hex, rest;
        fields >> kind >> hex;
        if (kind == "W" && !sawName) {
            fields >> named.namedAt.seconds >> named.namedAt.nanoseconds;
            sawName = fields && fromHex(hex, named.path);
        } else if (kind == "I" && sawName && !named.identified) {
            int birthKnown = 0;
            fields >> named.device >> named.inode >> birthKnown >> named.birth.seconds >>
                named.birth.nanoseconds;
            named.birthKnown = birthKnown == 1;
            named.identified = fields && fromHex(hex, named.path);
            if (!named.identified) return false;
        } else {
            return false;
        }
        if (!fields || (fields >> rest)) return false;
    }
    return sawName;
}

// The names freeWorkName of the copying stage gives work files.
bool isWorkFileName(const std::string& name)
{
    if (name == "SETUP$$$.TMP") return true;
    return name.size() == 12 && name.compare(0, 6, "SETUP$") == 0 && name[6] >= '0' && name[6] <= '9' &&
           name[7] >= '0' && name[7] <= '9' && name.compare(8, 4, ".TMP") == 0;
}

// Whether the file found is the one the record names: the user's own plain
// file, of the identity recorded; a file only named, never identified, was
// killed before anything went into it, so it is empty and not older than
// its name in the record.
bool isTheFileNamed(const struct statx& facts, const Named& named)
{
    if (!S_ISREG(facts.stx_mode) || facts.stx_uid != ::geteuid()) return false;
    const bool birthKnown = (facts.stx_mask & STATX_BTIME) != 0;
    const Stamp birth{facts.stx_btime.tv_sec, facts.stx_btime.tv_nsec};
    if (named.identified)
        return deviceOf(facts) == named.device && facts.stx_ino == named.inode &&
               (!named.birthKnown || !birthKnown || birth == named.birth);
    const Stamp made = birthKnown ? birth : Stamp{facts.stx_ctime.tv_sec, facts.stx_ctime.tv_nsec};
    return facts.stx_size == 0 && made >= named.namedAt;
}

// Removes the work file a dead run's record names, when it is still that
// file. False when the record must stay for a later run (the file is there
// but could not be removed now).
bool removeLeftover(const Named& named)
{
    const std::size_t slash = named.path.rfind('/');
    if (named.path.empty() || named.path[0] != '/' || slash == std::string::npos) return true;
    const std::string name = named.path.substr(slash + 1);
    if (!isWorkFileName(name)) {
        sayIgnored(named.path, "it is not a work file of SETUP");
        return true;
    }
    const std::string parent = slash == 0 ? "/" : named.path.substr(0, slash);
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
    struct statx facts {};
    bool handled = true;
    if (!factsOf(dir, name.c_str(), facts))
        handled = errno == ENOENT;
    else if (isTheFileNamed(facts, named) && ::unlinkat(dir, name.c_str(), 0) != 0)
        // A file only named is empty: nothing is lost when it stays.
        handled = errno == ENOENT || !named.identified;
    ::close(dir);
    return handled;
}

// A record of a run that is over, locked by this run.
struct DeadRecord {
    std::string name;
    int fd;
    Named named;
};

std::vector<std::string> recordNames(int folder)
{
    std::vector<std::string> names;
    const int copy = ::dup(folder);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    const std::string suffix = kRecordSuffix;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void removeLeftWorkFilesIn(const std::string& folderPath)
{
    const int folder = openFolder(folderPath, true);
    if (folder < 0) return;
    const int lock = lockFolder(folder, LOCK_EX);
    if (lock < 0) {
        ::close(folder);
        return;
    }
    std::set<std::string> live;  // what runs still going have named
    std::vector<DeadRecord> dead;
    for (const std::string& name : recordNames(folder)) {
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (!privateToUs(fd, false)) {
            sayIgnored(folderPath + "/" + name, "it is not private to you");
            ::close(fd);
            continue;
        }
        const bool running = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        Named named;
        const bool readable = readRecord(fd, named);
        if (running) {
            if (readable) live.insert(named.path);
            ::close(fd);
        } else if (readable) {
            dead.push_back({name, fd, named});
        } else {
            struct stat st {};
            // Made by a run killed before it could name anything: it names nothing.
            if (::fstat(fd, &st) == 0 && st.st_size == 0)
                ::unlinkat(folder, name.c_str(), 0);
            else
                sayIgnored(folderPath + "/" + name, "it is not a record SETUP writes");
            ::close(fd);
        }
    }
    for (const DeadRecord& record : dead) {
        const bool handled = live.count(record.named.path) != 0 || removeLeftover(record.named);
        if (handled) ::unlinkat(folder, record.name.c_str(), 0);
        ::close(record.fd);
    }
    ::close(lock);
    ::close(folder);
}

}  // namespace

bool WorkFileRecord::name(const char* dosPath)
{
    std::string host;
    if (record_ >= 0 || dos::toHostPath(dosPath, host) != 0) return false;
    // The folder by its real path, so the record still finds it when a link
    // on the way is changed.
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string parent = dos::realHostPath(slash == 0 ? "/" : host.substr(0, slash));
    if (parent.empty()) return false;
    const std::string path = (parent == "/" ? "" : parent) + "/" + host.substr(slash + 1);

    folder_ = openWritableFolder();
    if (folder_ < 0) return false;
    const int lock = lockFolder(folder_, LOCK_SH);
    if (lock < 0) return false;
    static unsigned sequence = 0;
    for (int tries = 0; tries < 100 && record_ < 0; ++tries) {
        recordName_ = "run-" + std::to_string(::getpid()) + "-" + std::to_string(++sequence) + kRecordSuffix;
        record_ =
            ::openat(folder_, recordName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (record_ < 0 && errno != EEXIST) break;
    }
    // Coarse, as the file system's own clock is: a file made after this
    // moment is never stamped before it.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const bool written =
        record_ >= 0 && ::flock(record_, LOCK_EX | LOCK_NB) == 0 &&
        writeSynced(record_, std::string(kHeader) + "\nW " + hexOf(path) + " " + std::to_string(now.tv_sec) +
                                 " " + std::to_string(now.tv_nsec) + "\n") &&
        ::fsync(folder_) == 0;
    ::close(lock);
    if (!written && record_ >= 0) {
        ::unlinkat(folder_, recordName_.c_str(), 0);
        ::close(record_);
        record_ = -1;
    }
    return written;
}

void WorkFileRecord::made(dos::File* work)
{
    if (record_ < 0) return;
    dos::FileId id;
    std::string path;
    struct statx facts {};
    if (dos::fileIdOf(work, &id) != 0 || dos::hostPathOf(work, path) != 0 ||
        !factsOf(AT_FDCWD, path.c_str(), facts) || deviceOf(facts) != id.device || facts.stx_ino != id.inode)
        return;
    const bool birthKnown = (facts.stx_mask & STATX_BTIME) != 0;
    writeSynced(record_, "I " + hexOf(path) + " " + std::to_string(id.device) + " " +
                             std::to_string(id.inode) + " " + (birthKnown ? "1 " : "0 ") +
                             std::to_string(facts.stx_btime.tv_sec) + " " +
                             std::to_string(facts.stx_btime.tv_nsec) + "\n");
}

WorkFileRecord::~WorkFileRecord()
{
    if (record_ >= 0) {
        if (gone_) ::unlinkat(folder_, recordName_.c_str(), 0);
        ::close(record_);
    }
    if (folder_ >= 0) ::close(folder_);
}

void removeLeftWorkFiles()
{
    for (const std::string& root : stateRoots()) removeLeftWorkFilesIn(root + "/setup");
}

std::string workRecordFolder()
{
    std::string path;
    const int fd = openWritableFolder(&path);
    if (fd >= 0) ::close(fd);
    return path;
}
