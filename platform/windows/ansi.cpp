// The Windows ANSI character set (code page 1252) and Qt's Unicode text.
#include "windows/internal.h"

#include <cstring>

namespace {

// Code points of bytes 0x80-0x9F; 0 where the code page has no character.
const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

namespace winlayer {

// A negative length means the text ends at its NUL and is measured here; any other length is taken
// as given, so NULs inside it are kept.
QString fromAnsi(const char* text, int length)
{
    QString out;
    if (!text) return out;
    const size_t n = length < 0 ? std::strlen(text) : size_t(length);
    out.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Outside 0x80-0x9F a byte equals its code point. Inside, the table decides: 0x80 becomes
        // U+20AC, but 0x81 has the entry 0 and becomes U+0081.
        if (c >= 0x80 && c < 0xA0)
            out += QChar(kHigh[c - 0x80] ? kHigh[c - 0x80] : char16_t(c));
        else
            out += QChar(char16_t(c));
    }
    return out;
}

std::string toAnsi(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char byte = '?';
        // The table read backwards: U+20AC at index 0 gives 0x80. The zero entries cannot match,
        // since 0 was copied above as plain ASCII.
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u) byte = char(0x80 + i);
        out += byte;
    }
    return out;
}

}  // namespace winlayer
