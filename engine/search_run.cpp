#include "engine/search_run.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "dos/host_file.h"
#include "dos/paths.h"
#include "engine/file_scan.h"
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

// The typed path into fname, its directory made current. A host path's folder
// is given a drive of its own first. False (the message shown) when the path
// cannot be searched.
bool preparePath(SearchFolderDrive& folderDrive)
{
    const std::string typed =
        engine::params().longpath.empty() ? std::string(engine::params().kvwpath) : engine::params().longpath;
    std::string dosPath;
    std::string folder;
    const SearchFolderDrive::Result mounted = folderDrive.mount(typed, dosPath, folder);
    engine::setHostRules(mounted != SearchFolderDrive::Result::notHostPath);
    switch (mounted) {
    case SearchFolderDrive::Result::notHostPath: dosPath = typed; break;
    case SearchFolderDrive::Result::mounted: break;
    case SearchFolderDrive::Result::noDrive:
        if (!dosPath.empty()) break;
        [[fallthrough]];
    case SearchFolderDrive::Result::noFolder:
        showError("Invalid path: %s", folder == "/" ? folder : folder + "/");
        return false;
    }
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

// The run as its record of changes keeps it.
UndoRunInfo undoRunInfo()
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
    // Taken out of the drive table again once the starting directory is current again.
    SearchFolderDrive folderDrive;
    if (!preparePath(folderDrive)) {
        setcwd(engine::walkState().initdir);
        return;
    }

    engine::optionResolve();
    engine::measureAfresh();
    engine::beginCounting();
    beginScanRun();
    if (engine::flags().changefile) beginUndoRun(undoRunInfo());
    engine::countLinesAfresh();  // the list was emptied above
    listRecoveryReport();
    uiPort().enterOverwrite();
    if (engine::options().ignorecase) engine::upperCaseSearch();

    try {
        // However the walk ended, the run ends the same way below; a stop that
        // must reach the user has said so already.
        [[maybe_unused]] const engine::Step walked = process(WalkSink{searchfile, settleCopyBack});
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
