/*
 * Keeps a scroll range and position and mirrors them in an optional QScrollBar. limits and pos
 * write to the bar with its signals blocked, so they don't come back as user scrolling. Moves made
 * at the bar are taken in by followBar.
 */
#include "zapp/zscroll.h"

#include <QScrollBar>

#include <algorithm>
#include <utility>

zScrollInfo::zScrollInfo(QScrollBar* bar, std::function<void()> shownOrHidden)
    : bar_(bar), shownOrHidden_(std::move(shownOrHidden))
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
    hi_ = std::max(lo, hi);
    pos_ = std::clamp(pos_, lo_, hi_);
    if (!bar_) return;
    const QSignalBlocker quiet(bar_);
    bar_->setRange(lo_, hi_);
    bar_->setValue(pos_);
    // isHidden gives the bar's own state even while its window isn't on screen yet, which
    // isVisible would not.
    const bool wasVisible = !bar_->isHidden();
    bar_->setVisible(!empty());
    if (wasVisible != !bar_->isHidden() && shownOrHidden_) shownOrHidden_();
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
