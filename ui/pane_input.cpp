// The output pane's mouse and the keys of its own: selecting lines, copying
// them, finding text and opening a record. The scrolling keys are the
// scroller's (pane_scroller.cpp) and go first; these keys are those it leaves.
#include "find_bar.h"
#include "korvexw.h"
#include "listed_text.h"
#include "pane_selection.h"
#include "record_opener.h"
#include "zapp/ztext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// Shift+Up and Shift+Down scroll the pane as Up and Down do; on the way to
// the scroller they also move the end of the selection a line.
class GTextPane::ShiftKeys : public QObject {
public:
    explicit ShiftKeys(GTextPane* pane) : QObject(pane), pane_(pane) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool shiftOnly = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
        if (shiftOnly && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            moveSelectionCursor(key->key() == Qt::Key_Up ? -1 : 1);
            pane_->invalidate(true);
        }
        return false;  // the scroller still sees the key
    }

private:
    GTextPane* pane_;
};

long GTextPane::entryAt(const QPoint& point) const
{
    const QPoint inside = point - clientRect().topLeft();
    const int top = cellHeight() / 2;
    if (inside.y() < top) return -1;
    const long row = (inside.y() - top) / cellHeight();
    const long entry = engine::page().vpos + row;
    if (row >= engine::page().numlines || entry >= engine::listSize().totlines) return -1;
    return entry;
}

void GTextPane::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton) return zTextPane::mousePressEvent(event);
    const long entry = entryAt(event->position().toPoint());
    if (entry < 0) return;
    if (event->modifiers().testFlag(Qt::ShiftModifier))
        extendSelectionTo(entry);
    else
        selectLine(entry);
    invalidate(true);
}

void GTextPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return zTextPane::mouseDoubleClickEvent(event);
    const long entry = entryAt(event->position().toPoint());
    if (entry < 0) return;
    selectLine(entry);
    invalidate(true);
    openRecord(entry);
}

void GTextPane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier, plain = mods == Qt::NoModifier;
    const bool shift = mods == Qt::ShiftModifier;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        if (selectionCursor() >= 0) openRecord(selectionCursor());
    } else if (key == Qt::Key_A && ctrl) {
        selectAllLines();
        invalidate(true);
    } else if (key == Qt::Key_C && ctrl) {
        const SelectedLines lines = selectedLines();
        if (!lines.empty())
            QGuiApplication::clipboard()->setText(
                ztext::fromBytes(listedLines(lines.first, lines.last).c_str()));
    } else if (key == Qt::Key_F && ctrl) {
        findBar()->open();
    } else if (key == Qt::Key_F3 && (plain || shift)) {
        findBar()->findAgain(plain);
    } else if (key == Qt::Key_Escape && plain) {
        if (FindBar* bar = existingFindBar(); bar && bar->isOpen()) bar->dismiss();
    } else if (shift && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        // Moved the selection on its way to the scroller (ShiftKeys).
    } else {
        return zTextPane::keyPressEvent(event);
    }
    event->accept();
}

void GTextPane::takeShiftKeys()
{
    // Installed after the scroller's key hook, so it sees each key first.
    installEventFilter(new ShiftKeys(this));
}
