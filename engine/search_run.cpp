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
#include "engine/run_outcome.h"
#include "engine/search_folder.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "engine/undo_record.h"
#include "utils/fileops.h"
#include "utils/psstr.h"

char kvwpath[pathRoom] = "*.*";
char kvwsearch[searchRoom] = "";
char kvwrep[searchRoom] = "";
std::string longpath;
char searchstr[searchRoom] = "";
char repstr[searchRoom] = "";

std::int16_t ignorecase = 0;
std::int16_t deleting = 0;
std::int16_t y = 0;
std::int16_t testmode = 0;
std::int16_t recurse = 0;
std::int16_t names = 0;
std::int16_t regex = 0;

std::int16_t replacing = 0;
std::int16_t searching = 0;
std::int16_t prompt = 1;
std::int16_t changefile = 0;

std::int16_t errcode = 0;
long files = 0;
long nameshit = 0;
long skippeddirs = 0;

void resetEngineState()
{
    std::memset(kvwpath, 0, sizeof kvwpath);
    std::strcpy(kvwpath, "*.*");
    longpath.clear();
    for (char* text : {kvwsearch, kvwrep, searchstr, repstr}) std::memset(text, 0, searchRoom);
    ignorecase = deleting = y = testmode = recurse = names = regex = 0;
    replacing = searching = changefile = 0;
    prompt = 1;
    errcode = 0;
    files = nameshit = skippeddirs = 0;
    recoveryfailed = 0;
    dosnames = 0;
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

// One pair of enclosing double quotes is how a user keeps trailing blanks.
void unquote(char* s)
{
    const std::size_t n = std::strlen(s);
    if (n == 0 || s[0] != '"' || s[n - 1] != '"') return;
    if (n == 1) {
        s[0] = 0;
        return;
    }
    std::memmove(s, s + 1, n - 2);
    s[n - 2] = 0;
}

void translateEscapes(char* s)
{
    escseq(s, "~b", 7);
    escseq(s, "~e", 27);
    escseq(s, "~f", 12);
    escseq(s, "~n", 10);
    escseq(s, "~r", 13);
    escseq(s, "~t", 9);
    escseq(s, "~~", 126);
}

void upperCase(char* s)
{
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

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
    const std::string typed = longpath.empty() ? std::string(kvwpath) : longpath;
    std::string dosPath;
    std::string folder;
    switch (folderDrive.mount(typed, dosPath, folder)) {
    case SearchFolderDrive::Result::notHostPath: dosPath = typed; break;
    case SearchFolderDrive::Result::mounted: break;
    case SearchFolderDrive::Result::noDrive:
        if (!dosPath.empty()) break;
        [[fallthrough]];
    case SearchFolderDrive::Result::noFolder:
        showError("Invalid path: %s", folder == "/" ? folder : folder + "/");
        return false;
    }
    fname = FileName(dosPath.c_str());
    if (fname.path[0]) {
        if (setcwd(fname.path) != 0) {
            showError("Invalid path: %s", shownName(fname.path));
            return false;
        }
        getcur();
    } else {
        std::snprintf(fname.path, sizeof fname.path, "%s", curdir);
        fname.combine();
    }
    return true;
}

// The run as its record of changes keeps it.
UndoRunInfo undoRunInfo()
{
    UndoRunInfo info;
    info.time = static_cast<long long>(std::time(nullptr));
    // The folder as it is named everywhere, the pattern as it was typed.
    const std::string typed = longpath.empty() ? std::string(kvwpath) : longpath;
    const std::size_t cut = typed.find_last_of("/\\:");
    const std::string pattern = typed.substr(cut == std::string::npos ? 0 : cut + 1);
    info.path = pattern.empty() || pattern.find_first_of("*?") == std::string::npos
                    ? shownName(fname.spec)
                    : shownName(fname.path) + pattern;
    info.search = kvwsearch;
    info.replacement = kvwrep;
    info.deleting = deleting != 0;
    // The run has made the folder it searches current: an undo restores nothing outside it.
    std::string host;
    if (dos::toHostPath(curdir, host) == 0) info.folder = dos::realHostPath(host);
    return info;
}

}  // namespace

void escseq(char* s, const char* seq, char to)
{
    char* at = s;
    while ((at = std::strstr(at, seq)) != nullptr) {
        *at = to;
        std::memmove(at + 1, at + 2, std::strlen(at + 2) + 1);
        ++at;
    }
}

void prepareStrings()
{
    std::strcpy(searchstr, kvwsearch);
    std::strcpy(repstr, kvwrep);
    for (char* s : {searchstr, repstr}) {
        unpad(s, ' ');
        unquote(s);
        translateEscapes(s);
    }
}

void optionResolve()
{
    replacing = repstr[0] ? 1 : 0;
    if (deleting) replacing = 0;
    if (replacing || deleting) {
        searching = 0;
        prompt = y ? 0 : 1;
        changefile = testmode ? 0 : 1;
    } else {
        searching = 1;
        prompt = 0;
        changefile = 0;
        y = 0;
        testmode = 0;
    }
    if (names) {
        nameshit = 0;
        deleting = replacing = prompt = testmode = changefile = 0;
        searching = 1;
    }
}

OutputScrollSettings outputScrollRanges()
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

void setOutputScrollRanges()
{
    uiPort().setScrollBars(outputScrollRanges());
}

void searchBegin()
{
    for (;;) {
        errcode = 0;
        prepareStrings();
        if (searchstr[0]) {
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
    getcur();
    std::strcpy(initdir, curdir);

    nopad(kvwpath, ' ');
    // Taken out of the drive table again once the starting directory is current again.
    SearchFolderDrive folderDrive;
    if (!preparePath(folderDrive)) {
        setcwd(initdir);
        return;
    }

    optionResolve();
    longest = 0;
    files = 0;
    skippeddirs = 0;
    beginScanRun();
    if (changefile) beginUndoRun(undoRunInfo());
    totlines = 0;  // the list was emptied above
    listRecoveryReport();
    uiPort().enterOverwrite();
    if (ignorecase) upperCase(searchstr);

    try {
        // However the walk ended, the run ends the same way below; a stop that
        // must reach the user has said so already.
        process();
    } catch (const std::bad_alloc&) {
        // Memory ran out inside a standard container: the same stop as for a
        // line. Nothing was copied back for the file being scanned.
        oom();
    }

    // A run that stopped early (or threw) leaves no copy back unsettled. Its
    // result is not needed: a refused line has run oom() already.
    settleCopyBack();
    setcwd(initdir);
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
    hpos = 0;
    vpos = 0;
    OutputScrollSettings bars = outputScrollRanges();
    bars.vertical.position = 0;
    bars.horizontal.position = 0;
    uiPort().setScrollBars(bars);
    uiPort().focusAndRepaintPane();
}
