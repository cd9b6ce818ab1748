/*
 * Carries the engine's calls to the main window, its pane, status line and dialogs. The pane and
 * status calls look the window up anew through ui::shell().wMain, which DMain's destructor clears,
 * and do nothing when it is null. While a run goes on, status texts go through liverun instead of
 * straight to the status line, and the progress calls serve the window.
 */
#include "gui_port.h"

#include "engine/record_edit.h"
#include "engine/search_run.h"
#include "korvex.h"
#include "korvexw.h"
#include "listed_text.h"
#include "live_run.h"
#include "services.h"
#include "zapp/zmessage.h"

#include <climits>
#include <new>

namespace {

DMain* mainWindow()
{
    return dynamic_cast<DMain*>(ui::shell().wMain);
}

int clampToInt(long v)
{
    // Where long is wider than int, a plain cast could turn a large count negative: 3000000000
    // becomes INT_MAX here.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A negative step or position means "leave as it is"; the limits are always set, and first, so the
// position is given to a bar that already has its new range.
void apply(zScrollInfo* bar, const ScrollBarSettings& s)
{
    if (!bar) return;
    bar->limits(clampToInt(s.low), clampToInt(s.high));
    if (s.lineStep >= 0) bar->moveDelta(clampToInt(s.lineStep));
    if (s.pageStep >= 0) bar->pageDelta(clampToInt(s.pageStep));
    if (s.position >= 0) bar->pos(clampToInt(s.position));
}

}  // namespace

GuiPort& guiPort()
{
    static GuiPort port;
    return port;
}

int GuiPort::clickedSetup()
{
    // Without the :: the name would mean the member, here and in openPane, which would then call
    // itself without end.
    return ::clickedSetup(ui::shell().wMain);
}

void GuiPort::openPane()
{
    ::openPane();
}

void GuiPort::enterOverwrite()
{
    if (DMain* m = mainWindow(); m && m->pSB) m->pSB->enterOverwrite();
}

void GuiPort::exitOverwrite()
{
    if (DMain* m = mainWindow(); m && m->pSB) m->pSB->exitOverwrite();
}

void GuiPort::overwriteText(const char* text)
{
    // During a run the text is handed to liverun, and the window gets its turn at once; otherwise
    // the status line is written directly.
    if (liverun::going()) {
        liverun::statusText(text);
        liverun::serve();
        return;
    }
    if (DMain* m = mainWindow(); m && m->pSB) m->pSB->overwriteText(ztext::fromBytes(text));
}

void GuiPort::errorMessage(const char* text)
{
    liverun::showStatusNow();  // the message is about where the run has come to
    zMessage(ui::shell().wMain, ztext::fromBytes(text), QStringLiteral("ERROR"), MB_OK | MB_ICONHAND);
}

// Returns the letter of the button pressed in DReplace: Y, N, X, C or H. Closing the dialog by its
// frame counts as N, while a dialog that ended unanswered or ran out of memory gives C.
unsigned char GuiPort::askConfirmation(const ConfirmText& text)
{
    liverun::showStatusNow();  // the file the question is about
    try {
        DReplace dialog(ui::shell().mWin ? ui::shell().mWin : ui::shell().wMain, 505, text);
        dialog.modal();
        // A dialog that could not run (the program is ending) gave no answer;
        // an earlier Yes must not be taken for this question.
        if (!dialog.answered()) return 'C';
        return dialog.givenAnswer();
    } catch (const std::bad_alloc&) {
        oom();  // the run stops; Cancel is the answer that changes nothing more
        return 'C';
    }
}

void GuiPort::promptHelp()
{
    ::promptHelp();
}

void GuiPort::setScrollBars(const OutputScrollSettings& settings)
{
    DMain* m = mainWindow();
    if (!m || !m->Pane1) return;
    apply(m->Pane1->scrollBarVert(), settings.vertical);
    ScrollBarSettings horizontal = settings.horizontal;
    // Line numbers make the lines wider than the list measures them.
    if (const long longest = listedLongest(); longest != engine::listSize().longest) {
        const ScrollBarSettings numbered = scrollRangesFor(engine::listSize().totlines, longest,
                                                           engine::page().numlines, engine::page().numcols)
                                               .horizontal;
        horizontal.low = numbered.low;
        horizontal.high = numbered.high;
        horizontal.lineStep = numbered.lineStep;
        horizontal.pageStep = numbered.pageStep;
    }
    apply(m->Pane1->scrollBarHoriz(), horizontal);
}

void GuiPort::focusAndRepaintPane()
{
    DMain* m = mainWindow();
    if (!m || !m->Pane1) return;
    m->Pane1->setFocus();
    m->Pane1->invalidate(true);
}

// The line itself is not needed here; its arrival is just a moment to serve the window.
void GuiPort::lineAdded(const MyString&)
{
    liverun::serve();
}

void GuiPort::runProgress()
{
    liverun::serve();
}

void GuiPort::quit()
{
    // app may still be null, and then there is no event loop to end.
    if (app) app->quit();
}
