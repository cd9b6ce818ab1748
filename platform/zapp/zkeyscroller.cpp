/*
 * Lets a scroller see its owner window's key presses before the window does. setKeyProcessing puts
 * an event filter on the owner, which turns a press into a zKeyEvt and hands it to
 * processKeyboard. A nonzero result swallows the press. The hook keeps a plain pointer to the
 * scroller, so the destructor must remove it.
 */
#include "zapp/zkeyscroller.h"

#include "zapp/zwindow.h"

#include <QEvent>
#include <QKeyEvent>

// Sends the owner's key presses to processKeyboard first.
class zScrollerWKeyboard::KeyHook : public QObject {
public:
    explicit KeyHook(zScrollerWKeyboard* scroller) : scroller_(scroller) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        zKeyEvt key = zKeyEvt::fromQt(*static_cast<QKeyEvent*>(event));
        // A key that fromQt doesn't map goes on to the window untouched.
        if (key.virtualKey() == VK_NONE) return false;
        return scroller_->processKeyboard(&key) != 0;
    }

private:
    zScrollerWKeyboard* scroller_;
};

zScrollerWKeyboard::zScrollerWKeyboard(zWindow* owner) : zScroller(owner) {}

zScrollerWKeyboard::~zScrollerWKeyboard()
{
    removeKeyProcessing();
}

void zScrollerWKeyboard::setKeyProcessing()
{
    // A repeated call does nothing, so there is at most one hook to remove and delete.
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

// The keys the scrollers act on, in the framework's names; any other is VK_NONE.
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
    return zKeyEvt(vk, e.modifiers().testFlag(Qt::ControlModifier));
}
