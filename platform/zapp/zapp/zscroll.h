// Scroll bars and scrollers.
//
// A window made with vertical or horizontal scroll bars has a zScrollInfo
// for each. A zScroller attached to the window receives the bar's actions:
// line, page, top and bottom moves each end in the bar's ThumbPos
// notification, so does releasing the thumb; dragging the thumb notifies
// nothing, so nothing is redrawn while it moves. A scroller that also takes
// its owner's keys is zScrollerWKeyboard (zapp/zkeyscroller.h).
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <functional>

class zWindow;

class zScrollInfo {
public:
    // shownOrHidden runs when the bar appears or goes, so that the window
    // holding it can move its client area's edges.
    explicit zScrollInfo(QScrollBar* bar, std::function<void()> shownOrHidden = {});

    // The range lo..hi; lo = hi means nothing to scroll and hides the bar.
    void limits(int lo, int hi);
    int lo() const { return lo_; }
    int hi() const { return hi_; }
    bool empty() const { return lo_ == hi_; }

    // Clamps to lo..hi, remembers the previous position and moves the thumb.
    void pos(int position);
    int pos() const { return pos_; }
    void oldPos(int position) { old_ = position; }
    int oldPos() const { return old_; }

    void moveDelta(int step);
    int moveDelta() const { return line_; }
    void pageDelta(int step);
    int pageDelta() const { return page_; }

    QScrollBar* bar() const { return bar_; }

private:
    friend class zWindow;
    void followBar(int position);  // the user moved the bar

    QPointer<QScrollBar> bar_;
    std::function<void()> shownOrHidden_;
    int lo_ = 0, hi_ = 0, pos_ = 0, old_ = 0, line_ = 1, page_ = 1;
};

class zScroller {
public:
    explicit zScroller(zWindow* owner) : owner_(owner) {}
    virtual ~zScroller() = default;

    zWindow* owner() const { return owner_; }

    // Notifications of the vertical bar.
    virtual int vertPreScroll() { return 0; }
    virtual int vertLineMove() { return vertThumbPos(); }
    virtual int vertPageMove() { return vertThumbPos(); }
    virtual int vertTop() { return vertThumbPos(); }
    virtual int vertBottom() { return vertThumbPos(); }
    virtual int vertThumbTrack() { return 0; }
    virtual int vertThumbPos() { return 0; }
    // The same for the horizontal bar.
    virtual int horzPreScroll() { return 0; }
    virtual int horzLineMove() { return horzThumbPos(); }
    virtual int horzPageMove() { return horzThumbPos(); }
    virtual int horzTop() { return horzThumbPos(); }
    virtual int horzBottom() { return horzThumbPos(); }
    virtual int horzThumbTrack() { return 0; }
    virtual int horzThumbPos() { return 0; }

private:
    zWindow* owner_;
};
