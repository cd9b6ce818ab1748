/*
 * Searches the listed lines for what the user types and brings the hit into the pane's view.
 * Typing, F3 and Enter lead to find, which starts from the last hit, selects the line of the new
 * one and lets showInPane scroll to it. find and dismiss ask the pane to repaint, since its marks
 * depend on the hit and the text. The one bar, in theBar, is made on demand as a child of the main
 * window.
 */
#include "find_bar.h"

#include "engine/page_state.h"
#include "engine/result_log.h"
#include "korvex.h"
#include "korvexw.h"
#include "listed_text.h"
#include "pane_selection.h"
#include "zapp/ztext.h"

#include "cells/text_cells.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace {

FindBar* theBar = nullptr;

// Brings entry's columns [from, to) into the pane's view, through its bars,
// as a scroll there would.
void showInPane(long entry, long fromColumn, long toColumn)
{
    DMain* main = dynamic_cast<DMain*>(ui::shell().wMain);
    GTextPane* pane = main ? main->Pane1 : nullptr;
    if (!pane || !pane->scroller()) return;
    const engine::Page& page = engine::page();
    zScrollInfo* vert = pane->scrollBarVert();
    zScrollInfo* horz = pane->scrollBarHoriz();
    // Scrolls only when the entry is off the page, and then puts it near the middle: entry 100 on
    // a page of 20 lines gives position 90. Near the top of the list max keeps the position at 0.
    if (vert && !vert->empty() && (entry < page.vpos || entry >= page.vpos + page.numlines)) {
        vert->pos(static_cast<int>(std::max(0L, entry - page.numlines / 2)));
        pane->scroller()->vertThumbPos();
    }
    // Sideways a quarter of the page is left before the hit: column 200 on a page of 80 columns
    // gives 180.
    if (horz && !horz->empty() && (fromColumn < page.hpos || toColumn > page.hpos + page.numcols)) {
        horz->pos(static_cast<int>(std::max(0L, fromColumn - page.numcols / 4)));
        pane->scroller()->horzThumbPos();
    }
    pane->invalidate(true);
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), this));
    field_ = new QLineEdit(this);
    layout->addWidget(field_, 1);
    state_ = new QLabel(this);
    layout->addWidget(state_);
    setAutoFillBackground(true);
    field_->installEventFilter(this);
    // Typing searches inclusively, so the current hit can go on matching while the word grows; the
    // keys for the next hit pass false to move on.
    connect(field_, &QLineEdit::textEdited, this, [this] { find(true, true); });
    // Hidden explicitly, or Qt would show the bar together with its parent.
    hide();
}

void FindBar::open()
{
    show();
    raise();
    field_->setFocus();
    field_->selectAll();
}

void FindBar::dismiss()
{
    // The bar is hidden first, so text() is already empty when the pane repaints. hit_ stays, and
    // a later search goes on from it.
    hide();
    state_->clear();
    if (DMain* main = dynamic_cast<DMain*>(ui::shell().wMain); main && main->Pane1) {
        main->Pane1->invalidate(true);  // the marks go with the bar
        main->Pane1->setFocus();
    }
}

std::string FindBar::text() const
{
    return isOpen() ? ztext::toBytes(field_->text()).toStdString() : std::string{};
}

void FindBar::findAgain(bool forward)
{
    if (!isOpen() || field_->text().isEmpty()) return open();
    find(forward, false);
}

void FindBar::find(bool forward, bool inclusive)
{
    const std::string what = ztext::toBytes(field_->text()).toStdString();
    // The list may have shrunk since the last search: a hit at entry 50 is dropped when totlines
    // is 50 or less, and the search starts from an empty FoundText.
    const FoundText from = hit_.found() && hit_.entry < engine::listSize().totlines ? hit_ : FoundText{};
    hit_ = findInList(what, from, forward, inclusive);
    state_->setText(what.empty() || hit_.found() ? QString() : QStringLiteral("Not found"));
    if (!hit_.found()) {
        if (DMain* main = dynamic_cast<DMain*>(ui::shell().wMain); main && main->Pane1)
            main->Pane1->invalidate(true);
        return;
    }
    selectLine(hit_.entry);
    const std::string line = listedText(engine::outputList()[hit_.entry]);
    // The hit's start and length count bytes, but the pane scrolls by cells: after one character
    // of two bytes and one cell, start 5 is column 4.
    const long from_ = static_cast<long>(cells::count(std::string_view(line).substr(0, hit_.start)));
    const long to =
        from_ + static_cast<long>(cells::count(std::string_view(line).substr(hit_.start, hit_.length)));
    showInPane(hit_.entry, from_, to);
}

void FindBar::place(const QRect& paneRect)
{
    // Clear of the pane's scroll bars, over its last rows, which the page leaves free.
    const int bars = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int height = sizeHint().height();
    // QRect's bottom() is the last row inside, hence the + 1: a pane from 100 with height 400 has
    // bottom 499, so with bars of 16 and a height of 30 the bar starts at 454.
    setGeometry(paneRect.left(), paneRect.bottom() + 1 - bars - height, std::max(0, paneRect.width() - bars),
                height);
    if (isOpen()) raise();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    // Sees the field's keys before the field does: true keeps a key from it, false lets ordinary
    // typing through.
    if (watched != field_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    if (key->key() == Qt::Key_F3 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        find(!key->modifiers().testFlag(Qt::ShiftModifier), false);
        return true;
    }
    return false;
}

FindBar* findBar()
{
    if (!theBar && ui::shell().wMain) {
        theBar = new FindBar(ui::shell().wMain);
        // The main window deletes the bar as its child; clearing the pointer then keeps
        // existingFindBar from returning a dead bar and lets findBar make a new one.
        QObject::connect(theBar, &QObject::destroyed, [] { theBar = nullptr; });
        if (DMain* main = dynamic_cast<DMain*>(ui::shell().wMain); main && main->Pane1)
            theBar->place(main->Pane1->geometry());
    }
    return theBar;
}

FindBar* existingFindBar()
{
    return theBar;
}
