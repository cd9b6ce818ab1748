#include "zapp/ztext.h"

#include <QStringDecoder>

namespace ztext {
namespace {

// Windows-1252 at 0x80-0x9F (the rest of the upper half is Latin-1); the
// five unassigned bytes show as their Latin-1 control, drawn as a box.
const char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The PC glyphs of the control bytes 0x00-0x1F.
const char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

QChar ansi(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0) return QChar(kHighControls[b - 0x80]);
    return QChar(char16_t(b));
}

}  // namespace

QByteArray toBytes(const QString& text)
{
    return text.toUtf8();
}

QString fromBytes(const QByteArray& text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (!utf8.hasError()) return decoded;
    QString out;
    out.reserve(text.size());
    for (char c : text) out += ansi(static_cast<unsigned char>(c));
    return out;
}

QString fromBytes(const char* text)
{
    return fromBytes(QByteArray(text ? text : ""));
}

QChar glyph(unsigned char byte)
{
    if (byte < 0x20) return QChar(kLowGlyphs[byte]);
    if (byte == 0x7F) return QChar(char16_t(0x2302));
    return ansi(byte);
}

char32_t glyph(const cells::Cell& cell)
{
    if (cell.utf8 && cell.code >= 0x80) return cell.code;
    return glyph(static_cast<unsigned char>(cell.code)).unicode();
}

}  // namespace ztext
