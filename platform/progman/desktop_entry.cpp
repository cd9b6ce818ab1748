/*
 * Turns titles, paths and group names into the text of menu files, without touching the disk or
 * keeping state. The builders at the end escape but do not convert, so names must go through
 * ansiToUtf8 first. Entry values then pass through desktopString, the program through execArgument
 * on top of it, and the menu file's values through xmlText.
 */
#include "progman/desktop_entry.h"

#include <cstdint>
#include <cstdio>

namespace kvw::progman {

namespace {

// Unicode code points of the Windows ANSI bytes 0x80..0x9F (0: no character).
constexpr char32_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Handles code points up to U+FFFF, which is enough for ansiToUtf8, whose largest is U+FFFD.
// U+20AC takes the last branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::uint32_t fnv1a(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        // Zero stands for a byte that cannot begin a character, such as a continuation byte; the
        // second test keeps the loop below from reading past a cut-off sequence.
        if (length == 0 || i + length > text.size()) return false;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, less than the 0x80 a two-byte form must reach, so it
        // is refused.
        if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

std::string ansiToUtf8(std::string_view ansi)
{
    if (isUtf8(ansi)) return std::string(ansi);
    std::string out;
    for (char byte : ansi) {
        unsigned char c = static_cast<unsigned char>(byte);
        char32_t code = c;
        // From 0xA0 up the ANSI byte equals its code point, so only 0x80 to 0x9F need the table.
        if (c >= 0x80 && c < 0xA0) code = kAnsiHigh[c - 0x80] != 0 ? kAnsiHigh[c - 0x80] : 0xFFFD;
        appendUtf8(out, code);
    }
    return out;
}

std::string desktopString(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        // A plain blank right after the key's equals sign would be ignored by readers; later
        // blanks can stand as they are.
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
        }
    }
    return out;
}

std::string execArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // This is the second layer of escaping: a dollar sign became \$ above and becomes \\$ here,
    // and a reader undoes the layers in reverse order.
    return desktopString(quoted);
}

std::string xmlText(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string fileIdPart(std::string_view text)
{
    std::string slug;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        bool keep = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (u >= 'A' && u <= 'Z') {
            c = static_cast<char>(u - 'A' + 'a');
            keep = true;
        }
        // Bytes of non-ASCII characters count as separators too, and a run of separators gives one
        // hyphen: "My  Notes!" becomes "my-notes-", whose last hyphen is dropped below.
        if (keep && slug.size() < 40)
            slug += c;
        else if (!keep && !slug.empty() && slug.back() != '-' && slug.size() < 40)
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    // Hashing the original text, not the slug, tells apart names that differ only in case, in
    // punctuation or beyond the 40th character. The buffer holds eight digits and the terminating
    // null.
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(fnv1a(text)));
    return (slug.empty() ? std::string("x") : slug) + "-" + hash;
}

std::string directoryEntryText(std::string_view utf8Name)
{
    return "[Desktop Entry]\n"
           "Type=Directory\n"
           "Name=" +
           desktopString(utf8Name) + "\n";
}

std::string applicationEntryText(std::string_view utf8Title, std::string_view hostProgram,
                                 std::string_view category)
{
    // A program directly under the root, such as "/a.exe", leaves this empty, and Path then gets
    // "/". hostProgram must contain a slash, which ProgramManager checks beforehand.
    std::string_view workDir = hostProgram.substr(0, hostProgram.rfind('/'));
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           desktopString(utf8Title) +
           "\n"
           "Exec=" +
           execArgument(hostProgram) +
           "\n"
           "Path=" +
           desktopString(workDir.empty() ? std::string_view("/") : workDir) +
           "\n"
           "Terminal=false\n"
           "Categories=" +
           std::string(category) + ";\n";
}

// The Include rule gathers launchers by category, so category must be the same string that
// applicationEntryText gets for the group's items.
std::string mergedMenuText(std::string_view menuName, std::string_view directoryFile,
                           std::string_view category)
{
    return "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
           "<Menu>\n"
           "  <Name>Applications</Name>\n"
           "  <Menu>\n"
           "    <Name>" +
           xmlText(menuName) +
           "</Name>\n"
           "    <Directory>" +
           xmlText(directoryFile) +
           "</Directory>\n"
           "    <Include>\n"
           "      <Category>" +
           xmlText(category) +
           "</Category>\n"
           "    </Include>\n"
           "  </Menu>\n"
           "</Menu>\n";
}

}  // namespace kvw::progman
