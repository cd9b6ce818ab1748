/*
 * Matches table colours to a fixed palette by squared distance in RGB, then turns the palette
 * index into an escape-sequence parameter.
 */
#include "terminal_colors.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The usual default palette of terminal emulators (xterm's values).
constexpr Rgb terminalPalette[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

constexpr int defaultForeground = 39;

}  // namespace

int nearestTerminalColor(std::uint32_t colorref)
{
    const int r = colorref & 0xff, g = (colorref >> 8) & 0xff, b = (colorref >> 16) & 0xff;
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = r - terminalPalette[i].r, dg = g - terminalPalette[i].g,
                   db = b - terminalPalette[i].b;
        // For 0x00000080 (red 128), black is 16384 away and palette red 77 * 77 = 5929, so index 1
        // wins.
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison leaves a tie with the lower index; a negative bestDistance means
        // nothing has been compared yet.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::array<int, 16> foregroundCodes(const std::array<std::uint32_t, 16>& table)
{
    std::array<int, 16> codes{};
    for (int i = 0; i < 16; ++i) {
        const int terminal = nearestTerminalColor(table[i]);
        // Index 1 gives 31 and index 9 gives 91; any colour nearest to black gives 39, not 30.
        codes[i] = terminal == 0 ? defaultForeground : terminal < 8 ? 30 + terminal : 90 + terminal - 8;
    }
    return codes;
}
