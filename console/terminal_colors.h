// The program's colours on a terminal: each colour of the table becomes the
// nearest of the 16 standard terminal colours.
#pragma once

#include <array>
#include <cstdint>

// Index 0..15 (0-7 normal, 8-15 bright, in the terminal's order: black, red, green,
// yellow, blue, magenta, cyan, white) of the terminal colour nearest to a colour
// reference 0x00BBGGRR (red in the low byte).
int nearestTerminalColor(std::uint32_t colorref);

// The escape-sequence parameter that selects each of the 16 colours of the table as
// foreground colour. Black, the text colour on the original white window, maps to
// the terminal's own default foreground, so records stay readable on dark terminals.
std::array<int, 16> foregroundCodes(const std::array<std::uint32_t, 16>& table);
