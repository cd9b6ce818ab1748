/*
 * Builds a window on QWidget with its own border, menu bar, scroll bars and child layout. The
 * contents margins hold the space those parts take, so updateClientArea must run before anything
 * is placed by clientRect. A resize recomputes the margins and then calls size, where the children
 * are laid out. Painting replays the display's record and then calls draw. Scroll bar signals go
 * to barAction, which notes the cause, and to barValue, which picks the scroller_ method by it.
 */
#include "zapp/zwindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {
Qt::WindowFlags flagsFor(zWindow* parent, unsigned style)
{
    // A parent alone isn't enough to embed the window: without WS_CHILD it becomes a dialog owned
    // by that parent.
    if (parent && (style & WS_CHILD)) return Qt::Widget;
    return parent ? Qt::Dialog : Qt::Window;
}
}  // namespace

zWindow::zWindow(zWindow* parent, zSizer* sizer, unsigned style)
    : QWidget(parent, flagsFor(parent, style)), parent_(parent), sizer_(sizer), style_(style), display_(this)
{
    const QColor window = palette().color(QPalette::Window);
    background_ = zColor(window.red(), window.green(), window.blue());
    setFocusPolicy(Qt::ClickFocus);
    for (bool vertical : {true, false}) {
        if (!(style & (vertical ? WS_VSCROLL : WS_HSCROLL))) continue;
        auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, this);
        bar->setFocusPolicy(Qt::NoFocus);
        (vertical ? vert_ : horz_) = std::make_unique<zScrollInfo>(bar, [this] { updateClientArea(); });
        // QAbstractSlider emits actionTriggered before the value changes, so the cause is already
        // noted when barValue runs.
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, vertical](int a) { barAction(vertical, a); });
        connect(bar, &QAbstractSlider::sliderMoved, this,
                [this, vertical](int) { barAction(vertical, QAbstractSlider::SliderMove); });
        connect(bar, &QAbstractSlider::valueChanged, this,
                [this, vertical](int v) { barValue(vertical, v); });
    }
    if (parent_) parent_->childAdded(this);  // owned dialogs too: they go before their owner
    updateClientArea();
    // The new child must be in children_ by now, or the parent's layout would pass it over.
    if (parent_ && sizer_ && (style & WS_CHILD)) parent_->layoutChildren();
    if (style & WS_VISIBLE) QWidget::show();
}

// A child's destructor calls childRemoved on this window, which shrinks children_ and so ends the
// loop. Children must therefore be created with new.
zWindow::~zWindow()
{
    // Children go first, while this window is still whole.
    while (!children_.empty()) delete children_.back();
    if (parent_) parent_->childRemoved(this);
}

void zWindow::childAdded(zWindow* child)
{
    children_.push_back(child);
}

void zWindow::childRemoved(zWindow* child)
{
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

int zWindow::size(zSizeEvt*)
{
    layoutChildren();
    return 1;
}

QRect zWindow::clientRect() const
{
    return contentsRect();
}

QRect zWindow::getExterior() const
{
    if (isWindow()) return frameGeometry();
    QRect r = geometry();
    // Qt counts from the parent's outer corner, this class from its client area. With a border of
    // 1 and a menu bar of 20, a child at (1, 21) is reported at (0, 0). placeChild does the
    // reverse.
    if (parent_) r.translate(-parent_->clientRect().topLeft());
    return r;
}

QRect zWindow::getInterior() const
{
    return QRect(QPoint(0, 0), clientRect().size());
}

void zWindow::backgroundColor(const zColor& c)
{
    background_ = c;
    update();
}

void zWindow::invalidate(bool erase)
{
    // The record is dropped at the next paintEvent, not here, so drawing recorded in between goes
    // with it.
    if (erase) eraseRecord_ = true;
    update();
}

void zWindow::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void zWindow::show()
{
    QWidget::show();
}

void zWindow::setSizer(zSizer* sizer)
{
    // Takes ownership of the sizer. The window isn't moved until its parent next runs
    // layoutChildren.
    sizer_.reset(sizer);
}

void zWindow::placeChild(QWidget* child, const QRect& r)
{
    child->setGeometry(r.translated(clientRect().topLeft()));
}

void zWindow::layoutChildren()
{
    const QRect client = getInterior();
    QRect free = client;
    // The same free rectangle is handed on from sizer to sizer, in the order the children were
    // created.
    for (zWindow* child : children_)
        if (child->sizer_) placeChild(child, child->sizer_->place(free, client));
}

void zWindow::setMenuBar(QMenuBar* bar)
{
    // The client area keeps its size and its children their places in it:
    // the window grows by the bar.
    const QRect before = clientRect();
    menuBar_ = bar;
    if (bar) bar->setParent(this);
    updateClientArea();
    const QRect after = clientRect();
    // Adding a first bar 20 high to a client area 400 high leaves 380, so grow and shift are both
    // 20. Removing it gives -20 for both.
    const int grow = before.height() - after.height();
    const int shift = after.top() - before.top();
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // The scroll bars were already placed by updateClientArea, and separate windows don't sit
        // in the client area.
        if (!w || w == bar || w->isWindow() || (vert_ && w == vert_->bar()) || (horz_ && w == horz_->bar()))
            continue;
        w->move(w->pos() + QPoint(0, shift));
    }
    const QSize outer = QWidget::size() + QSize(0, grow);
    // A fixed-size window would hold resize to its old size, so its limits have to move too.
    if (minimumSize() == maximumSize())
        setFixedSize(outer);
    else
        resize(outer);
    // setParent hides a widget, so the bar has to be shown again.
    if (bar) bar->show();
}

void zWindow::updateClientArea()
{
    const int border = (style_ & WS_BORDER) ? 1 : 0;
    const int top = (menuBar_ ? menuBar_->sizeHint().height() : 0) + border;
    const bool vShown = vert_ && vert_->bar() && !vert_->bar()->isHidden();
    const bool hShown = horz_ && horz_->bar() && !horz_->bar()->isHidden();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int right = border + (vShown ? extent : 0);
    const int bottom = border + (hShown ? extent : 0);
    setContentsMargins(border, top, right, bottom);
    const QRect all = rect();
    if (menuBar_) menuBar_->setGeometry(0, 0, all.width(), top - border);
    // With a width of 200, a border of 1 and an extent of 16, right is 17: the bar covers columns
    // 183 to 198 and leaves 199 to the border.
    if (vShown) vert_->bar()->setGeometry(all.width() - right, top, extent, all.height() - top - bottom);
    if (hShown)
        horz_->bar()->setGeometry(border, all.height() - bottom, all.width() - border - right, extent);
}

void zWindow::resizeEvent(QResizeEvent*)
{
    updateClientArea();
    zSizeEvt e(getInterior().size(), isMinimized());
    size(&e);
}

void zWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Minimising need not bring a resize event, so a zero size is reported from here.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        zSizeEvt e(QSize(0, 0), true);
        size(&e);
    }
}

void zWindow::wheelEvent(QWheelEvent* event)
{
    const bool sideways = event->angleDelta().x() != 0 && event->angleDelta().y() == 0;
    zScrollInfo* info = sideways ? horz_.get() : vert_.get();
    if (!info || info->empty() || !info->bar()) {
        QWidget::wheelEvent(event);
        return;
    }
    QApplication::sendEvent(info->bar(), event);
}

void zWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (style_ & WS_BORDER) {
        painter.setPen(palette().color(QPalette::Dark));
        // A one-pixel outline falls one pixel beyond the rectangle's width and height, hence the
        // -1.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect client = clientRect();
    painter.setClipRect(client);
    painter.fillRect(client, background_.toQColor());
    painter.translate(client.topLeft());
    // The clearing has to come before beginPaint, which replays whatever the record holds.
    if (eraseRecord_) {
        display_.clearRecord();
        eraseRecord_ = false;
    }
    painting_ = true;
    display_.beginPaint(&painter);
    zDrawEvt e(event->rect().translated(-client.topLeft()));
    draw(&e);
    paintContents(painter);
    display_.endPaint();
    painting_ = false;
}

void zWindow::barAction(bool vertical, int action)
{
    lastAction_[vertical ? 0 : 1] = action;
    if (action == QAbstractSlider::SliderMove && scroller_) {
        auto* bar = vertical ? vert_->bar() : horz_->bar();
        // The bar's tracking is off, so its value stays put during a drag and these calls report
        // the movement. The check leaves out slider moves made without holding the thumb.
        if (bar && bar->isSliderDown()) vertical ? scroller_->vertThumbTrack() : scroller_->horzThumbTrack();
    }
}

void zWindow::barValue(bool vertical, int value)
{
    zScrollInfo* info = vertical ? vert_.get() : horz_.get();
    if (!info || info->empty()) return;
    info->followBar(value);
    if (info->pos() == info->oldPos() || !scroller_) return;
    zScroller& s = *scroller_;
    switch (lastAction_[vertical ? 0 : 1]) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub: vertical ? s.vertLineMove() : s.horzLineMove(); break;
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub: vertical ? s.vertPageMove() : s.horzPageMove(); break;
    case QAbstractSlider::SliderToMinimum: vertical ? s.vertTop() : s.horzTop(); break;
    case QAbstractSlider::SliderToMaximum: vertical ? s.vertBottom() : s.horzBottom(); break;
    default: vertical ? s.vertThumbPos() : s.horzThumbPos(); break;  // thumb released, wheel
    }
}

zPane::zPane(zWindow* parent, zSizer* sizer, unsigned style) : zWindow(parent, sizer, style | WS_CHILD) {}
