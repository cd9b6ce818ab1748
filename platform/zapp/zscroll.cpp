/*
 * Keeps a window's scroll range, position and steps, mirrored in a QScrollBar where there is one,
 * and lets a scroller see its owner's key presses before the owner does. Changes made by the
 * program go through limits and pos, which set the bar with its signals blocked. Moves made by the
 * user come back through followBar, which leaves the bar alone. Both pos and followBar save the
 * previous position in old_, so the distance moved can be worked out.
 */
#include "zapp/zscroll.h"

#include "zapp/zwindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

zScrollInfo::zScrollInfo(QScrollBar* bar) : bar_(bar)
{
    if (bar_) {
        bar_->setRange(0, 0);
        bar_->setTracking(false);  // the value changes when the thumb is released
        bar_->hide();
    }
}

void zScrollInfo::limits(int lo, int hi)
{
    lo_ = lo;
    // An upper limit below the lower one collapses the range: limits(5, 2) gives 5 to 5, which
    // also keeps std::clamp valid.
    hi_ = std::max(lo, hi);
    pos_ = std::clamp(pos_, lo_, hi_);
    if (!bar_) return;
    const QSignalBlocker quiet(bar_);
    bar_->setRange(lo_, hi_);
    bar_->setValue(pos_);
    // isHidden reflects the bar's own state even while its window is not on screen; only a change
    // of it makes the client area be computed anew.
    const bool wasVisible = !bar_->isHidden();
    bar_->setVisible(!empty());
    if (wasVisible != !bar_->isHidden())
        if (auto* w = dynamic_cast<zWindow*>(bar_->parentWidget())) w->updateClientArea();
}

void zScrollInfo::pos(int position)
{
    old_ = pos_;
    pos_ = std::clamp(position, lo_, hi_);
    if (bar_) {
        const QSignalBlocker quiet(bar_);
        bar_->setValue(pos_);
    }
}

void zScrollInfo::moveDelta(int step)
{
    line_ = step;
    // The bar gets a step of at least 1, while line_ keeps the value as given.
    if (bar_) bar_->setSingleStep(std::max(1, step));
}

void zScrollInfo::pageDelta(int step)
{
    page_ = step;
    if (bar_) bar_->setPageStep(std::max(1, step));
}

void zScrollInfo::followBar(int position)
{
    old_ = pos_;
    pos_ = std::clamp(position, lo_, hi_);
}

// Sends the owner's key presses to processKeyboard first.
class zScrollerWKeyboard::KeyHook : public QObject {
public:
    explicit KeyHook(zScrollerWKeyboard* scroller) : scroller_(scroller) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        zKeyEvt key = zKeyEvt::fromQt(*static_cast<QKeyEvent*>(event));
        // Keys that fromQt does not translate go on to the owner untouched; of the rest, those
        // processKeyboard answers with nonzero stop here.
        if (key.virtualKey() == VK_NONE) return false;
        return scroller_->processKeyboard(&key) != 0;
    }

private:
    zScrollerWKeyboard* scroller_;
};

zScrollerWKeyboard::zScrollerWKeyboard(zWindow* owner) : zScroller(owner) {}

zScrollerWKeyboard::~zScrollerWKeyboard()
{
    // The hook holds a bare pointer to this scroller, so it must be gone before the scroller is.
    removeKeyProcessing();
}

void zScrollerWKeyboard::setKeyProcessing()
{
    if (hook_ || !owner()) return;
    hook_ = new KeyHook(this);
    owner()->installEventFilter(hook_);
}

void zScrollerWKeyboard::removeKeyProcessing()
{
    if (!hook_) return;
    if (owner()) owner()->removeEventFilter(hook_);
    delete hook_;
    hook_ = nullptr;
}

zKeyEvt zKeyEvt::fromQt(const QKeyEvent& e)
{
    int vk = VK_NONE;
    switch (e.key()) {
    case Qt::Key_PageUp: vk = VK_PRIOR; break;
    case Qt::Key_PageDown: vk = VK_NEXT; break;
    case Qt::Key_End: vk = VK_END; break;
    case Qt::Key_Home: vk = VK_HOME; break;
    case Qt::Key_Left: vk = VK_LEFT; break;
    case Qt::Key_Up: vk = VK_UP; break;
    case Qt::Key_Right: vk = VK_RIGHT; break;
    case Qt::Key_Down: vk = VK_DOWN; break;
    case Qt::Key_F1: vk = VK_F1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: vk = VK_RETURN; break;
    case Qt::Key_Escape: vk = VK_ESCAPE; break;
    default: break;
    }
    // Control is the one modifier carried over.
    return zKeyEvt(vk, e.modifiers().testFlag(Qt::ControlModifier));
}
