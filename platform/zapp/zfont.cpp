#include "zapp/zfont.h"

#include "rc/dialog_units.h"

#include <QFontMetrics>

const QFont& zFont::qfont() const {
    if (!font_) font_ = rc::templateFont(stock_ == SystemFixedFont ? QStringLiteral("System Fixed") : QStringLiteral("System"), 0);
    return *font_;
}

zTextMetrics zFont::metrics() const {
    const QFontMetrics m(qfont());
    zTextMetrics t;
    t.tmHeight = m.height();
    t.tmAveCharWidth = rc::baseUnitsOf(qfont()).averageCharWidth;
    // The widest of the characters the program writes; a proportional font's
    // own maximum counts glyphs no text here ever uses.
    for (char16_t c = 0x20; c < 0x7f; ++c) t.tmMaxCharWidth = std::max(t.tmMaxCharWidth, m.horizontalAdvance(QChar(c)));
    return t;
}
