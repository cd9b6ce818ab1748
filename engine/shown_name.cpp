#include "engine/shown_name.h"

#include "dos/paths.h"

std::int16_t dosnames = 0;

namespace {

void appendHex(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// Length of the well-formed UTF-8 sequence at text[i] of a character that is
// not a control character (C1 controls included), or 0.
std::size_t characterAt(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length;
    char32_t code;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF || code < 0xA0) return 0;
    return length;
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The host path of dosPath, separators between the components; components
// that do not resolve (a folder gone, a pattern) follow as spelled.
bool hostForm(std::string dos, std::string& host)
{
    std::string tail;
    for (;;) {
        if (dos::toHostPath(dos.c_str(), host) == 0) {
            if (!tail.empty() && host.size() > 1) host += '/';
            host += tail;
            return true;
        }
        const std::size_t cut = dos.find_last_of("\\/");
        // The root of a drive resolves whenever its drive exists.
        if (cut == std::string::npos || cut + 1 >= dos.size()) return false;
        tail = dos.substr(cut + 1) + (tail.empty() ? "" : "/") + tail;
        dos.erase(cut == 0 || dos[cut - 1] == ':' ? cut + 1 : cut);
    }
}

}  // namespace

std::string shownHostPath(std::string_view hostPath)
{
    std::string out;
    out.reserve(hostPath.size());
    for (std::size_t i = 0; i < hostPath.size();) {
        if (const std::size_t n = characterAt(hostPath, i)) {
            out.append(hostPath.substr(i, n));
            i += n;
        } else {
            appendHex(out, static_cast<unsigned char>(hostPath[i]));
            ++i;
        }
    }
    return out;
}

std::string shownName(const char* dosPath)
{
    std::string dos = dosPath ? dosPath : "";
    if (dosnames || dos.empty()) return dos;
    const bool folder = isSeparator(dos.back());
    while (dos.size() > 1 && isSeparator(dos.back()) && dos[dos.size() - 2] != ':') dos.pop_back();
    std::string host;
    if (!hostForm(dos, host)) return dos;
    if (folder && host.back() != '/') host += '/';
    return shownHostPath(host);
}

std::string shownFileName(const char* dosPath)
{
    const std::string shown = shownName(dosPath);
    const std::size_t cut = shown.find_last_of(dosnames ? "\\:" : "/");
    return cut == std::string::npos ? shown : shown.substr(cut + 1);
}
