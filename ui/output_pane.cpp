/*
 * Shows one page of the output list as coloured text and marks the selection and the find bar's
 * occurrences over it. openPane replaces the pane with one that fits the main window and sets the
 * page size. Each paint then goes through draw to showPage, which formats the visible entries as
 * attributed lines, and put splits such a line into colour runs. paintContents adds the marks over
 * the text. They share the engine's page position and size, which therefore have to be set before
 * a pane is shown.
 */
#include "korvexw.h"

#include "attributed_line.h"
#include "engine/file_scan.h"
#include "engine/search_run.h"
#include "find_bar.h"
#include "korvex.h"
#include "listed_text.h"
#include "live_run.h"
#include "pane_colours.h"
#include "pane_selection.h"

#include "cells/text_cells.h"

#include <QPainter>

#include <algorithm>
#include <new>

GTextPane::GTextPane(zWindow* parent, zSizer* sizer, unsigned style, int rows, int cols)
    : zTextPane(parent, sizer, style, rows, cols)
{
    canvas()->font(ui::shell().fixedFont);
    // Light or dark as the desktop (or COLORSCHEME) has it.
    const panecolours::PaneColours& colours = panecolours::currentPaneColours();
    backgroundColor(colours.background);
    canvas()->backColor(colours.background);
    canvas()->textColor(colours.table[0]);
    scroller(new GTextPaneScroller(this));
    takeShiftKeys();
    setFocus();
}

GTextPane::~GTextPane()
{
    // The pane lets go of the scroller before deleting it, so it keeps no pointer to a destroyed
    // object.
    zScroller* s = scroller();
    scroller(nullptr);
    delete s;
    // Pane1 is cleared only while it still names this pane; another pane registered there keeps
    // its place.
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
        // The mask keeps the index inside the 16-entry table: 18 would select entry 2.
        canvas()->textColor(panecolours::currentPaneColours().table[std::size_t(run.color & 15)]);
        canvas()->unlock();
        zTextPane::put(run.text.c_str());
    }
}

namespace {

// The rows of the page the painter marks, and where on them.
struct RowMark {
    int row;
    long fromColumn, toColumn;  // visible columns; toColumn -1: the whole row
    QColor color;
};

// The find bar's occurrences on the visible page, the current hit strongest.
void markFoundText(std::vector<RowMark>& marks, const QPalette& palette)
{
    FindBar* bar = existingFindBar();
    const std::string what = bar ? bar->text() : std::string{};
    // With no find bar, or with its field empty, nothing is marked.
    if (what.empty()) return;
    const engine::Page& page = engine::page();
    QColor other = palette.color(QPalette::Highlight);
    other.setAlpha(70);
    const QColor current(255, 200, 0, 150);
    // The second condition matters at the end of the list, where the page has more rows than there
    // are entries left.
    for (long row = 0; row < page.numlines && page.vpos + row < engine::listSize().totlines; ++row) {
        const long entry = page.vpos + row;
        const std::string line = listedText(engine::outputList()[entry]);
        for (std::size_t at = findInLine(line, what, 0); at != std::string::npos;
             at = findInLine(line, what, at + what.size())) {
            // The search works in byte offsets and the marks in columns, so the text before the
            // occurrence is counted in cells. A three-cell occurrence at column 12 with hpos 10
            // gives the mark 2 to 5, the end not included.
            const long from = static_cast<long>(cells::count(std::string_view(line).substr(0, at)));
            const long to =
                from + static_cast<long>(cells::count(std::string_view(line).substr(at, what.size())));
            const bool isHit = bar->hit().entry == entry && bar->hit().start == at;
            marks.push_back(
                {static_cast<int>(row), from - page.hpos, to - page.hpos, isHit ? current : other});
        }
    }
}

}  // namespace

void GTextPane::paintContents(QPainter& painter)
{
    // The text is drawn first because the marks are translucent and have to lie over it.
    zTextPane::paintContents(painter);
    const engine::Page& page = engine::page();
    std::vector<RowMark> marks;
    QColor selected = palette().color(QPalette::Highlight);
    selected.setAlpha(90);
    // Only the selected entries on the page get a mark: with vpos 100 and 26 lines, a selection of
    // 90 to 105 marks rows 0 to 5.
    if (const SelectedLines lines = selectedLines(); !lines.empty())
        for (long entry = std::max(lines.first, page.vpos);
             entry <= lines.last && entry < page.vpos + page.numlines; ++entry)
            marks.push_back({static_cast<int>(entry - page.vpos), 0, -1, selected});
    // Added after the selection, so an occurrence in a selected row is painted on top of it.
    markFoundText(marks, palette());
    const int cw = cellWidth(), ch = cellHeight();
    for (const RowMark& mark : marks) {
        const long from = std::max(0L, mark.fromColumn);
        const long to = mark.toColumn < 0 ? cols() : std::min<long>(mark.toColumn, cols());
        if (to <= from) continue;
        // The cells start half a cell in from the left and top edges. With cells of 8 by 16, row
        // 2, column 3 begins at x 28, y 40.
        painter.fillRect(QRect(cw / 2 + int(from) * cw, ch / 2 + mark.row * ch, int(to - from) * cw, ch),
                         mark.color);
    }
}

void openPane()
{
    if (engine::listSize().totlines == -1 || !ui::shell().wMain) return;
    auto* main = dynamic_cast<DMain*>(ui::shell().wMain);
    if (!main) return;
    if (engine::listSize().totlines == 0) {
        // A new run: what was selected or found belonged to the list before.
        clearSelection();
        if (FindBar* bar = existingFindBar()) bar->forgetHit();
    }
    // The old pane goes before the new one is built, so if the allocation fails Pane1 stays null
    // and showPage does nothing.
    delete main->Pane1;  // its destructor clears Pane1
    // A rebuilt pane starts at the top left; a caller that wants the former position has to
    // restore it afterwards, as liverun::keepPage does.
    engine::setPagePosition(0, 0);

    const QRect interior = ui::shell().wMain->getInterior();
    const int lineHeight = std::max(1, ui::shell().fcharheight);
    const long avail = interior.height() - ui::shell().sSize.height() - ui::shell().bheight - 2;
    // Whole rows only. An interior 500 high, less 20 for sSize, 30 for bheight and 2, leaves 448;
    // at 16 a line that is 28 rows, of which the page uses 26.
    const long pageRows = avail / lineHeight;
    const int paneHeight = static_cast<int>(std::max(0L, pageRows * lineHeight));
    const long numlines = pageRows - 2;
    const long numcols =
        std::min(interior.width() / std::max(1, ui::shell().fcharwidth) - 2L, maxVisibleColumns);
    engine::setPageSize(numlines, numcols);

    GTextPane* pane = nullptr;
    try {
        pane = new GTextPane(main, new zSizer(0, ui::shell().bheight + 1, interior.width(), paneHeight),
                             WS_CHILD | WS_VSCROLL | WS_HSCROLL, static_cast<int>(std::max(0L, numlines) + 1),
                             static_cast<int>(std::max(0L, numcols) + 4));
    } catch (const std::bad_alloc&) {
        oom();
        return;
    }
    // Registered before it is shown, because painting leads to showPage, which writes to whatever
    // pane Pane1 names.
    main->Pane1 = pane;
    pane->show();
    main->layoutChildren();
    // The find bar is placed from the pane's geometry, so this follows the layout.
    if (FindBar* bar = existingFindBar()) bar->place(pane->geometry());
    setOutputScrollRanges();
}

namespace {

// The entry with its line number in front, in the colour of the text it starts.
MyString numbered(const MyString& entry, const std::string& prefix)
{
    // An entry without a buffer counts as empty text.
    MyString shown((prefix + (entry.buf ? entry.buf : "")).c_str());
    // Colour splits are offsets into the text, so they move by the prefix length: behind a
    // six-character prefix, 10 becomes 16. A negative split stays -1 instead of turning into a
    // real offset.
    const auto shift = [&](int split) { return split < 0 ? -1 : split + static_cast<int>(prefix.size()); };
    shown.setColors(entry.color1, shift(entry.cdisp1), entry.color2, shift(entry.cdisp2), entry.color3);
    return shown;
}

}  // namespace

void showPage()
{
    auto* main = dynamic_cast<DMain*>(ui::shell().wMain);
    GTextPane* pane = main ? main->Pane1 : nullptr;
    if (!pane) return;
    pane->home();
    if (engine::listSize().totlines > 0) {
        const long numlines = engine::page().numlines, numcols = engine::page().numcols;
        long vpos = engine::page().vpos, hpos = engine::page().hpos;
        // A position beyond the list falls back to near its end: with 100 entries, 26 lines and
        // vpos 150 it becomes 94. In a very short list the result can be negative, which the next
        // line turns into 0.
        if (vpos > engine::listSize().totlines) vpos = engine::listSize().totlines - numlines + 20;
        if (vpos < 0) vpos = 0;
        // A host path's records may be of any length: the page goes as far as the longest line.
        const long widest = engine::flags().hostrules ? engine::listSize().longest + 1 : maxRecordText;
        // With widest 200 and 98 columns, an hpos of 250 becomes 101.
        if (hpos >= widest) hpos = widest - 1 - numcols;
        if (hpos < 0) hpos = 0;
        // The corrected position is stored, so the marks and the scrolling code work from the page
        // really shown.
        engine::setPagePosition(vpos, hpos);
        for (long i = vpos; i < engine::listSize().totlines && i < vpos + numlines; ++i) {
            const MyString& entry = engine::outputList()[i];
            const std::string prefix = lineNumberPrefix(entry);
            const PageLine line = prefix.empty() ? pageLine(entry, hpos, numcols)
                                                 : pageLine(numbered(entry, prefix), hpos, numcols);
            // The header is always 14 characters when the values fit their fields: colour, split,
            // colour, split, colour. A split of -1 still takes four, as -001. The record goes in
            // as an argument, so percent signs in it are plain text.
            pane->textStream().printf("%02d%04d%02d%04d%02d%s\r\n", line.c1, line.cd1, line.c2, line.cd2,
                                      line.c3, line.text.c_str());
        }
    }
    // While a run goes on the pane is painted many times a second; the keys
    // stay where the user put them (a menu, a button) until the run's end.
    if (pane->isVisible() && !liverun::going()) pane->setFocus();
}
