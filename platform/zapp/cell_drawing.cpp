/*
 * Draws a single character inside a fixed-width cell; drawnAlone tells a caller which characters
 * need drawAlone whatever the font offers.
 */
#include "cell_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>

namespace zcells {
namespace {

bool isMark(char32_t ch)
{
    switch (QChar::category(ch)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

}  // namespace

bool drawnAlone(char32_t ch)
{
    return isMark(ch) || ch > 0xFFFF;
}

void drawAlone(QPainter& painter, const QFont& font, QPointF at, qreal cellWidth, char32_t ch)
{
    QString text = QString::fromUcs4(&ch, 1);
    if (isMark(ch)) text.prepend(QChar(0x00A0));  // a base of its own: no dotted circle, no shift
    painter.save();
    painter.setFont(font);
    const qreal advance = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
    painter.translate(at);
    // Only the width shrinks, from the cell's left edge since the translation comes first: an
    // advance of 20 in a cell of 10 scales by 0.5. Up to 5% excess stays.
    if (cellWidth > 0 && advance > cellWidth * 1.05) painter.scale(cellWidth / advance, 1);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

}  // namespace zcells
