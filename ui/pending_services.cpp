/*
 * Each request function passes a fixed name to note, which appends it to one list for the whole
 * process. pendingServiceRequests returns that list itself, not a copy, so a caller holding the
 * reference sees later requests and clears.
 */
#include "pending_services.h"

#include "services.h"

#include <cstdio>

namespace {
std::vector<std::string>& requests()
{
    // Built on first use, so it exists whenever the first request comes.
    static std::vector<std::string> list;
    return list;
}

void note(const char* request, bool say = true)
{
    requests().push_back(request);
    if (say) std::fprintf(stderr, "KORVEXW: %s is not built into this program\n", request);
}
}  // namespace

const std::vector<std::string>& pendingServiceRequests()
{
    return requests();
}
void clearPendingServiceRequests()
{
    requests().clear();
}

void printWin()
{
    note("print");
}
void helpContents()
{
    note("help contents");
}
void entryHelp()
{
    note("help 2");
}
void promptHelp()
{
    note("help 3");
}
void helpQuit()
{
    note("help quit", false);
}  // nothing was opened, nothing to say
void showAbout(zWindow*)
{
    note("about");
}
