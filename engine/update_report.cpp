#include "engine/update_report.h"

#include <cstdio>

#include "dos/error.h"
#include "engine/record_edit.h"
#include "engine/rewrite_journal.h"
#include "engine/run_state.h"
#include "engine/shown_name.h"

// Tells that the file was not updated, and why; counts it.
LineResult notUpdated(const char* file, const char* why)
{
    engine::countNotUpdated();
    engine::setReplaced(0);  // the summary claims no change that did not reach the disk
    char line[lineRoom];
    std::snprintf(line, sizeof line, " Unable to update %s: %s", shownName(file).c_str(), why);
    return infoline(line);
}

// Tells that a file could not be rewritten in full and where its whole text is.
LineResult keptIn(const char* file, const char* work, const char* why)
{
    if (notUpdated(file, why) == lineRefused) return lineRefused;
    char line[lineRoom];
    std::snprintf(line, sizeof line, " Its full text is kept in %s", shownName(work).c_str());
    return infoline(line);
}

// Why a file is not updated when its journal entry could not be written.
std::string unjournalled()
{
    return "its recovery record could not be written (" + journalFailure() + ")";
}

// Why a disk failure happened, for the reason in a line.
std::string diskReason(const char* what)
{
    std::string reason = what;
    reason += " (";
    reason += dos::errorText(dos::doserrno());
    reason += ")";
    return reason;
}

// Lists a protection the run lacks (why it cannot be undone, where its journal
// is not kept), said once by its owner; nothing when problem is empty.
LineResult tellProblem(const std::string& problem)
{
    if (problem.empty()) return lineListed;
    char line[lineRoom];
    std::snprintf(line, sizeof line, " %s", problem.c_str());
    return infoline(line);
}
