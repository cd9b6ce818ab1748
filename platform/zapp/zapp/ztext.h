// The program works on 8-bit text; the desktop on Unicode. These are the
// one place where the two meet.
#pragma once

#include "cells/text_cells.h"

#include <QByteArray>
#include <QChar>
#include <QString>

using zString = QString;

namespace ztext {

// Text typed by the user, as the program stores it (UTF-8, like the files
// and file names of today's systems).
QByteArray toBytes(const QString& text);
// Program text for an edit line or a caption: UTF-8 when it is valid UTF-8,
// otherwise each byte as its Windows-1252 character.
QString fromBytes(const char* text);
QString fromBytes(const QByteArray& text);

// The character drawn for one byte in a character cell: Windows-1252, with
// the control bytes shown as the classic PC glyphs (byte 4 is a diamond), so
// that every byte is visible and takes exactly one cell.
QChar glyph(unsigned char byte);
// The character drawn in one cell of program text: the character of a UTF-8
// sequence, or the glyph of a byte that is not part of one.
char32_t glyph(const cells::Cell& cell);

}  // namespace ztext
