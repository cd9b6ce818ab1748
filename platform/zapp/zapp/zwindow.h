// Windows of the layer. Every window is a Qt widget; its client area is the
// widget minus a menu bar, a border and visible scroll bars. Positions given
// to the layer are in client coordinates.
#pragma once

#include "zapp/zcolor.h"
#include "zapp/zdisplay.h"
#include "zapp/zevent.h"
#include "zapp/zscroll.h"
#include "zapp/zsizer.h"

#include <QWidget>
#include <memory>

class QScrollBar;
class QMenuBar;
class zStatusLine;

// Window style bits.
enum zWindowStyle : unsigned {
    WS_CHILD = 1u << 0,
    WS_VISIBLE = 1u << 1,
    WS_BORDER = 1u << 2,
    WS_VSCROLL = 1u << 3,
    WS_HSCROLL = 1u << 4,
};

class zWindow : public QWidget {
public:
    // A child window of parent (or a top-level one without), placed by sizer
    // (the window takes ownership; none: place it yourself).
    zWindow(zWindow* parent, zSizer* sizer = nullptr, unsigned style = WS_CHILD);
    ~zWindow() override;

    // Handlers a window class may override. draw runs inside every paint,
    // after the drawing record; size on every size change: the default lays
    // out the children.
    virtual int draw(zDrawEvt*) { return 0; }
    virtual int size(zSizeEvt*);

    zWindow* parentWindow() const { return parent_; }

    // The scroll bars (none when the window was made without them).
    zScrollInfo* scrollBarVert() const { return vert_.get(); }
    zScrollInfo* scrollBarHoriz() const { return horz_.get(); }
    // The window's scroller; the window does not own it.
    void scroller(zScroller* s) { scroller_ = s; }
    zScroller* scroller() const { return scroller_; }

    // Outer rectangle (screen coordinates for a top-level window, parent
    // client coordinates for a child) and the client rectangle (origin 0,0).
    QRect getExterior() const;
    QRect getInterior() const;

    zDisplay* canvas() { return &display_; }
    const zDisplay* canvas() const { return &display_; }
    void backgroundColor(const zColor& c);
    const zColor& backgroundColor() const { return background_; }

    // Marks the whole window for repainting; with erase its record of what
    // was drawn outside paints is forgotten first.
    void invalidate(bool erase = true);

    void setFocus();
    void show();

    // Places every child that has a sizer, in creation order, docking
    // sizers first taking their share.
    void layoutChildren();
    void setSizer(zSizer* sizer);
    zSizer* sizer() const { return sizer_.get(); }
    // Moves a child to a rectangle of this window's client area.
    void placeChild(QWidget* child, const QRect& clientRect);

    void setMenuBar(QMenuBar* bar);
    // The status line that shows the help texts of this window's menu.
    void statusLine(zStatusLine* line) { statusLine_ = line; }
    zStatusLine* statusLine() const { return statusLine_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    // The focus coming or going repaints nothing: these windows show no
    // focus of their own, and a window that takes the focus back when it
    // paints would otherwise take it from a button while it is pressed.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
    // The mouse wheel over the client area turns the scroll bar it fits.
    void wheelEvent(QWheelEvent*) override;
    // Draws what the window class keeps of its own (a text pane its cells),
    // after draw.
    virtual void paintContents(QPainter&) {}
    // Moves the client area's edges after a change of bars or menu.
    void updateClientArea();
    QRect clientRect() const;  // in widget coordinates
    // Inside this window's paint (drawing then needs no further repaint).
    bool painting() const { return painting_; }

    // A child window came or went (owned dialogs count as children).
    virtual void childAdded(zWindow* child);
    void childRemoved(zWindow* child);

private:
    void barAction(bool vertical, int action);
    void barValue(bool vertical, int value);

    zWindow* parent_;
    std::unique_ptr<zSizer> sizer_;
    unsigned style_;
    std::unique_ptr<zScrollInfo> vert_, horz_;
    int lastAction_[2] = {0, 0};
    zScroller* scroller_ = nullptr;
    zDisplay display_;
    zColor background_;
    bool eraseRecord_ = false;
    bool painting_ = false;
    QMenuBar* menuBar_ = nullptr;
    zStatusLine* statusLine_ = nullptr;
    std::vector<zWindow*> children_;  // zWindow children, creation order
};

// A plain child pane.
class zPane : public zWindow {
public:
    zPane(zWindow* parent, zSizer* sizer = nullptr, unsigned style = WS_CHILD | WS_VISIBLE);
};
