// The walk by the host's rules: folders reached from their parents' open
// descriptors; which names it takes is host_names' to say.
#include "engine/host_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "dos/error.h"
#include "dos/find.h"
#include "dos/paths.h"
#include "engine/name_filter.h"
#include "engine/read_ahead.h"
#include "engine/result_log.h"
#include "engine/run_state.h"
#include "engine/run_work_files.h"
#include "engine/shown_name.h"
#include "engine/ui_port.h"
#include "engine/walk.h"
#include "utils/fileops.h"

using engine::Step;
using engine::StopReason;

namespace {

// The host path of name in the folder shown.
std::string below(const std::string& shown, std::string_view name)
{
    return (shown == "/" ? std::string() : shown) + "/" + std::string(name);
}

// A folder the walk is inside, from the start folder down.
struct Frame {
    std::string shown;     // as the user knows it: the start folder and the names on the way
    std::string relative;  // below the start folder ("" for it)
    std::string name;      // its name in its parent
    int level = 0;         // 0 for the start folder
    int fd = -1;           // held open; -1 while closed to keep the descriptors few
    dev_t dev = 0;
    ino_t ino = 0;
    // Its DOS name on the run's own drive, while that fits a current directory
    // (66 characters); "" below that, where the folder gets a drive of its own.
    std::string dos;
    struct Subfolder {
        std::string name;  // host name
        std::string dos;   // DOS name (alias)
    };
    std::vector<Subfolder> subfolders;  // still to be walked, in order
    std::size_t next = 0;
};

// How many folders of the walk may be held open at once: a deep tree gets its
// shallower folders closed, and opened again (checked to be the same) when
// the walk climbs back to them.
std::size_t descriptorsKept()
{
    rlimit limit{};
    rlim_t n = 256;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) n = limit.rlim_cur;
    return std::clamp<std::size_t>(static_cast<std::size_t>(n / 8), 4, 64);
}

class FolderStack {
public:
    std::vector<Frame> frames;

    ~FolderStack()
    {
        for (Frame& f : frames) closeFd(f);
    }

    // The frame at, its folder open: 0, or -1 with errno when it cannot be
    // opened again (or is not the folder it was).
    int open(std::size_t at)
    {
        if (frames[at].fd >= 0) return 0;
        std::size_t from = at;
        while (from > 0 && frames[from].fd < 0) --from;
        for (std::size_t i = from + 1; i <= at; ++i) {
            const int fd =
                ::openat(frames[i - 1].fd, frames[i].name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (i - 1 > from && i - 1 < at) closeFd(frames[i - 1]);
            if (fd < 0) return -1;
            struct stat st {};
            if (::fstat(fd, &st) != 0 || st.st_dev != frames[i].dev || st.st_ino != frames[i].ino) {
                ::close(fd);
                errno = ESTALE;
                return -1;
            }
            frames[i].fd = fd;
            ++open_;
        }
        return 0;
    }

    void push(Frame frame)
    {
        frames.push_back(std::move(frame));
        ++open_;
        // The start folder stays open: every other one can be found again from it.
        for (std::size_t i = 1; open_ > kept_ && i + 1 < frames.size(); ++i) closeFd(frames[i]);
    }

    void pop()
    {
        closeFd(frames.back());
        frames.pop_back();
    }

    // The folder of the walk that is the folder st, if any.
    const Frame* holding(const struct stat& st) const
    {
        for (const Frame& f : frames)
            if (f.dev == st.st_dev && f.ino == st.st_ino) return &f;
        return nullptr;
    }

private:
    void closeFd(Frame& f)
    {
        if (f.fd < 0) return;
        ::close(f.fd);
        f.fd = -1;
        --open_;
    }

    std::size_t open_ = 0;
    std::size_t kept_ = descriptorsKept();
};

// Most folders are named on the run's own drive, by their DOS names below
// its root, as the DOS view names them. A folder whose DOS name would not fit
// a current directory is the root of a drive of its own instead: the walk
// gives such folders the letters the table leaves free, in turn. A folder's
// files keep their DOS names (in the batch of copies waiting for the disk, the
// spare work files) while later folders are walked; only when its letter
// comes round again is what waits settled. A folder whose full name the host
// cannot take (PATH_MAX) is named through the descriptor its drive holds.
struct FolderDrive {
    char letter = 0;
    bool mounted = false;  // by the walk (the run's own drive is mounted at the start)
    int fd = -1;           // the descriptor its root names, or -1
};
std::vector<FolderDrive> drives;
std::size_t nextDrive = 0;

void releaseDrives();

void takeDrivesForWalk()
{
    // The path searched before in the same run has had its copies settled
    // and its spare work files removed (leaveSearchPath): its drives go.
    releaseDrives();
    nextDrive = 0;
    std::vector<bool> used(26, false);
    for (const dos::DriveEntry& d : dos::driveTable()) {
        const char upper = static_cast<char>(d.letter >= 'a' ? d.letter - 'a' + 'A' : d.letter);
        if (upper >= 'A' && upper <= 'Z') used[upper - 'A'] = true;
    }
    for (char letter = 'D'; letter <= 'Z'; ++letter)
        if (!used[letter - 'A']) drives.push_back(FolderDrive{letter, false, -1});
}

// Room left below a folder named in full for the names the run makes in it.
constexpr std::size_t namedRootRoom = PATH_MAX - 512;

enum class Mounted { yes, refused, listRefused };

// Whether the DOS name dosDir leads to the folder the walk holds open as
// frame: a folder moved or replaced after the walk opened it is named
// through the descriptor instead, by a drive of its own.
bool namesFrame(const char* dosDir, const Frame& frame)
{
    std::string host;
    struct stat st {};
    return dos::toHostPath(dosDir, host) == 0 && ::stat(host.c_str(), &st) == 0 && st.st_dev == frame.dev &&
           st.st_ino == frame.ino;
}

// Makes frame's folder the run's drive, current as its root.
Mounted mount(const Frame& frame, const WalkSink& sink)
{
    std::string root = frame.shown;
    if (root.size() >= namedRootRoom) {
        // The journal and the record of changes name each file by its full
        // host path, which the host cannot take here: nothing is rewritten.
        if (engine::flags().changefile) {
            const std::string why = "path too long to update files in it";
            return cannotSearchFolder(frame.shown, why) == lineRefused ? Mounted::listRefused
                                                                       : Mounted::refused;
        }
    }
    engine::WalkState& walk = engine::hostWalkState();
    walk.level = static_cast<std::int16_t>(std::min(frame.level, 0x7fff));
    if (!frame.dos.empty() && root.size() < namedRootRoom) {
        std::snprintf(walk.curdir, sizeof walk.curdir, "%s", frame.dos.c_str());
        if (setcwd(walk.curdir) == 0 && namesFrame(walk.curdir, frame)) return Mounted::yes;
    }
    // Its full name, when that still leads to it, else its descriptor names it.
    struct stat st {};
    const bool named = root.size() < namedRootRoom && ::stat(root.c_str(), &st) == 0 &&
                       st.st_dev == frame.dev && st.st_ino == frame.ino;
    if (!named && engine::flags().changefile) {
        // Its journal would name the files by a path that leads elsewhere.
        return cannotSearchFolder(frame.shown, engine::hostReason(ESTALE)) == lineRefused
                   ? Mounted::listRefused
                   : Mounted::refused;
    }
    if (drives.empty()) {
        return cannotSearchFolder(frame.shown, "no drive letter is free to search it") == lineRefused
                   ? Mounted::listRefused
                   : Mounted::refused;
    }
    FolderDrive& drive = drives[nextDrive];
    nextDrive = (nextDrive + 1) % drives.size();
    if (drive.mounted && engine::flags().changefile) {
        // What waits for the disk, and the spare work files, may be named on
        // this drive as it is: they are put down before it names another folder.
        if (sink.settle() == lineRefused) return Mounted::listRefused;
        removeSpareWorkFiles();
    }
    if (drive.mounted) dos::removeDrive(drive.letter);
    drive.mounted = false;
    if (drive.fd >= 0) ::close(drive.fd);
    drive.fd = -1;
    if (!named) {
        drive.fd = ::fcntl(frame.fd, F_DUPFD_CLOEXEC, 0);
        if (drive.fd < 0)
            return cannotSearchFolder(frame.shown, engine::hostReason(errno)) == lineRefused
                       ? Mounted::listRefused
                       : Mounted::refused;
        root = "/proc/self/fd/" + std::to_string(drive.fd);
    }
    if (dos::addDrive(drive.letter, root) != 0) {
        const int error = errno;
        return cannotSearchFolder(frame.shown, engine::hostReason(error ? error : ENOTDIR)) == lineRefused
                   ? Mounted::listRefused
                   : Mounted::refused;
    }
    drive.mounted = true;
    showFolderAs(root, frame.shown);
    std::snprintf(walk.curdir, sizeof walk.curdir, "%c:\\", drive.letter);
    setcwd(walk.curdir);
    return Mounted::yes;
}

// The DOS name of name in the walk's current directory.
std::string inCurdir(const char* name)
{
    const std::string dir = engine::hostWalkState().curdir;
    return dir + (!dir.empty() && dir.back() == '\\' ? "" : "\\") + name;
}

// The name after the last slash of a host path.
std::string_view lastName(const std::string& hostPath)
{
    const std::size_t cut = hostPath.rfind('/');
    return std::string_view(hostPath).substr(cut == std::string::npos ? 0 : cut + 1);
}

// Why the DOS layer could not list frame's folder: what the host says when
// the folder is read through its descriptor, else the layer's own class.
std::string listingFailure(const Frame& frame, dos::Error why)
{
    const int fd = ::openat(frame.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    int error = fd < 0 ? errno : 0;
    if (dir) {
        errno = 0;
        while (::readdir(dir)) {}
        error = errno;
        ::closedir(dir);
    } else if (fd >= 0) {
        error = errno;
        ::close(fd);
    }
    if (error != 0) return engine::hostReason(error);
    std::string text = dos::errorText(why);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// Scans the files of frame's folder that the run takes; any: whether there was one.
Step scanFiles(const Frame& frame, const WalkSink& sink, bool& any)
{
    engine::WalkState& walk = engine::hostWalkState();
    walk.fileCursor = dos::ffblk();
    std::strcpy(walk.fileCursorDir, walk.curdir);
    const std::string pattern = inCurdir("*.*");
    ReadAheadFolder readAhead(walk.curdir, "*.*", frame.level);
    if (dos::findnames(pattern.c_str(), &walk.fileCursor, dos::FA_HIDDEN) != 0) {
        const dos::Error why = dos::doserrno();
        if (why == dos::Error::fileNotFound) return Step::goOn();
        return cannotSearchFolder(frame.shown, listingFailure(frame, why)) == lineRefused
                   ? Step::stopWalk(StopReason::listRefused)
                   : Step::goOn();
    }
    readAhead.listed(walk.fileCursor);
    do {
        std::string host;
        if (!dos::foundHostPath(&walk.fileCursor, host)) continue;
        const std::string_view name = lastName(host);
        const std::string relative =
            frame.relative.empty() ? std::string(name) : frame.relative + "/" + std::string(name);
        if (!engine::admitted(engine::FoundName{name, relative, false, frame.level + 1})) continue;
        any = true;
        showFoundAs(inCurdir(walk.fileCursor.ff_name).c_str(), below(frame.shown, name));
        if (const Step scanned = sink.scanFile(); !scanned.goesOn()) return scanned;
    } while (dos::findnext(&walk.fileCursor) == 0);
    return Step::goOn();
}

// The subfolders of frame's folder (the run's drive, as mounted for its
// files) that the walk enters, in the order the DOS layer lists them: the
// order its look ahead of the walk expects, so that what the reading threads
// listed and read ahead counts. The listing is the layer's, kept from the
// files' listing; each folder is then opened from its parent's descriptor.
// An empty string (why set) when the folder cannot be listed.
bool listSubfolders(Frame& frame, std::string& why)
{
    const std::string pattern = inCurdir("*.*");
    dos::ffblk entry;
    int more = dos::findsubdirs(pattern.c_str(), &entry, dos::FA_HIDDEN);
    if (more != 0) {
        const dos::Error error = dos::doserrno();
        if (error == dos::Error::fileNotFound || error == dos::Error::noMoreFiles) return true;
        why = listingFailure(frame, error);
        return false;
    }
    for (; more == 0; more = dos::findnext(&entry)) {
        std::string host;
        if (!(entry.ff_attrib & dos::FA_DIREC) || !dos::foundHostPath(&entry, host)) continue;
        const std::string_view name = lastName(host);
        if (name == "." || name == "..") continue;
        const std::string relative =
            frame.relative.empty() ? std::string(name) : frame.relative + "/" + std::string(name);
        if (engine::admitted(engine::FoundName{name, relative, true, frame.level + 1}))
            frame.subfolders.push_back(Frame::Subfolder{std::string(name), entry.ff_name});
    }
    return true;
}

// Everything the walk does in one folder: its files, then the list of its subfolders.
Step visit(Frame& frame, const WalkSink& sink, bool& anyFile)
{
    if (engine::runStopped()) return Step::stopRun(StopReason::runStopped);
    // As in the DOS walk: the front end hears of each folder, and a user's
    // stop is taken before the folder is read.
    uiPort().runProgress();
    if (engine::stoppedByUser()) return Step::stopWalk(StopReason::userStopped);
    if (engine::withinDepth(frame.level + 1)) {
        switch (mount(frame, sink)) {
        case Mounted::listRefused: return Step::stopWalk(StopReason::listRefused);
        case Mounted::refused: return Step::goOn();
        case Mounted::yes: break;
        }
        if (const Step scanned = scanFiles(frame, sink, anyFile); !scanned.goesOn()) return scanned;
    }
    if (!engine::options().recurse || !engine::withinDepth(frame.level + 2)) return Step::goOn();
    if (std::string why; !listSubfolders(frame, why)) {
        frame.subfolders.clear();
        if (cannotSearchFolder(frame.shown, why) == lineRefused)
            return Step::stopWalk(StopReason::listRefused);
    }
    return Step::goOn();
}

enum class Entered { yes, skipped, listRefused };

// Opens the next subfolder of the deepest frame as a frame of its own.
Entered enter(FolderStack& stack)
{
    Frame& parent = stack.frames.back();
    const Frame::Subfolder sub = parent.subfolders[parent.next++];
    const std::string& name = sub.name;
    Frame child;
    child.name = name;
    if (!parent.dos.empty()) {
        const bool root = parent.dos.size() == 3;  // "S:\"
        const std::string dos = parent.dos + (root ? "" : "\\") + sub.dos;
        if (dos.size() <= static_cast<std::size_t>(dos::maxCurrentDir)) child.dos = dos;
    }
    child.shown = below(parent.shown, name);
    child.relative = parent.relative.empty() ? name : parent.relative + "/" + name;
    child.level = parent.level + 1;
    const auto skipped = [&child](const std::string& why) {
        return cannotSearchFolder(child.shown, why) == lineRefused ? Entered::listRefused : Entered::skipped;
    };
    if (stack.open(stack.frames.size() - 1) != 0) return skipped(engine::hostReason(errno));
    child.fd = ::openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (child.fd < 0) return skipped(engine::hostReason(errno));
    struct stat st {};
    if (::fstat(child.fd, &st) != 0) {
        const int error = errno;
        ::close(child.fd);
        return skipped(engine::hostReason(error));
    }
    if (const Frame* inside = stack.holding(st)) {
        ::close(child.fd);
        return skipped("it leads back to " + inside->shown);
    }
    child.dev = st.st_dev;
    child.ino = st.st_ino;
    engine::walkFilterEnter(name, child.fd);
    stack.push(std::move(child));
    return Entered::yes;
}

}  // namespace

namespace {

void releaseDrives()
{
    for (FolderDrive& d : drives) {
        if (d.mounted) dos::removeDrive(d.letter);
        if (d.fd >= 0) ::close(d.fd);
    }
    drives.clear();
}

}  // namespace

void endHostWalk()
{
    releaseDrives();
}

Step hostWalk(const WalkSink& sink)
{
    takeDrivesForWalk();
    FolderStack stack;
    Frame start;
    start.shown = engine::hostSearch().folder;
    start.dos = std::string{engine::hostSearch().letter, ':', '\\'};
    start.fd = ::open(engine::hostSearch().folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (start.fd < 0)
        return cannotSearchFolder(engine::hostSearch().folder, engine::hostReason(errno)) == lineRefused
                   ? Step::stopWalk(StopReason::listRefused)
                   : Step::goOn();
    struct stat st {};
    if (::fstat(start.fd, &st) == 0) {
        start.dev = st.st_dev;
        start.ino = st.st_ino;
    }
    stack.push(std::move(start));
    beginRunFilter(engine::hostSearch().folder);
    bool anyFile = false;
    if (const Step first = visit(stack.frames.back(), sink, anyFile); !first.goesOn()) return first;
    while (!stack.frames.empty()) {
        Frame& top = stack.frames.back();
        if (top.next == top.subfolders.size()) {
            stack.pop();
            engine::walkFilterLeave();
            continue;
        }
        switch (enter(stack)) {
        case Entered::listRefused: return Step::stopWalk(StopReason::listRefused);
        case Entered::skipped: continue;
        case Entered::yes: break;
        }
        if (const Step here = visit(stack.frames.back(), sink, anyFile); !here.goesOn()) return here;
    }
    if (anyFile || engine::options().recurse) return Step::goOn();
    std::string typed;
    for (const std::string& p : engine::hostSearch().patterns) typed += (typed.empty() ? "" : ";") + p;
    const std::string message =
        "No files found matching " + below(engine::hostSearch().folder, typed) + ".  ";
    sink.settle();
    uiPort().errorMessage(message.c_str());
    return Step::stopWalk(StopReason::noMatchingFile);
}
