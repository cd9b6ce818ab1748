// The directory walk: the files of one directory, then depth first each of
// its subdirectories, through the system's current directory.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dos/drives.h"
#include "dos/error.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/paths.h"
#include "engine/host_names.h"
#include "engine/name_filter.h"
#include "engine/read_ahead.h"
#include "engine/result_log.h"
#include "engine/shown_name.h"
#include "engine/ui_port.h"
#include "engine/walk.h"
#include "utils/fileops.h"
#include "utils/psstr.h"

using engine::Step;
using engine::StopReason;

namespace {

engine::WalkState state;

void showError(const WalkSink& sink, const char* format, const char* dosPath)
{
    char message[lineRoom];
    std::snprintf(message, sizeof message, format, shownName(dosPath).c_str());
    sink.settle();  // the message waits for the user; the walk stops after it anyway
    uiPort().errorMessage(message);
}

// Why a folder could not be searched, as the list says it.
const char* reasonText(dos::Error why)
{
    switch (why) {
    case dos::Error::accessDenied: return "permission denied";
    case dos::Error::nameTooLong: return "path too long";
    case dos::Error::fileNotFound:
    case dos::Error::pathNotFound: return "no such folder";
    default: return "cannot be entered";
    }
}

// One folder the walk leaves out, told in the list and counted: the rest of
// the tree is still searched. lineRefused when the list could not take it.
LineResult cannotSearch(const char* dosPath, const char* why)
{
    return cannotSearchFolder(shownName(dosPath), why);
}

LineResult cannotSearch(const char* dosPath, dos::Error why)
{
    return cannotSearch(dosPath, reasonText(why));
}

// Whether the files of the folder the walk is in lie deeper than the run asks for.
bool filesTooDeep()
{
    const long most = engine::options().maxDepth;
    return most >= 0 && state.level + 1 > most;
}

// Whether the files of a subfolder of it would.
bool subdirTooDeep()
{
    const long most = engine::options().maxDepth;
    return most >= 0 && state.level + 2 > most;
}

// curdir without its trailing backslashes, a backslash, and name.
void inCurdir(char* out, std::size_t room, const char* name)
{
    char dir[sizeof state.curdir];
    std::strcpy(dir, state.curdir);
    unpad(dir, '\\');
    std::snprintf(out, room, "%s\\%s", dir, name);
}

// curdir, a backslash unless it ends with one, and name.
constexpr std::size_t subdirRoom = sizeof state.curdir + 16;
void subdirOf(char (&sub)[subdirRoom], const char* name)
{
    const std::size_t n = std::strlen(state.curdir);
    std::snprintf(sub, sizeof sub, "%s%s%s", state.curdir, n && state.curdir[n - 1] == '\\' ? "" : "\\",
                  name);
}

// A link can make a subdirectory one of the directories the walk is inside
// again; entering it would walk the same tree round and round.

// Keeps the current directory on walkPath while its entries are walked;
// search is the search of its subdirectories.
class OnWalkPath {
public:
    explicit OnWalkPath(const dos::ffblk& search)
    {
        dos::FileId id;
        pushed_ = dos::dirIdFound(&search, &id) == 0 || dos::fileId(state.curdir, &id) == 0;
        if (pushed_) state.walkPath.push_back(id);
    }
    ~OnWalkPath()
    {
        if (pushed_) state.walkPath.pop_back();
    }
    OnWalkPath(const OnWalkPath&) = delete;
    OnWalkPath& operator=(const OnWalkPath&) = delete;

private:
    bool pushed_ = false;
};

// Whether the subdirectory of curdir that entry found is a directory the walk
// is inside already.
bool leadsBackUp(const dos::ffblk& entry)
{
    char sub[subdirRoom];
    subdirOf(sub, entry.ff_name);
    dos::FileId id;
    const bool known = dos::fileIdFound(&entry, &id) == 0 || dos::fileId(sub, &id) == 0;
    return known && std::find(state.walkPath.begin(), state.walkPath.end(), id) != state.walkPath.end();
}

// The host name of the entry a search found, as the filter takes names.
std::string hostNameOf(const dos::ffblk& entry)
{
    std::string path;
    if (!dos::foundHostPath(&entry, path)) return entry.ff_name;
    return path.substr(path.rfind('/') + 1);
}

// Whether the filter lets the walk take the entry found (a file, or a folder to enter).
bool admitted(const dos::ffblk& entry, bool isFolder)
{
    return engine::walkFilterAdmits(hostNameOf(entry), isFolder);
}

// The filter follows the walk into a folder and back out of it.
class InFilteredFolder {
public:
    explicit InFilteredFolder(const dos::ffblk& entry) { engine::walkFilterEnter(hostNameOf(entry)); }
    ~InFilteredFolder() { engine::walkFilterLeave(); }
    InFilteredFolder(const InFilteredFolder&) = delete;
    InFilteredFolder& operator=(const InFilteredFolder&) = delete;
};

// The filter for a walk that begins in the current directory.
void beginFilter()
{
    if (std::string start; dos::toHostPath(state.curdir, start) == 0) beginRunFilter(start);
}

enum class Entered {
    yes,      // curdir names the subdirectory, now current
    skipped,  // it could not be entered; the list says so
    refused,  // nor could the list take that line: the run stops
};

// Makes the subdirectory name of curdir current.
Entered enterSubdir(const char* name)
{
    char sub[subdirRoom];
    subdirOf(sub, name);
    // A name longer than a current directory may be can never be made current.
    dos::Error why = dos::Error::nameTooLong;
    if (std::strlen(sub) < sizeof state.curdir) {
        if (setcwd(sub) == 0) {
            std::strcpy(state.curdir, sub);
            return Entered::yes;
        }
        why = dos::doserrno();
    }
    return cannotSearch(sub, why) == lineRefused ? Entered::refused : Entered::skipped;
}

// Makes the parent of curdir current again; the run stops when it cannot.
Step leaveSubdir(const WalkSink& sink)
{
    stripdir(state.curdir);
    if (setcwd(state.curdir) != 0) {
        showError(sink, "Cannot change back to %s", state.curdir);
        engine::stopRun();
        return Step::stopRun(StopReason::folderLost);
    }
    getcur();
    return Step::goOn();
}

// Positions entry, a fresh enumeration that takes hidden directories too, on
// the entry named name. False when the name is not listed (any more).
bool reopenAt(const char* pattern, dos::ffblk& entry, const char* name)
{
    entry = dos::ffblk();
    for (int more = dos::findnames(pattern, &entry, dos::FA_DIREC | dos::FA_HIDDEN); more == 0;
         more = dos::findnext(&entry)) {
        if (std::strcmp(entry.ff_name, name) == 0) return true;
    }
    return false;
}

}  // namespace

void resetWalkState()
{
    state = engine::WalkState{};
    engine::setHostSearch(engine::HostSearch{});
}

const char* foundFileName()
{
    return state.fileCursor.ff_name;
}

const dos::ffblk* foundFile()
{
    return std::strcmp(state.fileCursorDir, state.curdir) == 0 ? &state.fileCursor : nullptr;
}

void getcur()
{
    char dir[sizeof state.curdir];
    if (dos::getcwd(dir, sizeof dir)) std::strcpy(state.curdir, dir);
}

void stripdir(char* dir)
{
    char* last = std::strrchr(dir, '\\');
    if (last && last - dir >= 2) *last = 0;
}

LineResult cannotSearchFolder(const std::string& shown, const std::string& why)
{
    engine::countSkippedFolder();
    return infoline((" Cannot search " + shown + ": " + why).c_str());
}

Step Directory(const WalkSink& sink)
{
    if (engine::runStopped()) return Step::stopRun(StopReason::runStopped);
    // A folder may hold no file of the pattern: the front end hears from the
    // walk here too, and the user's stop is taken before the folder is listed.
    uiPort().runProgress();
    if (engine::stoppedByUser()) return Step::stopWalk(StopReason::userStopped);
    if (engine::options().recurse && filesTooDeep()) return Step::goOn();
    char pattern[sizeof state.curdir + sizeof state.fname.name + 1];
    inCurdir(pattern, sizeof pattern, state.fname.name);
    state.fileCursor = dos::ffblk();
    std::strcpy(state.fileCursorDir, state.curdir);
    ReadAheadFolder readAhead(state.curdir, state.fname.name, state.level);
    if (dos::findnames(pattern, &state.fileCursor, dos::FA_NORMAL) != 0) {
        // A folder that was entered but cannot be listed is left out, and said so.
        if (const dos::Error why = dos::doserrno(); why != dos::Error::fileNotFound)
            return cannotSearch(state.curdir, why) == lineRefused ? Step::stopWalk(StopReason::listRefused)
                                                                  : Step::goOn();
        if (engine::options().recurse) return Step::goOn();
        // The pattern in the folder it was looked for in (only the pattern, as typed, with DOS names).
        showError(sink, "No files found matching %s.  ",
                  engine::options().dosnames ? state.fname.name : state.fname.spec);
        return Step::stopWalk(StopReason::noMatchingFile);
    }
    readAhead.listed(state.fileCursor);
    do {
        if (!admitted(state.fileCursor, false)) continue;
        if (const Step scanned = sink.scanFile(); !scanned.goesOn()) return scanned;
    } while (dos::findnext(&state.fileCursor) == 0);
    return Step::goOn();
}

Step process_subdirs(const WalkSink& sink)
{
    if (engine::runStopped()) return Step::stopRun(StopReason::runStopped);
    getcur();
    if (const Step listed = Directory(sink); !listed.goesOn()) return listed;

    char pattern[sizeof state.curdir + 8];
    inCurdir(pattern, sizeof pattern, "*.*");
    // Each depth keeps its own cursor. Once a subdirectory has been walked the
    // enumeration goes on as a fresh one that takes hidden entries too would,
    // from the entry after that subdirectory.
    dos::ffblk entry;
    bool withHidden = false;
    int more = dos::findsubdirs(pattern, &entry, dos::FA_NORMAL);
    const OnWalkPath here(entry);
    for (; more == 0; more = dos::findnext(&entry)) {
        if (!(entry.ff_attrib & dos::FA_DIREC) || entry.ff_name[0] == '.') continue;
        if (leadsBackUp(entry) || !admitted(entry, true)) continue;
        if (subdirTooDeep()) continue;  // as the run asks: said nowhere
        if (state.level >= maxWalkDepth) {
            char sub[subdirRoom];
            subdirOf(sub, entry.ff_name);
            if (cannotSearch(sub, "deeper than 16 levels") == lineRefused)
                return Step::stopWalk(StopReason::listRefused);
            continue;
        }
        if (const Entered entered = enterSubdir(entry.ff_name); entered != Entered::yes) {
            if (entered == Entered::refused) return Step::stopWalk(StopReason::listRefused);
            continue;
        }
        ++state.level;
        std::snprintf(state.dname[state.level], sizeof state.dname[state.level], "%s", entry.ff_name);
        const InFilteredFolder filtered(entry);
        if (const Step below = process_subdirs(sink); !below.goesOn()) return below;
        --state.level;
        if (const Step left = leaveSubdir(sink); !left.goesOn()) return left;
        if (!withHidden) {
            if (!reopenAt(pattern, entry, state.dname[state.level + 1])) return Step::goOn();
            withHidden = true;
        }
    }
    return Step::goOn();
}

namespace {

// The threads that read ahead serve one walk: they end with it.
class ReadAheadRun {
public:
    ReadAheadRun() = default;
    ~ReadAheadRun() { stopReadAhead(); }
    ReadAheadRun(const ReadAheadRun&) = delete;
    ReadAheadRun& operator=(const ReadAheadRun&) = delete;
};

}  // namespace

Step walkSearchPath(const WalkSink& sink, HostWalker hostWalk)
{
    const ReadAheadRun readAheadRun;
    // A run that stopped deep inside the tree returned without climbing back.
    state.level = 0;
    state.walkPath.clear();
    engine::endWalkFilter();
    Step result = Step::stopWalk(StopReason::invalidPath);
    if (hostWalk) {
        result = hostWalk(sink);
        if (result.stopsRun()) return result;
    } else if (!engine::options().recurse) {
        beginFilter();
        result = Directory(sink);
        if (result.stopsRun()) return result;
    } else {
        if (!streq(state.fname.dir, "\\")) unpad(state.fname.path, '\\');
        if (setcwd(state.fname.path) != 0) {
            showError(sink, "Invalid path: %s", state.fname.path);
        } else {
            getcur();
            beginFilter();
            result = process_subdirs(sink);
            if (result.stopsRun()) return result;
        }
    }
    return result;
}

Step closeWalk(const WalkSink& sink, Step result)
{
    if (sink.settle() == lineRefused) return Step::stopWalk(StopReason::listRefused);
    char line[lineRoom];
    if (result.goesOn() && infoline("No more files.") == lineRefused)
        return Step::stopWalk(StopReason::listRefused);
    if (result.reason == StopReason::userStopped && infoline(" Stopped by the user.") == lineRefused)
        return Step::stopWalk(StopReason::listRefused);
    if (engine::options().names && engine::options().withoutMatch)
        std::snprintf(line, sizeof line, "%ld file(s) examined. %ld did not contain the search string.",
                      engine::counters().files, engine::counters().nameshit);
    else if (engine::options().names)
        std::snprintf(line, sizeof line, "%ld file(s) examined. %ld contained the search string.",
                      engine::counters().files, engine::counters().nameshit);
    else
        std::snprintf(line, sizeof line, "%ld file(s) examined.", engine::counters().files);
    if (infoline(line) == lineRefused) return Step::stopWalk(StopReason::listRefused);
    return result;  // a walk that stopped early says why
}

Step process(const WalkSink& sink, HostWalker hostWalk)
{
    const Step walked = walkSearchPath(sink, hostWalk);
    if (walked.stopsRun()) return walked;
    return closeWalk(sink, walked);
}

const engine::WalkState& engine::walkState()
{
    return state;
}

engine::WalkState& engine::hostWalkState()
{
    return state;
}

void beginRunFilter(const std::string& startFolder)
{
    // The ignore files count where the path searched now was typed as a host
    // path (a run's paths each say so in turn); the globs everywhere.
    const bool ignoreFiles = engine::flags().hostrules && !engine::options().noignore;
    engine::beginWalkFilter(startFolder, ignoreFiles, engine::params().globs);
}

void engine::beginWalk()
{
    getcur();
    std::strcpy(state.initdir, state.curdir);
}

void engine::setSearchPath(const FileName& path)
{
    state.fname = path;
}
