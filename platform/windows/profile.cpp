// Profile files are small; each lookup parses the text afresh, which keeps the
// reader stateless (the file may change between two lookups).
#include "windows/profile.h"

#include <string>
#include <vector>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

struct Section {
    std::string_view name;
    std::vector<Entry> entries;
};

// Splits the text into sections; lines before the first section header and
// lines without '=' belong to nothing. Ctrl-Z ends the text, as DOS editors left it.
// A UTF-8 byte-order mark, as a modern editor may put first, is not part of
// the first line: kept, it would hide a section header there.
std::vector<Section> parse(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
    std::vector<Section> sections;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line is its text up to a NUL byte, as a C string holding it would
        // be: the caller gets values and name lists back as C strings, where
        // a NUL inside a key would split it into two names the file never had.
        line = trimmed(line.substr(0, line.find('\0')));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            std::string_view name =
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
            sections.push_back({trimmed(name), {}});
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || sections.empty()) continue;
        std::string_view key = trimmed(line.substr(0, eq));
        std::string_view value = trimmed(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (!key.empty()) sections.back().entries.push_back({key, value});
    }
    return sections;
}

int copyCut(std::string_view s, char* out, int size)
{
    int n = int(s.size()) < size - 1 ? int(s.size()) : size - 1;
    s.copy(out, size_t(n));
    out[n] = '\0';
    return n;
}

// Writes names as a NUL-separated list with a closing NUL; names that would
// not fit whole, together with the closing NUL, are left out.
int copyList(const std::vector<std::string_view>& names, char* out, int size)
{
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    int pos = 0;
    for (std::string_view name : names) {
        if (pos + int(name.size()) + 2 > size) break;
        name.copy(out + pos, name.size());
        pos += int(name.size());
        out[pos++] = '\0';
    }
    out[pos] = '\0';
    if (pos == 0) out[1] = '\0';
    return pos;
}

void addOnce(std::vector<std::string_view>& names, std::string_view name)
{
    for (std::string_view known : names)
        if (sameName(known, name)) return;
    names.push_back(name);
}

}  // namespace

int profileLookup(std::string_view fileText, const char* section, const char* key, const char* defaultValue,
                  char* out, int size)
{
    if (out == nullptr || size <= 0) return 0;
    const std::vector<Section> sections = parse(fileText);
    std::vector<std::string_view> names;
    if (section == nullptr) {
        for (const Section& s : sections) addOnce(names, s.name);
        return copyList(names, out, size);
    }
    // The first section of that name is the one that counts.
    const Section* found = nullptr;
    for (const Section& s : sections)
        if (sameName(s.name, section)) {
            found = &s;
            break;
        }
    if (key == nullptr) {
        if (found)
            for (const Entry& e : found->entries) addOnce(names, e.key);
        return copyList(names, out, size);
    }
    if (found)
        for (const Entry& e : found->entries)
            if (sameName(e.key, key)) return copyCut(e.value, out, size);
    return copyCut(defaultValue ? defaultValue : "", out, size);
}

#include "dos/stream.h"

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                            int size, const char* dosPath)
{
    std::string text;
    if (dosPath) {
        if (dos::File* f = dos::fopen(dosPath, "rb")) {
            char block[4096];
            size_t n;
            // Profile files are small; a runaway one is read no further than this.
            while ((n = dos::fread(block, 1, sizeof block, f)) > 0 && text.size() < (1u << 20))
                text.append(block, n);
            dos::fclose(f);
        }
    }
    return profileLookup(text, section, key, defaultValue, out, size);
}
