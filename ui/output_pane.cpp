#include "korvexw.h"

#include "attributed_line.h"
#include "engine/file_scan.h"
#include "engine/search_run.h"
#include "korvex.h"
#include "live_run.h"
#include "pane_colours.h"

#include <algorithm>
#include <new>

GTextPane::GTextPane(zWindow* parent, zSizer* sizer, unsigned style, int rows, int cols)
    : zTextPane(parent, sizer, style, rows, cols)
{
    canvas()->font(fixedFont);
    // Light or dark as the desktop (or COLORSCHEME) has it.
    const panecolours::PaneColours& colours = panecolours::currentPaneColours();
    backgroundColor(colours.background);
    canvas()->backColor(colours.background);
    canvas()->textColor(colours.table[0]);
    scroller(new GTextPaneScroller(this));
    setFocus();
}

GTextPane::~GTextPane()
{
    zScroller* s = scroller();
    scroller(nullptr);
    delete s;
    if (auto* main = dynamic_cast<DMain*>(parentWindow()); main && main->Pane1 == this) main->Pane1 = nullptr;
}

int GTextPane::draw(zDrawEvt*)
{
    clear();  // the page is written afresh from the list
    showPage();
    return 0;
}

void GTextPane::put(const char* line)
{
    for (const ColourRun& run : decodeAttributedLine(line)) {
        canvas()->lock();
        canvas()->textColor(panecolours::currentPaneColours().table[std::size_t(run.color & 15)]);
        canvas()->unlock();
        zTextPane::put(run.text.c_str());
    }
}

void openPane()
{
    if (engine::listSize().totlines == -1 || !wMain) return;
    auto* main = dynamic_cast<DMain*>(wMain);
    if (!main) return;
    delete main->Pane1;  // its destructor clears Pane1
    engine::setPagePosition(0, 0);

    const QRect interior = wMain->getInterior();
    const int lineHeight = std::max(1, fcharheight);
    const long avail = interior.height() - sSize.height() - bheight - 2;
    const long pageRows = avail / lineHeight;
    const int paneHeight = static_cast<int>(std::max(0L, pageRows * lineHeight));
    const long numlines = pageRows - 2;
    const long numcols = std::min(interior.width() / std::max(1, fcharwidth) - 2L, maxVisibleColumns);
    engine::setPageSize(numlines, numcols);

    GTextPane* pane = nullptr;
    try {
        pane = new GTextPane(main, new zSizer(0, bheight + 1, interior.width(), paneHeight),
                             WS_CHILD | WS_VSCROLL | WS_HSCROLL, static_cast<int>(std::max(0L, numlines) + 1),
                             static_cast<int>(std::max(0L, numcols) + 4));
    } catch (const std::bad_alloc&) {
        oom();
        return;
    }
    main->Pane1 = pane;
    pane->show();
    main->layoutChildren();
    setOutputScrollRanges();
}

void showPage()
{
    auto* main = dynamic_cast<DMain*>(wMain);
    GTextPane* pane = main ? main->Pane1 : nullptr;
    if (!pane) return;
    pane->home();
    if (engine::listSize().totlines > 0) {
        const long numlines = engine::page().numlines, numcols = engine::page().numcols;
        long vpos = engine::page().vpos, hpos = engine::page().hpos;
        if (vpos > engine::listSize().totlines) vpos = engine::listSize().totlines - numlines + 20;
        if (vpos < 0) vpos = 0;
        // A host path's records may be of any length: the page goes as far as the longest line.
        const long widest = engine::flags().hostrules ? engine::listSize().longest + 1 : maxRecordText;
        if (hpos >= widest) hpos = widest - 1 - numcols;
        if (hpos < 0) hpos = 0;
        engine::setPagePosition(vpos, hpos);
        for (long i = vpos; i < engine::listSize().totlines && i < vpos + numlines; ++i) {
            const PageLine line = pageLine(engine::outputList()[i], hpos, numcols);
            pane->textStream().printf("%02d%04d%02d%04d%02d%s\r\n", line.c1, line.cd1, line.c2, line.cd2,
                                      line.c3, line.text.c_str());
        }
    }
    // While a run goes on the pane is painted many times a second; the keys
    // stay where the user put them (a menu, a button) until the run's end.
    if (pane->isVisible() && !liverun::going()) pane->setFocus();
}
