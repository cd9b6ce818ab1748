#include "engine/search_run.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dos/host_file.h"
#include "dos/paths.h"
#include "engine/file_scan.h"
#include "engine/host_walk.h"
#include "engine/occurrence.h"
#include "engine/page_state.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/search_folder.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "engine/undo_record.h"
#include "utils/fileops.h"
#include "utils/psstr.h"

void resetEngineState()
{
    engine::resetRunState();
    resetWalkState();
    resetScanState();
    resetRecordEditState();
    abandonJournal();
    resetOccurrenceState();
    resetResultLog();
    resetSettings();
    resetPageState();
    resetUndoRecorder();
    setUiPort(nullptr);
}

namespace {

void showError(const char* format, const std::string& text)
{
    char message[lineRoom];
    std::snprintf(message, sizeof message, format, text.c_str());
    uiPort().errorMessage(message);
}

// The paths a run searches, in the order given: the typed path, then the
// further ones.
std::vector<std::string> searchPaths()
{
    std::vector<std::string> paths{engine::params().longpath.empty() ? std::string(engine::params().kvwpath)
                                                                     : engine::params().longpath};
    paths.insert(paths.end(), engine::params().morepaths.begin(), engine::params().morepaths.end());
    return paths;
}

// The typed path into fname, its directory made current. A host path's folder
// is given a drive of its own first. False (the message shown unless quiet)
// when the path cannot be searched.
bool preparePath(const std::string& typed, SearchFolderDrive& folderDrive, bool quiet = false)
{
    const auto showError = [quiet](const char* format, const std::string& text) {
        if (!quiet) ::showError(format, text);
    };
    std::string dosPath;
    std::string folder;
    engine::HostSearch host;
    const SearchFolderDrive::Result mounted = folderDrive.mount(typed, dosPath, folder);
    engine::setHostRules(mounted != SearchFolderDrive::Result::notHostPath);
    switch (mounted) {
    case SearchFolderDrive::Result::notHostPath: dosPath = typed; break;
    case SearchFolderDrive::Result::mounted:
        // The host's rules: the walk matches host names itself.
        host = engine::HostSearch{true, folder, engine::namePatterns(folderDrive.pattern()),
                                  folderDrive.letter()};
        dosPath = std::string{host.letter, ':', '\\', '*', '.', '*'};
        break;
    case SearchFolderDrive::Result::noDrive:
        if (!dosPath.empty()) break;
        [[fallthrough]];
    case SearchFolderDrive::Result::noFolder:
        showError("Invalid path: %s", folder == "/" ? folder : folder + "/");
        return false;
    }
    engine::setHostSearch(host);
    FileName searchPath(dosPath.c_str());
    const bool inFolder = searchPath.path[0] != 0;
    if (!inFolder) {
        std::snprintf(searchPath.path, sizeof searchPath.path, "%s", engine::walkState().curdir);
        searchPath.combine();
    }
    engine::setSearchPath(searchPath);
    if (inFolder) {
        if (setcwd(searchPath.path) != 0) {
            showError("Invalid path: %s", shownName(searchPath.path));
            return false;
        }
        getcur();
    }
    return true;
}

// The deepest folder that holds both real host folders.
std::string commonFolder(const std::string& a, const std::string& b)
{
    std::size_t same = 0;
    for (std::size_t i = 0; i <= a.size() && i <= b.size(); ++i) {
        const bool endA = i == a.size() || a[i] == '/', endB = i == b.size() || b[i] == '/';
        if (endA && endB) same = i;
        if (i == a.size() || i == b.size() || a[i] != b[i]) break;
    }
    return same == 0 ? "/" : a.substr(0, same);
}

// The folder that holds every folder the paths search, for the record of a
// run over several paths: an undo restores nothing outside it. "" when none
// of them can be searched.
std::string foldersHolding(const std::vector<std::string>& paths)
{
    std::string holding;
    for (const std::string& typed : paths) {
        std::string host;
        {
            SearchFolderDrive drive;
            if (preparePath(typed, drive, true) && dos::toHostPath(engine::walkState().curdir, host) == 0)
                host = dos::realHostPath(host);
            else
                host.clear();
            setcwd(engine::walkState().initdir);
            getcur();
        }
        if (!host.empty()) holding = holding.empty() ? host : commonFolder(holding, host);
    }
    return holding;
}

// The run as its record of changes keeps it; holding: the folder that holds
// every path of a run over several, "" for one.
UndoRunInfo undoRunInfo(const std::string& holding)
{
    UndoRunInfo info;
    info.time = static_cast<long long>(std::time(nullptr));
    // The folder as it is named everywhere, the pattern as it was typed.
    const std::string typed =
        engine::params().longpath.empty() ? std::string(engine::params().kvwpath) : engine::params().longpath;
    const std::size_t cut = typed.find_last_of("/\\:");
    const std::string pattern = typed.substr(cut == std::string::npos ? 0 : cut + 1);
    info.path = pattern.empty() || pattern.find_first_of("*?") == std::string::npos
                    ? shownName(engine::walkState().fname.spec)
                    : shownName(engine::walkState().fname.path) + pattern;
    info.search = engine::params().kvwsearch;
    info.replacement = engine::params().kvwrep;
    info.deleting = engine::options().deleting != 0;
    // The run has made the folder it searches current: an undo restores nothing outside it.
    std::string host;
    if (dos::toHostPath(engine::walkState().curdir, host) == 0) info.folder = dos::realHostPath(host);
    if (!holding.empty()) {
        info.folder = holding;
        for (const std::string& more : engine::params().morepaths) info.path += " " + more;
    }
    return info;
}

}  // namespace

OutputScrollSettings scrollRangesFor(long totlines, long longest, long numlines, long numcols)
{
    OutputScrollSettings s;
    if (totlines > numlines) {
        s.vertical.high = totlines - numlines + 2;
        s.vertical.lineStep = 5;
        s.vertical.pageStep = numlines - 1;
    }
    if (longest > numcols) {
        s.horizontal.high = longest - numcols;
        s.horizontal.lineStep = 10;
        s.horizontal.pageStep = numcols - 1;
    }
    return s;
}

OutputScrollSettings outputScrollRanges()
{
    const engine::ListSize& list = engine::listSize();
    return scrollRangesFor(list.totlines, list.longest, engine::page().numlines, engine::page().numcols);
}

void setOutputScrollRanges()
{
    uiPort().setScrollBars(outputScrollRanges());
}

namespace {

// Whether a walk that ended so concerns its search path alone: the run goes on
// with the next.
bool pathAlone(const engine::Step& walked)
{
    return walked.goesOn() || walked.reason == engine::StopReason::noMatchingFile ||
           walked.reason == engine::StopReason::invalidPath;
}

}  // namespace

void searchBegin()
{
    for (;;) {
        engine::clearStop();
        engine::prepareStrings();
        if (engine::prepared().searchstr[0]) {
            PatternError error;
            if (readyOccurrenceSearch(&error) == 0) break;
            char message[lineRoom];
            std::snprintf(message, sizeof message, "Invalid search pattern at %d: %s", error.offset,
                          error.message.c_str());
            uiPort().errorMessage(message);
        }
        if (uiPort().clickedSetup() != 0) return;
    }

    openRunOutput();
    engine::beginWalk();

    engine::trimTypedPath();
    const std::vector<std::string> paths = searchPaths();
    const std::string holding = paths.size() > 1 ? foldersHolding(paths) : std::string();
    // Taken out of the drive table again once the starting directory is current again.
    auto folderDrive = std::make_unique<SearchFolderDrive>();
    std::size_t at = 0;  // the path searched
    while (!preparePath(paths[at], *folderDrive)) {
        setcwd(engine::walkState().initdir);
        getcur();
        folderDrive = std::make_unique<SearchFolderDrive>();
        if (++at == paths.size()) return;
    }

    engine::optionResolve();
    engine::measureAfresh();
    engine::beginCounting();
    beginScanRun();
    if (engine::flags().changefile) beginUndoRun(undoRunInfo(holding));
    engine::countLinesAfresh();  // the list was emptied above
    listRecoveryReport();
    uiPort().enterOverwrite();
    if (engine::options().ignorecase) engine::upperCaseSearch();

    try {
        const WalkSink sink{searchfile, settleCopyBack};
        engine::Step walked = walkSearchPath(sink, engine::hostSearch().on ? hostWalk : nullptr);
        // Each further path after the one before, unless the walk was stopped;
        // one that cannot be searched, or holds no file, is said so and left.
        bool anyWalked = walked.goesOn();
        while (++at < paths.size() && !walked.stopsRun() && pathAlone(walked)) {
            if (leaveSearchPath() == lineRefused) {
                walked = engine::Step::stopWalk(engine::StopReason::listRefused);
                break;
            }
            setcwd(engine::walkState().initdir);
            getcur();
            folderDrive = std::make_unique<SearchFolderDrive>();
            if (!preparePath(paths[at], *folderDrive)) {
                walked = engine::Step::stopWalk(engine::StopReason::invalidPath);
                continue;
            }
            enterSearchPath();
            walked = walkSearchPath(sink, engine::hostSearch().on ? hostWalk : nullptr);
            anyWalked = anyWalked || walked.goesOn();
        }
        if (at >= paths.size() && anyWalked) walked = engine::Step::goOn();
        // However the walk ended, the run ends the same way below; a stop that
        // must reach the user has said so already.
        if (!walked.stopsRun()) (void)closeWalk(sink, walked);
    } catch (const std::bad_alloc&) {
        // Memory ran out inside a standard container: the same stop as for a
        // line. Nothing was copied back for the file being scanned.
        oom();
    }

    // A run that stopped early (or threw) leaves no copy back unsettled. Its
    // result is not needed: a refused line has run oom() already.
    settleCopyBack();
    setcwd(engine::walkState().initdir);
    closeFiles();
    delwork();
    endScanRun();
    endUndoRun();
    endHostWalk();
    uiPort().exitOverwrite();
    closeRunOutput();
}

void openRunOutput()
{
    delArray();
    uiPort().openPane();
}

void closeRunOutput()
{
    engine::setPagePosition(0, 0);
    OutputScrollSettings bars = outputScrollRanges();
    bars.vertical.position = 0;
    bars.horizontal.position = 0;
    uiPort().setScrollBars(bars);
    uiPort().focusAndRepaintPane();
}
