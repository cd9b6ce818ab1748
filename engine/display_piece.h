// How a piece of a record reaches the screen and the printer.
#pragma once

#include <string>

// BEL, ESC and TAB become the characters 3, 1 and 4, which every display shows
// harmlessly, and a NUL (which would end the line's text) a blank. The record
// itself is never changed.
std::string displayPiece(const std::string& piece);
