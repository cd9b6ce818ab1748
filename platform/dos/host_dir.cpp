// Reading host directories into DOS names, with a small cache keyed by the
// directory's identity and change time, so a long walk does not reread a
// directory for every file it opens; and the program's own changes to a
// directory's entries, which update its names instead of discarding them.
#include "host_dir.h"

#include "dir_watch.h"
#include "dos/listing.h"
#include "dos/names.h"
#include "fault_state.h"
#include "name_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <numeric>
#include <span>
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
    // The names were brought up to date by this program's own changes since they
    // were read; mtime and ctime are the times the last of those left, and a
    // change by someone else may be missing from them since exactSince.
    bool ownChanges = false;
    timespec exactSince{};
    std::shared_ptr<DirNames> names;
    // Own changes not yet made in names: made by the next look that uses them,
    // so names handed out before are never changed under their holder.
    struct Change {
        std::string name;
        bool added;
        unsigned char type;
    };
    std::vector<Change> pending;
    // The mark of the folder watch's reading these names are (see dir_watch.h);
    // 0 when they were read without one.
    std::uint64_t watchedReading = 0;
    // When the last own change made in these names was made (never, when 0).
    timespec lastOwn{};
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

constexpr long long fineTick = 20000000LL;

// How long names kept up to date by the program's own changes are trusted
// without reading the directory again. A change someone else makes in the same
// clock tick as one of ours leaves the directory's times as ours left them;
// reading again this often bounds how long such a change can go unseen, at a
// cost that stays small beside the changes themselves.
constexpr long long ownTrust = 100000000LL;

timespec now()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

bool sameState(const CacheEntry& e, const struct stat& st)
{
    return e.dev == st.st_dev && e.ino == st.st_ino && sameTime(e.mtime, st.st_mtim) &&
           sameTime(e.ctime, st.st_ctim);
}

bool recent(const timespec& since, const timespec& at)
{
    return nanoseconds(at) - nanoseconds(since) < ownTrust;
}

// Names read a tick or more after the directory's last change tell it in full
// while its times stay as they are: a change made later moves them. Names read
// while the change time could still be the current one may miss a second
// change in that tick, which would leave the times as they are.
bool readAfterLastChange(const CacheEntry& e, const struct stat& st)
{
    return readLater(e.read, st.st_mtim, e.margin) && readLater(e.read, st.st_ctim, e.margin);
}

// Whether the folder's watch says that every change since the names were
// read was our own, which they hold: then they are exact at time at.
bool confirmedByWatch(CacheEntry& e, const std::string& hostDir, const timespec& at)
{
    if (e.margin != fineTick || !onlyOwnSince(hostDir, e.watchedReading)) return false;
    e.ownChanges = true;
    e.exactSince = at;
    return true;
}

// Whether the cached names still tell the directory the look st found at time
// at: names read a tick after its last change, or names our own changes kept
// up to date, the times still those our last change left, for a short while,
// or for as long as the folder's watch has seen no other change.
bool current(CacheEntry& e, const std::string& hostDir, const struct stat& st, const timespec& at)
{
    if (!sameState(e, st)) return false;
    if (e.ownChanges ? recent(e.exactSince, at) : readAfterLastChange(e, st)) return true;
    return confirmedByWatch(e, hostDir, at);
}

// Whether an own change may be made in the cached names instead of having
// them read again, the look st found at time at; exactSince gets the time
// from when a change by someone else may be missing from them.
bool takesOwnChange(CacheEntry& e, const std::string& hostDir, const struct stat& st, const timespec& at,
                    timespec& exactSince)
{
    if (!sameState(e, st) || e.margin != fineTick) return false;
    if (e.ownChanges) {
        exactSince = e.exactSince;
    } else {
        // Names current in full are exact up to this look. Names read in the
        // tick of a change may lack another change of that tick.
        exactSince = readAfterLastChange(e, st) ? at : e.read;
    }
    if (recent(exactSince, at)) return true;
    if (!confirmedByWatch(e, hostDir, at)) return false;
    exactSince = at;
    return true;
}

// Own changes to a folder of a local file system still going on when the names
// they keep up to date have been trusted on the folder's times for as long as
// they may be: the folder is watched from then on (when it holds names enough
// to be worth a watch), so that its names need not be read again each time
// that while runs out. A folder changed for a moment only, or once long after
// its last own change, stays unwatched: the one reading more that may follow
// costs less than a watch the host sets up and takes down.
void watchIfOwnChangesGoOn(const CacheEntry& e, const std::string& hostDir, const struct stat& st,
                           const timespec& at)
{
    if (e.margin == fineTick && e.ownChanges && recent(e.lastOwn, at))
        watchDir(hostDir, st.st_dev, st.st_ino, e.names->host.size());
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
    constexpr unsigned long zfsMagic = 0x2FC12FC1;  // not among the kernel's own
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case zfsMagic:
    case F2FS_SUPER_MAGIC: return fineTick;
    default: return slow;
    }
}

// Names read on another thread, offered for the next look that finds none
// cached. Offered and taken on the thread that uses the layer, whose looks
// they serve.
struct OfferedNames {
    std::string hostDir;
    std::shared_ptr<DirNames> names;
    struct stat look {};
    timespec read{};
    long long margin = 0;
};

OfferedNames& offered()
{
    static OfferedNames o;
    return o;
}

// The one reading watched as it goes on (see dos::watchNextReading).
struct Watch {
    std::string hostDir;
    dos::ReadingSeen seen;
};

Watch& watch()
{
    static Watch w;
    return w;
}

// Counted for the tests that check when a directory is read again.
std::atomic<std::uint64_t> readingsSoFar{0};

// A reading that finds only this many entries added or removed since the one
// before keeps the names given then instead of working them all out again.
constexpr std::size_t fewChanges = 16;

// The names of a reading (host names and kinds, not yet named): those given
// before brought up to date when few entries differ, else all worked out.
std::shared_ptr<DirNames> namedAfter(std::shared_ptr<DirNames> listed,
                                     const std::shared_ptr<DirNames>& before)
{
    if (before) {
        // Names handed out earlier stay as they were handed out.
        auto kept = before.use_count() > 1 ? std::make_shared<DirNames>(*before) : before;
        if (updateTo(*kept, *listed, fewChanges)) return kept;
    }
    nameAll(*listed);
    return listed;
}

// The names of hostDir's entries; margin gets how long after a change names
// read then may miss a second one (see tickOf), st being the look just taken.
// They are read from the directory st shows, or not at all. With keepFd the
// directory, open, is handed over instead of closed. before: the names the
// last reading gave (brought up to date when few entries differ), or nullptr.
std::shared_ptr<DirNames> readNames(const std::string& hostDir, const struct stat& st, const timespec& read,
                                    long long& margin, int* keepFd, const std::shared_ptr<DirNames>& before)
{
    const int fd = ::open(hostDir.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
        ::close(fd);
        return nullptr;
    }
    ListingSeen seen;
    if (Watch& w = watch(); !w.hostDir.empty() && w.hostDir == hostDir) {
        // One reading only: the watch ends with it.
        dos::ReadingSeen watching = std::move(w.seen);
        w = Watch();
        const dos::FolderLook look{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
        const bool settled = settledRead(st, read, tickOf(fd, st));
        seen = [=](std::span<const std::string> hostNames, std::span<const unsigned char> types) {
            watching(look, settled, hostNames, types);
        };
    }
    auto names = hostNamesOfOpenDir(fd, st, margin, seen);
    if (names) {
        ++readingsSoFar;
        names = namedAfter(std::move(names), before);
    }
    if (!names || !keepFd)
        ::close(fd);
    else
        *keepFd = fd;
    return names;
}

}  // namespace

std::shared_ptr<DirNames> hostNamesOfOpenDir(int dirFd, const struct stat& st, long long& margin,
                                             const ListingSeen& seen)
{
    margin = tickOf(dirFd, st);
    std::vector<std::string> hosts;
    std::vector<unsigned char> types;
    alignas(dirent64) char buffer[32768];
    ssize_t got;
    while ((got = ::getdents64(dirFd, buffer, sizeof buffer)) > 0) {
        const std::size_t before = hosts.size();
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            at += e->d_reclen;
            const std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            hosts.emplace_back(n);
            types.push_back(e->d_type);
        }
        if (seen) seen(std::span(hosts).subspan(before), std::span(types).subspan(before));
    }
    if (got < 0) return nullptr;
    auto names = std::make_shared<DirNames>();
    names->host.reserve(hosts.size());
    names->type.reserve(hosts.size());
    names->listedAt.reserve(hosts.size());
    for (const std::uint32_t i : byteOrder(hosts)) {
        names->host.push_back(std::move(hosts[i]));
        names->type.push_back(types[i]);
        names->listedAt.push_back(i);
    }
    names->hostOrder.resize(names->host.size());
    std::iota(names->hostOrder.begin(), names->hostOrder.end(), 0u);
    return names;
}

void watchReading(const std::string& hostDir, dos::ReadingSeen seen)
{
    watch() = Watch{hostDir, std::move(seen)};
}

bool settledRead(const struct stat& st, const timespec& read, long long margin)
{
    return readLater(read, st.st_mtim, margin) && readLater(read, st.st_ctim, margin);
}

void offerNames(const std::string& hostDir, std::shared_ptr<DirNames> names, const struct stat& look,
                const timespec& read, long long margin)
{
    offered() = OfferedNames{hostDir, std::move(names), look, read, margin};
}

namespace {

// The names offered for hostDir when they tell it as the look st finds it.
std::shared_ptr<DirNames> takeOffered(const std::string& hostDir, const struct stat& st, timespec& read,
                                      long long& margin)
{
    OfferedNames& o = offered();
    if (!o.names || o.hostDir != hostDir) return nullptr;
    std::shared_ptr<DirNames> names;
    const bool same = o.look.st_dev == st.st_dev && o.look.st_ino == st.st_ino &&
                      sameTime(o.look.st_mtim, st.st_mtim) && sameTime(o.look.st_ctim, st.st_ctim);
    if (same && settledRead(st, o.read, o.margin)) {
        names = std::move(o.names);
        read = o.read;
        margin = o.margin;
    }
    o = OfferedNames();
    return names;
}

}  // namespace

std::shared_ptr<const DirNames> dirNames(const std::string& hostDir)
{
    struct stat look {};
    return dirNames(hostDir, look);
}

std::shared_ptr<const DirNames> dirNames(const std::string& hostDir, struct stat& look, int* keepFd)
{
    struct stat st {};
    if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    look = st;
    auto& entries = cache();
    auto it = entries.find(hostDir);
    timespec read = now();
    if (it != entries.end() && current(it->second, hostDir, st, read)) {
        CacheEntry& e = it->second;
        if (!e.pending.empty()) {
            // Names handed out earlier stay as they were handed out.
            if (e.names.use_count() > 1) e.names = std::make_shared<DirNames>(*e.names);
            for (const CacheEntry::Change& c : e.pending) {
                if (c.added)
                    addName(*e.names, c.name, c.type);
                else
                    removeName(*e.names, c.name);
            }
            e.pending.clear();
        }
        return e.names;
    }
    // Own changes going on past their trust have the reading that follows made
    // under the folder's watch, which vouches for the names from then on.
    if (it != entries.end()) watchIfOwnChangesGoOn(it->second, hostDir, st, read);
    long long margin = 0;
    auto names = takeOffered(hostDir, st, read, margin);
    // Names read on another thread are not covered by the folder's watch.
    std::uint64_t watchedReading = 0;
    if (!names) {
        watchedReading = startReading(hostDir, st.st_dev, st.st_ino);
        names =
            readNames(hostDir, st, read, margin, keepFd, it != entries.end() ? it->second.names : nullptr);
    }
    if (!names) return nullptr;
    // Names read again while our own changes go on, nothing else seen to change
    // the directory since the last of them, are trusted as those changes are.
    const bool ownGoingOn = it != entries.end() && it->second.ownChanges && sameState(it->second, st);
    if (entries.size() >= cacheLimit) entries.clear();
    entries[hostDir] = CacheEntry{st.st_dev,  st.st_ino, st.st_mtim, st.st_ctim, read,          margin,
                                  ownGoingOn, read,      names,      {},         watchedReading};
    return names;
}

namespace {

// hostPath's directory and its name there.
std::pair<std::string, std::string> splitHostPath(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return {".", hostPath};
    return {slash == 0 ? std::string("/") : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

// One directory an own change touches, and its cached names when they were
// current just before the change.
struct Touched {
    std::string dir;
    CacheEntry* entry = nullptr;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec exactSince{};
};

unsigned char listedType(mode_t mode)
{
    if (S_ISREG(mode)) return DT_REG;
    if (S_ISDIR(mode)) return DT_DIR;
    if (S_ISLNK(mode)) return DT_LNK;
    return DT_UNKNOWN;
}

// What the host tells of changes in dir: an entry replaced (removed, then
// added by the same call) is told as the new one only.
std::vector<OwnEvent> eventsOf(const std::vector<EntryChange>& changes, const std::string& dir)
{
    std::vector<OwnEvent> events;
    for (auto c = changes.begin(); c != changes.end(); ++c) {
        if (c->dir != dir) continue;
        const bool replaced = !c->added && std::any_of(c + 1, changes.end(), [&](const EntryChange& later) {
            return later.added && later.dir == dir && later.name == c->name;
        });
        if (!replaced) events.push_back(OwnEvent{c->name, c->added});
    }
    return events;
}

// The change made at time at noted in t's names, the directory looked at
// after it; false when the names cannot be trusted to tell the directory as it
// is now.
bool note(Touched& t, const std::vector<EntryChange>& changes, const timespec& at)
{
    if (!t.entry) return false;
    struct stat st {};
    if (::stat(t.dir.c_str(), &st) != 0 || st.st_dev != t.dev || st.st_ino != t.ino) return false;
    std::vector<CacheEntry::Change> made;
    for (const EntryChange& c : changes) {
        if (c.dir != t.dir) continue;
        unsigned char type = DT_UNKNOWN;
        if (c.added) {
            // The kind a listing would give: what is there now, by its own look.
            struct stat entry {};
            if (::lstat(joinHost(t.dir, c.name).c_str(), &entry) != 0) return false;
            type = listedType(entry.st_mode);
        }
        made.push_back(CacheEntry::Change{c.name, c.added, type});
    }
    t.entry->pending.insert(t.entry->pending.end(), made.begin(), made.end());
    t.entry->mtime = st.st_mtim;
    t.entry->ctime = st.st_ctim;
    t.entry->ownChanges = true;
    t.entry->exactSince = t.exactSince;
    t.entry->lastOwn = at;
    return true;
}

}  // namespace

EntryChange EntryChange::adding(const std::string& hostPath)
{
    auto [dir, name] = splitHostPath(hostPath);
    return EntryChange{std::move(dir), std::move(name), true};
}

EntryChange EntryChange::removing(const std::string& hostPath)
{
    auto [dir, name] = splitHostPath(hostPath);
    return EntryChange{std::move(dir), std::move(name), false};
}

int changeEntries(const std::vector<EntryChange>& changes, const std::function<int()>& hostCall)
{
    auto& entries = cache();
    std::vector<Touched> touched;
    const timespec at = now();
    for (const EntryChange& c : changes) {
        if (std::any_of(touched.begin(), touched.end(), [&](const Touched& t) { return t.dir == c.dir; }))
            continue;
        Touched t{c.dir};
        struct stat st {};
        auto it = entries.find(c.dir);
        if (it != entries.end() && ::stat(c.dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (takesOwnChange(it->second, c.dir, st, at, t.exactSince)) {
                t.entry = &it->second;
                t.dev = st.st_dev;
                t.ino = st.st_ino;
            } else {
                watchIfOwnChangesGoOn(it->second, c.dir, st, at);
            }
        }
        touched.push_back(std::move(t));
    }
    passFaultPoint("entries.change");
    const int result = hostCall();
    const int err = errno;
    passFaultPoint("entries.changed");
    if (result == 0)
        for (const Touched& t : touched) expectOwn(t.dir, eventsOf(changes, t.dir));
    for (Touched& t : touched) {
        if (result != 0 || !note(t, changes, at)) {
            entries.erase(t.dir);
            continue;
        }
        // The same directory reached by another path has not seen the change.
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->first != t.dir && it->second.dev == t.dev && it->second.ino == t.ino)
                it = entries.erase(it);
            else
                ++it;
        }
    }
    errno = err;
    return result;
}

int unlinkOwn(const std::string& hostPath)
{
    return changeEntries({EntryChange::removing(hostPath)}, [&] { return ::unlink(hostPath.c_str()); });
}

std::uint64_t dirReadings()
{
    return readingsSoFar;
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
