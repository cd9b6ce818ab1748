/*
 * Turns thumb moves and keys into movement of the pane's page. A thumb move copies the bar's
 * position into the engine's page and asks for a repaint. A key goes through two functions that
 * only read the bars and return a KeyMove; processKeyboard then carries it out: pre-scroll call,
 * new bar position, notification. The vertical table is asked first, and the horizontal one sees
 * just the keys it leaves.
 */
#include "korvexw.h"

#include "services.h"

GTextPaneScroller::GTextPaneScroller(GTextPane* pane) : zScrollerWKeyboard(pane), gPane(pane)
{
    for (zScrollInfo* bar : {pane->scrollBarVert(), pane->scrollBarHoriz()}) {
        if (!bar) continue;
        bar->pos(0);
        bar->pageDelta(1);
        bar->moveDelta(1);
        bar->oldPos(0);
    }
    setKeyProcessing();
}

GTextPaneScroller::~GTextPaneScroller()
{
    // The pane has to outlive its scroller, since the bars are reached through it here.
    for (zScrollInfo* bar : {gPane->scrollBarVert(), gPane->scrollBarHoriz()}) {
        if (!bar) continue;
        bar->limits(0, 0);
        bar->pos(0);
        bar->oldPos(0);
    }
    removeKeyProcessing();
}

int GTextPaneScroller::vertThumbPos()
{
    // The other coordinate is read back from the page, so a vertical move leaves the horizontal
    // position as it was.
    engine::setPagePosition(gPane->scrollBarVert()->pos(), engine::page().hpos);
    gPane->invalidate(true);
    return 1;
}

int GTextPaneScroller::horzThumbPos()
{
    engine::setPagePosition(engine::page().vpos, gPane->scrollBarHoriz()->pos());
    gPane->invalidate(true);
    return 1;
}

namespace {

enum class Move { None, Line, Page, Top, Bottom };

// One move of the key map: where the bar goes and which notification follows.
struct KeyMove {
    bool handled = false;  // the key belongs to this bar's table
    Move move = Move::None;
    int to = 0;
};

// A key of this table that cannot move the bar further comes back handled with Move::None. Targets
// are cut to the range: with lo 0, hi 100 and page 20, Page Down from 85 goes to 100 as
// Move::Bottom (85 > 80), but from 80 it goes to 100 as Move::Page.
KeyMove verticalMove(const zScrollInfo& b, int vk, bool ctrl)
{
    const int lo = b.lo(), hi = b.hi(), pos = b.pos(), line = b.moveDelta(), page = b.pageDelta();
    KeyMove k;
    k.handled = true;
    if (vk == VK_PRIOR && !ctrl) {
        if (pos != lo)
            k = {true, pos < lo + page ? Move::Top : Move::Page, pos < lo + page ? lo : pos - page};
    } else if (vk == VK_NEXT && !ctrl) {
        if (pos != hi)
            k = {true, pos > hi - page ? Move::Bottom : Move::Page, pos > hi - page ? hi : pos + page};
    } else if (vk == VK_UP) {
        if (pos != lo) k = {true, Move::Line, pos - line < lo ? lo : pos - line};
    } else if (vk == VK_DOWN) {
        if (pos != hi) k = {true, Move::Line, pos + line > hi ? hi : pos + line};
    } else if (vk == VK_HOME && ctrl) {
        if (pos != lo) k = {true, Move::Top, lo};
    } else if (vk == VK_END && ctrl) {
        if (pos != hi) k = {true, Move::Bottom, hi};
    } else {
        k.handled = false;
    }
    return k;
}

KeyMove horizontalMove(const zScrollInfo& b, int vk, bool ctrl)
{
    const int lo = b.lo(), hi = b.hi(), pos = b.pos(), line = b.moveDelta(), page = b.pageDelta();
    KeyMove k;
    k.handled = true;
    if (vk == VK_PRIOR && ctrl) {
        // No test for the end here, unlike the vertical page keys: with pos at lo and a page above
        // 0 this is Move::Top to lo, so horzTop still runs.
        k = {true, pos < lo + page ? Move::Top : Move::Page, pos < lo + page ? lo : pos - page};
    } else if (vk == VK_NEXT && ctrl) {
        k = {true, pos > hi - page ? Move::Bottom : Move::Page, pos > hi - page ? hi : pos + page};
    } else if (vk == VK_LEFT) {
        if (pos != lo) k = {true, Move::Line, pos - line < lo ? lo : pos - line};
    } else if (vk == VK_RIGHT) {
        if (pos != hi) k = {true, Move::Line, pos + line > hi ? hi : pos + line};
    } else if (vk == VK_HOME && !ctrl) {
        if (pos != lo) k = {true, Move::Top, lo};
    } else if (vk == VK_END && !ctrl) {
        if (pos != hi) k = {true, Move::Bottom, hi};
    } else {
        k.handled = false;
    }
    return k;
}

}  // namespace

int GTextPaneScroller::processKeyboard(zKeyEvt* key)
{
    zScrollInfo* vert = gPane->scrollBarVert();
    zScrollInfo* horz = gPane->scrollBarHoriz();
    if (gPane->scroller() != this || !vert || !horz) return 0;
    if (vert->empty()) return 0;  // nothing to scroll: no key is used, F1 included

    const int vk = key->virtualKey();
    const bool ctrl = key->controlDown();
    const KeyMove v = verticalMove(*vert, vk, ctrl);
    if (v.handled) {
        // The vertical bar is already at that end: the key goes back unused and is not offered to
        // the horizontal bar.
        if (v.move == Move::None) return 0;
        // The pre-scroll call comes while the bar still has its old position, the notification
        // once it has the new one.
        vertPreScroll();
        vert->pos(v.to);
        switch (v.move) {
        case Move::Line: return vertLineMove();
        case Move::Page: return vertPageMove();
        case Move::Top: return vertTop();
        default: return vertBottom();
        }
    }
    if (horz->empty()) return 0;
    const KeyMove h = horizontalMove(*horz, vk, ctrl);
    if (h.handled) {
        if (h.move == Move::None) return 0;
        horzPreScroll();
        horz->pos(h.to);
        switch (h.move) {
        case Move::Line: return horzLineMove();
        case Move::Page: return horzPageMove();
        case Move::Top: return horzTop();
        default: return horzBottom();
        }
    }
    if (vk == VK_F1) {
        // The help comes up beside the window; the keys go on scrolling the
        // output. Where a window manager gives it the focus all the same,
        // the pane's window is made active again.
        helpContentsBeside();
        gPane->window()->activateWindow();
        gPane->setFocus();
        return 1;
    }
    return 0;
}
