#include "pane_colours.h"

#include <QApplication>

#include <cmath>

namespace panecolours {

namespace {

// The dark table, index by index as the classic one: 0 black (the record
// text) turns light, 7 and 15 stay light, every other keeps its hue in a
// lighter shade. Each reads at 4.5:1 or better against the background.
constexpr std::uint32_t darkBackground = 0x1E1E1E;
constexpr std::uint32_t darkTable[16] = {
    0xE6E6E6,  // 0  black: the text colour
    0x8080FF,  // 1  dark blue
    0x5FD35F,  // 2  dark green
    0x4FD1D1,  // 3  dark cyan
    0xFF7B72,  // 4  dark red
    0xE78FE7,  // 5  dark magenta
    0xD7C35F,  // 6  dark yellow
    0xC0C0C0,  // 7  light grey
    0xA0A0A0,  // 8  dark grey
    0xA8B8FF,  // 9  blue
    0x7FFF7F,  // 10 green
    0x7FFFFF,  // 11 cyan
    0xFF6B6B,  // 12 red
    0xFF8CFF,  // 13 magenta
    0xFFFF66,  // 14 yellow
    0xFFFFFF,  // 15 white
};

zColor fromRgb(std::uint32_t rgb)
{
    return zColor(int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255);
}

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const zColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

bool darkPane(engine::Settings::ColourScheme scheme, const QPalette& desktop)
{
    switch (scheme) {
    case engine::Settings::ColourScheme::light: return false;
    case engine::Settings::ColourScheme::dark: return true;
    case engine::Settings::ColourScheme::system: break;
    }
    return desktop.color(QPalette::Window).lightness() < 128;
}

PaneColours paneColours(bool dark)
{
    PaneColours colours;
    if (dark) {
        colours.background = fromRgb(darkBackground);
        for (int i = 0; i < 16; ++i) colours.table[std::size_t(i)] = fromRgb(darkTable[i]);
    } else {
        colours.background = zColor(255, 255, 255);
        for (int i = 0; i < 16; ++i) colours.table[std::size_t(i)] = zColor(colorx[i]);
    }
    return colours;
}

const PaneColours& currentPaneColours()
{
    static PaneColours light = paneColours(false), dark = paneColours(true);
    return darkPane(engine::settings().colourScheme, QApplication::palette()) ? dark : light;
}

double contrastRatio(const zColor& a, const zColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace panecolours
