// The folders the program changes itself, watched through the host's inotify.
// Every change to a watched folder's entries is queued by the host before the
// call that made it returns, and the program tells the watch of each of its
// own as soon as it is made: when the queue is read, every own change told is
// in there, and any event beyond them is somebody else's.
#include "dir_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_map>

namespace dos::detail {

namespace {

// A handful of folders are changed at a time (the one being rewritten, the
// journal's); more would only hold the host's queue longer.
constexpr std::size_t watchLimit = 8;
// Own changes waiting for their events: past this many the events are read.
constexpr std::size_t expectedLimit = 256;

constexpr std::uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t selfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

struct Watch {
    int wd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::uint64_t reading = 0;       // the mark of its last reading (0: none yet)
    bool onlyOwn = true;             // no event since then but the program's own
    std::vector<OwnEvent> expected;  // own changes whose events were not read yet
    std::uint64_t used = 0;          // when the program last changed it
};

struct Watcher {
    int fd = -1;
    pid_t owner = 0;        // the process whose queue fd is
    bool unusable = false;  // the host refused a queue
    bool on = true;
    std::map<std::string, Watch> byDir;
    std::unordered_map<int, std::string> dirOf;  // by watch descriptor
    std::uint64_t serial = 0;                    // marks and uses, never given twice
};

Watcher& watcher()
{
    static Watcher w;
    return w;
}

// A forked child shares its parent's queue: what it read there the parent
// would never see. It forgets the parent's watches and makes its own queue.
void leaveParentsQueue(Watcher& w)
{
    if (w.fd < 0 || w.owner == ::getpid()) return;
    ::close(w.fd);  // only the child's descriptor: the parent's queue stays
    w.fd = -1;
    w.byDir.clear();
    w.dirOf.clear();
}

bool ready(Watcher& w)
{
    leaveParentsQueue(w);
    return w.fd >= 0;
}

void drop(Watcher& w, std::map<std::string, Watch>::iterator it)
{
    ::inotify_rm_watch(w.fd, it->second.wd);
    w.dirOf.erase(it->second.wd);
    w.byDir.erase(it);
}

void matchOwn(Watch& watch, const char* name, bool added)
{
    auto it = std::find_if(watch.expected.begin(), watch.expected.end(),
                           [&](const OwnEvent& e) { return e.added == added && e.name == name; });
    if (it == watch.expected.end())
        watch.onlyOwn = false;
    else
        watch.expected.erase(it);
}

// Reads what the host has queued so far and sets each watch's word by it.
void readEvents(Watcher& w)
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(w.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::vector<int> gone;
        for (ssize_t at = 0; at < got;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW) {
                // Events were lost: nobody can say whose they were.
                for (auto& [dir, watch] : w.byDir) watch.onlyOwn = false;
                continue;
            }
            auto d = w.dirOf.find(ev->wd);
            if (d == w.dirOf.end()) continue;  // a watch given up
            Watch& watch = w.byDir.at(d->second);
            if (ev->mask & (IN_IGNORED | selfEvents)) {
                watch.onlyOwn = false;
                if (ev->mask & IN_IGNORED) gone.push_back(ev->wd);  // the folder is gone
            } else if (ev->mask & entryEvents) {
                matchOwn(watch, ev->len ? ev->name : "", (ev->mask & (IN_CREATE | IN_MOVED_TO)) != 0);
            }
        }
        for (int wd : gone) {
            auto d = w.dirOf.find(wd);
            if (d == w.dirOf.end()) continue;
            w.byDir.erase(d->second);
            w.dirOf.erase(d);
        }
    }
}

// Adds a watch on the directory dev/ino that hostDir names now: the directory
// is opened and checked, and the watch is put on it through its descriptor,
// so it is the very directory whose names are kept. -1 when it cannot be.
int addWatch(const Watcher& w, const std::string& hostDir, dev_t dev, ino_t ino)
{
    const int dirFd = ::open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -1;
    struct stat st {};
    int wd = -1;
    if (::fstat(dirFd, &st) == 0 && st.st_dev == dev && st.st_ino == ino) {
        const std::string held = "/proc/self/fd/" + std::to_string(dirFd);
        wd = ::inotify_add_watch(w.fd, held.c_str(), entryEvents | selfEvents | IN_ONLYDIR);
    }
    ::close(dirFd);
    return wd;
}

}  // namespace

void watchDir(const std::string& hostDir, dev_t dev, ino_t ino, std::size_t names)
{
    Watcher& w = watcher();
    if (!w.on) return;
    leaveParentsQueue(w);
    if (auto it = w.byDir.find(hostDir); it != w.byDir.end()) {
        // A watched folder stays watched when it shrinks: the watch is paid for.
        if (it->second.dev == dev && it->second.ino == ino) {
            it->second.used = ++w.serial;
            return;
        }
        drop(w, it);  // another directory has the name now
    }
    if (names < namesWorthWatching) return;
    if (w.fd < 0) {
        if (w.unusable) return;
        w.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        w.owner = ::getpid();
        if (w.fd < 0) {
            w.unusable = true;
            return;
        }
    }
    if (w.byDir.size() >= watchLimit) {
        drop(w, std::min_element(w.byDir.begin(), w.byDir.end(),
                                 [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
    }
    const int wd = addWatch(w, hostDir, dev, ino);
    // The same directory reached by another of its paths has this watch already.
    if (wd < 0 || w.dirOf.count(wd)) return;
    Watch watch;
    watch.wd = wd;
    watch.dev = dev;
    watch.ino = ino;
    watch.used = ++w.serial;
    w.byDir.emplace(hostDir, std::move(watch));
    w.dirOf.emplace(wd, hostDir);
}

void expectOwn(const std::string& hostDir, const std::vector<OwnEvent>& events)
{
    Watcher& w = watcher();
    if (!ready(w)) return;
    auto it = w.byDir.find(hostDir);
    if (it == w.byDir.end()) return;
    it->second.expected.insert(it->second.expected.end(), events.begin(), events.end());
    it->second.used = ++w.serial;
    if (it->second.expected.size() > expectedLimit) readEvents(w);
}

std::uint64_t startReading(const std::string& hostDir, dev_t dev, ino_t ino)
{
    Watcher& w = watcher();
    if (!ready(w)) return 0;
    auto it = w.byDir.find(hostDir);
    if (it == w.byDir.end()) return 0;
    if (it->second.dev != dev || it->second.ino != ino) {
        drop(w, it);
        return 0;
    }
    readEvents(w);
    it = w.byDir.find(hostDir);
    if (it == w.byDir.end()) return 0;
    // The reading tells everything the events so far did; own changes whose
    // events did not come (a rename onto an entry, told as one event) are done.
    it->second.onlyOwn = true;
    it->second.expected.clear();
    it->second.reading = ++w.serial;
    return it->second.reading;
}

bool onlyOwnSince(const std::string& hostDir, std::uint64_t reading)
{
    Watcher& w = watcher();
    if (reading == 0 || !ready(w)) return false;
    auto it = w.byDir.find(hostDir);
    if (it == w.byDir.end() || it->second.reading != reading) return false;
    readEvents(w);
    it = w.byDir.find(hostDir);
    // An own change whose event never came is not understood: read again.
    return it != w.byDir.end() && it->second.onlyOwn && it->second.expected.empty();
}

bool isWatched(const std::string& hostDir)
{
    Watcher& w = watcher();
    return ready(w) && w.byDir.count(hostDir) != 0;
}

void setDirWatching(bool on)
{
    Watcher& w = watcher();
    w.on = on;
    if (on || !ready(w)) return;
    while (!w.byDir.empty()) drop(w, w.byDir.begin());
}

}  // namespace dos::detail
