/*
 * Draws text and pictures through closures. perform runs one at once while a painter is set, and
 * otherwise adds it to record_ and asks the owner to repaint. beginPaint replays the record on the
 * new painter, which is borrowed and must stay alive until endPaint.
 */
#include "zapp/zdisplay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

zDisplay::zDisplay(QWidget* owner) : owner_(owner) {}

int zDisplay::textHeight(const QString&) const
{
    return QFontMetrics(font_.qfont()).height();
}

int zDisplay::textWidth(const QString& text) const
{
    return QFontMetrics(font_.qfont()).horizontalAdvance(text);
}

void zDisplay::text(int x, int y, const QString& text)
{
    const QFont font = font_.qfont();
    const QColor fg = text_.toQColor(), bg = back_.toQColor();
    // The values are captured by copy, since the closure may run in a later paint.
    perform([=](QPainter& p) {
        const QFontMetrics m(font);
        p.fillRect(QRect(x, y, m.horizontalAdvance(text), m.height()), bg);
        p.setFont(font);
        p.setPen(fg);
        p.drawText(x, y + m.ascent(), text);
    });
}

void zDisplay::image(int x, int y, const QImage& picture)
{
    perform([=](QPainter& p) { p.drawImage(x, y, picture); });
}

void zDisplay::perform(Op op)
{
    if (painter_) {
        op(*painter_);
        return;
    }
    record_.push_back(op);
    if (owner_) owner_->update();
}

void zDisplay::beginPaint(QPainter* painter)
{
    painter_ = painter;
    for (const Op& op : record_) op(*painter_);
}

void zDisplay::endPaint()
{
    painter_ = nullptr;
}
