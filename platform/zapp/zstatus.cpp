/*
 * Draws a one-line status bar that holds three texts apart: menu help, overwrite text and the
 * ordinary text. shownText picks them in that order, so ending one brings back the text beneath
 * it, including any change made to it meanwhile.
 */
#include "zapp/zstatus.h"

#include <QFontMetrics>

namespace {
constexpr int kPadding = 3;
}

zStatusLine::zStatusLine(zWindow* parent, zSizer* sizer) : zPane(parent, sizer, WS_CHILD | WS_BORDER)
{
    setFocusPolicy(Qt::NoFocus);  // a line to read: a click on it leaves the keys where they were
    canvas()->font(zFont(zFont::SystemFont));
    const QColor text = palette().color(QPalette::WindowText);
    canvas()->textColor(zColor(text.red(), text.green(), text.blue()));
    canvas()->backColor(backgroundColor());
    if (parent) parent->statusLine(this);
}

void zStatusLine::setText(const QString& text)
{
    text_ = text;
    update();
}

void zStatusLine::enterOverwrite()
{
    overwrite_ = true;
    overwriteText_.clear();
    update();
}

void zStatusLine::exitOverwrite()
{
    overwrite_ = false;
    update();
}

void zStatusLine::overwriteText(const QString& text)
{
    if (!overwrite_) return;
    overwriteText_ = text;
    // Painted at once rather than queued, so the text shows even while the caller keeps the event
    // loop waiting.
    repaint();
}

void zStatusLine::showMenuHelp(const QString& text)
{
    menuHelp_ = text;
    helpShown_ = true;
    repaint();
}

void zStatusLine::endMenuHelp()
{
    // Menus call this on every close and command; without help showing there is nothing to redraw.
    if (!helpShown_) return;
    helpShown_ = false;
    menuHelp_.clear();
    update();
}

QString zStatusLine::shownText() const
{
    if (helpShown_) return menuHelp_;
    return overwrite_ ? overwriteText_ : text_;
}

int zStatusLine::preferredHeight() const
{
    // The last 2 is for the one-pixel border at top and bottom: text 16 high gives 16 + 6 + 2 =
    // 24.
    return QFontMetrics(canvas()->font().qfont()).height() + 2 * kPadding + 2;
}

int zStatusLine::draw(zDrawEvt*)
{
    canvas()->backColor(backgroundColor());
    const int h = canvas()->textHeight(shownText());
    canvas()->text(kPadding + 2, (getInterior().height() - h) / 2, shownText());
    return 1;
}
