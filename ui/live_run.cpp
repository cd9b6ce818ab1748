#include "live_run.h"

#include "engine/page_state.h"
#include "engine/result_log.h"
#include "engine/run_state.h"
#include "engine/search_run.h"
#include "engine/ui_port.h"
#include "korvex.h"
#include "korvexw.h"
#include "zapp/ztext.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// Events are served this often at most: well inside the 100 ms in which a
// window must answer, and rare enough to cost the run next to nothing.
constexpr qint64 serveEveryMs = 25;
// The status line changes at most 10 times a second: faster is unreadable.
constexpr qint64 statusEveryMs = 100;

struct LiveRunState {
    DMain* window = nullptr;
    bool going = false;
    bool quitAsked = false;
    bool serving = false;  // events are being served: no second serving inside
    QElapsedTimer sinceServed;
    QElapsedTimer sinceStatus;
    std::string message;  // the latest status message, not shown yet while pending
    bool messagePending = false;
    long shownFiles = -1, shownMatches = -1;  // the counts the status line shows
    long grownTo = 0;                         // the lines the pane's bars were set for
    bool userMoved = false;                   // the user scrolled the page during the run
    long usersVpos = 0, usersHpos = 0;        // where the page stood after the last serving
};

LiveRunState state;

GTextPane* pane()
{
    return state.window ? state.window->Pane1 : nullptr;
}

// The pane's bars take in the lines listed since the last time. A user at the
// end of the list (or with all of it in view) stays at the end; anywhere else
// the page stays where the user put it.
void growPane()
{
    GTextPane* p = pane();
    const long total = engine::listSize().totlines;
    if (!p || total == state.grownTo) return;
    state.grownTo = total;
    zScrollInfo* vert = p->scrollBarVert();
    const bool atEnd = !vert || vert->empty() || vert->pos() >= vert->hi();
    OutputScrollSettings bars = outputScrollRanges();
    if (atEnd) {
        bars.vertical.position = bars.vertical.high;
        engine::setPagePosition(bars.vertical.high, engine::page().hpos);
    }
    uiPort().setScrollBars(bars);
    p->invalidate(true);
}

void showStatus()
{
    if (!state.window || !state.window->pSB) return;
    const long files = engine::counters().files, matches = engine::counters().runhits;
    if (!state.messagePending && files == state.shownFiles && matches == state.shownMatches) return;
    state.window->pSB->overwriteText(
        ztext::fromBytes(liverun::statusLine(state.message, files, matches).c_str()));
    state.messagePending = false;
    state.shownFiles = files;
    state.shownMatches = matches;
    state.sinceStatus.restart();
}

}  // namespace

void liverun::keepPage(long vpos, long hpos)
{
    if (!pane()) return;
    OutputScrollSettings bars = outputScrollRanges();
    bars.vertical.position = std::min(vpos, bars.vertical.high);
    bars.horizontal.position = std::min(hpos, bars.horizontal.high);
    engine::setPagePosition(bars.vertical.position, bars.horizontal.position);
    uiPort().setScrollBars(bars);
    pane()->invalidate(true);
}

namespace {

// Whatever way the run ends (an exception included), the window is set back
// for the next command.
class RunGoing {
public:
    explicit RunGoing(DMain* window)
    {
        state = LiveRunState{};
        state.window = window;
        state.going = true;
        state.sinceServed.start();
        window->runStarted();
    }
    ~RunGoing()
    {
        DMain* window = state.window;
        state.going = false;
        state.window = nullptr;
        if (window) window->runEnded();
    }
    RunGoing(const RunGoing&) = delete;
    RunGoing& operator=(const RunGoing&) = delete;
};

}  // namespace

namespace liverun {

void begin(DMain* window)
{
    if (state.going || !window) return;
    bool quit = false;
    {
        const RunGoing going(window);
        searchBegin();
        // The end shows the list from its top, as it always has, unless the
        // user scrolled it meanwhile: then the page stays where the user put it.
        if (state.userMoved) keepPage(state.usersVpos, state.usersHpos);
        quit = state.quitAsked;
    }
    if (quit && app) app->quit();
}

bool going()
{
    return state.going;
}

void stop()
{
    if (state.going) engine::stopByUser();
}

void stopAndQuit()
{
    if (!state.going) return;
    state.quitAsked = true;
    engine::stopByUser();
}

void serve()
{
    if (!state.going || state.serving || state.sinceServed.elapsed() < serveEveryMs) return;
    state.serving = true;
    growPane();
    if (!state.sinceStatus.isValid() || state.sinceStatus.elapsed() >= statusEveryMs) showStatus();
    // Only the user moves the page while the events are served.
    const long vpos = engine::page().vpos, hpos = engine::page().hpos;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (engine::page().vpos != vpos || engine::page().hpos != hpos) state.userMoved = true;
    state.usersVpos = engine::page().vpos;
    state.usersHpos = engine::page().hpos;
    state.sinceServed.restart();
    state.serving = false;
}

void statusText(const char* text)
{
    std::string message(text ? text : "");
    message.erase(message.find_last_not_of(' ') + 1);
    state.message = std::move(message);
    state.messagePending = true;
    if (!state.sinceStatus.isValid() || state.sinceStatus.elapsed() >= statusEveryMs) showStatus();
}

void showStatusNow()
{
    if (state.going) showStatus();
}

std::string statusLine(std::string_view message, long files, long matches)
{
    std::string line(message);
    line += "  -  " + std::to_string(files) + (files == 1 ? " file" : " files") + " examined, " +
            std::to_string(matches) + (matches == 1 ? " match" : " matches");
    return line;
}

}  // namespace liverun
