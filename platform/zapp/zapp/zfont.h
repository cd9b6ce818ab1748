// Fonts of the display. The two stock fonts stand for the old system fonts:
// the proportional system font and the fixed-pitch system font. A zFont may
// be built before the application exists (as a program-wide object); the
// real font is made when it is first used.
#pragma once

#include <QFont>
#include <optional>

struct zTextMetrics {
    int tmHeight = 0;        // height of a line of text, pixels
    int tmAveCharWidth = 0;  // average width of the letters
    int tmMaxCharWidth = 0;  // widest character the program can show
};

class zFont {
public:
    enum Stock { SystemFont, SystemFixedFont };

    explicit zFont(Stock stock = SystemFont) : stock_(stock) {}

    // The font itself, made afresh (a program-wide zFont outlives the
    // application, a QFont must not).
    QFont qfont() const;
    zTextMetrics metrics() const;  // measured once

private:
    Stock stock_ = SystemFont;
    mutable std::optional<zTextMetrics> metrics_;
};
