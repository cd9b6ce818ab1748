// Reading host directories into DOS names, with a small cache keyed by the
// directory's identity and change time, so a long walk does not reread a
// directory for every file it opens.
#include "host_dir.h"

#include "dos/find.h"
#include "dos/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace dos::detail {

namespace {

struct CacheEntry {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    timespec read{};       // when the names were read (taken before the reading began)
    long long margin = 0;  // nanoseconds a change may lie before read and still share its tick
    std::shared_ptr<const DirNames> names;
};

std::unordered_map<std::string, CacheEntry>& cache()
{
    static std::unordered_map<std::string, CacheEntry> entries;
    return entries;
}

constexpr std::size_t cacheLimit = 256;

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

long long nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool readLater(const timespec& read, const timespec& change, long long margin)
{
    return nanoseconds(read) - nanoseconds(change) > margin;
}

// How far before the clock a change's time may lie. A local file system that
// keeps times finer than a second stamps a change with the kernel's coarse
// clock, at most one timer tick (10 ms at the slowest) behind: 20 ms is safe.
// Anything else, FAT's 2-second steps and a file server's own clock included,
// gets two seconds.
long long tickOf(int dirFd, const struct stat& st)
{
    constexpr long long slow = 2000000000LL;
    if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0)
        return slow;  // whole seconds: the file system may keep no finer times
    struct statfs fs {};
    if (::fstatfs(dirFd, &fs) != 0) return slow;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // XFS
    case 0x9123683E:  // Btrfs
    case 0x01021994:  // tmpfs
    case 0x2FC12FC1:  // ZFS
    case 0xF2F52010:  // F2FS
        return 20000000LL;
    default: return slow;
    }
}

// The names of hostDir's entries; margin gets how long after a change names
// read then may miss a second one (see tickOf), st being the look just taken.
// They are read from the directory st shows, or not at all. With keepFd the
// directory, open, is handed over instead of closed.
std::shared_ptr<const DirNames> readNames(const std::string& hostDir, const struct stat& st,
                                          long long& margin, int* keepFd)
{
    const int fd = ::open(hostDir.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
        ::close(fd);
        return nullptr;
    }
    margin = tickOf(fd, st);
    std::vector<std::pair<std::string, unsigned char>> entries;
    alignas(dirent64) char buffer[32768];
    ssize_t got;
    while ((got = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            at += e->d_reclen;
            const std::string_view n = e->d_name;
            if (n != "." && n != "..") entries.emplace_back(std::string(n), e->d_type);
        }
    }
    if (got < 0 || !keepFd)
        ::close(fd);
    else
        *keepFd = fd;
    if (got < 0) return nullptr;
    auto names = std::make_shared<DirNames>();
    std::sort(entries.begin(), entries.end());
    names->host.reserve(entries.size());
    names->type.reserve(entries.size());
    for (auto& [name, type] : entries) {
        names->host.push_back(std::move(name));
        names->type.push_back(type);
    }
    names->dos = dosNamesFor(names->host);
    names->dosOrder.resize(names->dos.size());
    std::iota(names->dosOrder.begin(), names->dosOrder.end(), 0u);
    std::sort(names->dosOrder.begin(), names->dosOrder.end(),
              [&](std::uint32_t a, std::uint32_t b) { return names->dos[a] < names->dos[b]; });
    return names;
}

}  // namespace

std::shared_ptr<const DirNames> dirNames(const std::string& hostDir)
{
    dev_t dev;
    ino_t ino;
    return dirNames(hostDir, dev, ino);
}

std::shared_ptr<const DirNames> dirNames(const std::string& hostDir, dev_t& dev, ino_t& ino, int* keepFd)
{
    struct stat st {};
    if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    dev = st.st_dev;
    ino = st.st_ino;
    auto& entries = cache();
    auto it = entries.find(hostDir);
    // Names read while the directory's change time could still be its current
    // one (the same clock tick) may miss a second change in that tick, which
    // would leave the time as it is: only names read a tick or more after the
    // last change are reused.
    if (it != entries.end() && readLater(it->second.read, st.st_mtim, it->second.margin) &&
        readLater(it->second.read, st.st_ctim, it->second.margin) && it->second.dev == st.st_dev &&
        it->second.ino == st.st_ino && sameTime(it->second.mtime, st.st_mtim) &&
        sameTime(it->second.ctime, st.st_ctim))
        return it->second.names;
    timespec read{};
    ::clock_gettime(CLOCK_REALTIME, &read);
    long long margin = 0;
    auto names = readNames(hostDir, st, margin, keepFd);
    if (!names) return nullptr;
    if (entries.size() >= cacheLimit) entries.clear();
    entries[hostDir] = CacheEntry{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, read, margin, names};
    return names;
}

std::size_t DirNames::indexOfDos(std::string_view dosName) const
{
    auto it = std::lower_bound(dosOrder.begin(), dosOrder.end(), dosName,
                               [&](std::uint32_t i, std::string_view n) { return dos[i] < n; });
    return it != dosOrder.end() && dos[*it] == dosName ? *it : none;
}

std::size_t DirNames::indexOfHost(std::string_view hostName) const
{
    auto it = std::lower_bound(host.begin(), host.end(), hostName);  // host names are in byte order
    return it != host.end() && *it == hostName ? static_cast<std::size_t>(it - host.begin()) : none;
}

std::string hostNameOf(const std::string& hostDir, const std::string& component)
{
    auto names = dirNames(hostDir);
    if (!names) return {};
    const std::size_t i = names->indexOfDos(upperDos(component));
    return i == DirNames::none ? std::string{} : names->host[i];
}

std::string dosNameOf(const std::string& hostDir, const std::string& hostName)
{
    auto names = dirNames(hostDir);
    if (names) {
        const std::size_t i = names->indexOfHost(hostName);
        if (i != DirNames::none) return names->dos[i];
    }
    return upperDos(hostName);
}

bool EntryInfo::isDir() const
{
    return exists && (attrib & FA_DIREC);
}
bool EntryInfo::isSystem() const
{
    return exists && (attrib & FA_SYSTEM);
}
bool EntryInfo::isRegular() const
{
    return exists && (attrib & FA_ARCH);
}

EntryInfo entryInfo(const std::string& hostPath, const std::string& hostName)
{
    return entryInfoAt(AT_FDCWD, hostPath.c_str(), hostName);
}

EntryInfo entryInfoAt(int dirFd, const char* path, const std::string& hostName, bool readOnlyBit)
{
    EntryInfo info;
    struct stat st {};
    if (::fstatat(dirFd, path, &st, 0) != 0) {
        struct stat link {};
        if (::fstatat(dirFd, path, &link, AT_SYMLINK_NOFOLLOW) != 0) return info;
        // A link that leads nowhere (or round in a circle) is a system entry.
        info.exists = true;
        info.attrib = FA_SYSTEM;
        info.mtime = link.st_mtime;
    } else {
        info.exists = true;
        info.mtime = st.st_mtime;
        if (S_ISDIR(st.st_mode)) {
            info.attrib = FA_DIREC;
        } else if (S_ISREG(st.st_mode)) {
            info.attrib = FA_ARCH;
            info.size = static_cast<long>(st.st_size);
        } else {
            info.attrib = FA_SYSTEM;
        }
        // Read-only as DOS would show it: no owner write bit (so root sees 0444 as
        // read-only too), or this user may not write it.
        if (readOnlyBit && !(info.attrib & FA_SYSTEM) &&
            (!(st.st_mode & S_IWUSR) || ::faccessat(dirFd, path, W_OK, 0) != 0))
            info.attrib |= FA_RDONLY;
    }
    if (!hostName.empty() && hostName[0] == '.' && hostName != "." && hostName != "..")
        info.attrib |= FA_HIDDEN;
    return info;
}

std::string joinHost(const std::string& hostDir, const std::string& name)
{
    if (!hostDir.empty() && hostDir.back() == '/') return hostDir + name;
    return hostDir + "/" + name;
}

}  // namespace dos::detail
