#include "zapp/zfont.h"

#include "rc/dialog_units.h"

#include <QFontMetrics>

QFont zFont::qfont() const
{
    return rc::templateFont(
        stock_ == SystemFixedFont ? QStringLiteral("System Fixed") : QStringLiteral("System"), 0);
}

zTextMetrics zFont::metrics() const
{
    if (metrics_) return *metrics_;
    const QFont font = qfont();
    const QFontMetrics m(font);
    zTextMetrics t;
    t.tmHeight = m.height();
    t.tmAveCharWidth = rc::baseUnitsOf(font).averageCharWidth;
    // The widest of the characters the program writes; a proportional font's
    // own maximum counts glyphs no text here ever uses.
    for (char16_t c = 0x20; c < 0x7f; ++c)
        t.tmMaxCharWidth = std::max(t.tmMaxCharWidth, m.horizontalAdvance(QChar(c)));
    metrics_ = t;
    return t;
}
