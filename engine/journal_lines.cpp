#include "engine/journal_lines.h"

#include <cstdio>
#include <sstream>

namespace journal_lines {

namespace {

// A field without blanks or line ends: such bytes, and '%', as %XX.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string lineCheck(std::string_view body)
{
    char check[12];
    std::snprintf(check, sizeof check, "%08x", fnv1a32(body.data(), body.size()));
    return check;
}

// One journal line: its fields and a check.
std::string line(const std::vector<std::string>& fields)
{
    std::string body;
    for (const std::string& f : fields) body += (body.empty() ? "" : " ") + f;
    return body + " " + lineCheck(body) + "\n";
}

std::string idField(const dos::FileId& id)
{
    return std::to_string(id.device) + ":" + std::to_string(id.inode);
}

bool parseId(const std::string& field, dos::FileId& id)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) return false;
    id.device = std::stoull(field.substr(0, colon));
    id.inode = std::stoull(field.substr(colon + 1));
    return true;
}

std::string printField(const FileFingerprint& print)
{
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%016llx", print.size, static_cast<unsigned long long>(print.hash));
    return text;
}

bool parsePrint(const std::string& field, HashKind kind, FileFingerprint& print)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) return false;
    print.kind = kind;
    print.size = std::stoll(field.substr(0, colon));
    print.hash = std::stoull(field.substr(colon + 1), nullptr, 16);
    return true;
}

// The tag of a copy back line, and the hex digits of one of its page hashes, by hash kind.
const char* copyBackTag(HashKind kind)
{
    return kind == HashKind::fnv ? "C" : "X";
}

std::size_t hashDigits(HashKind kind)
{
    return kind == HashKind::fnv ? 8 : 16;
}

std::string hashField(std::uint64_t hash, HashKind kind)
{
    char hex[20];
    std::snprintf(hex, sizeof hex, "%0*llx", static_cast<int>(hashDigits(kind)),
                  static_cast<unsigned long long>(hash));
    return hex;
}

std::string pagesField(const std::vector<std::uint64_t>& pages, HashKind kind)
{
    std::string out;
    out.reserve(pages.size() * hashDigits(kind) + 1);
    for (const std::uint64_t page : pages) out += hashField(page, kind);
    return out.empty() ? "-" : out;
}

std::vector<std::uint64_t> parsePages(const std::string& field, HashKind kind)
{
    std::vector<std::uint64_t> pages;
    if (field == "-") return pages;
    const std::size_t digits = hashDigits(kind);
    for (std::size_t i = 0; i + digits <= field.size(); i += digits)
        pages.push_back(std::stoull(field.substr(i, digits), nullptr, 16));
    return pages;
}

// Applies one line's fields; false for a line that is none of ours.
bool applyLine(const std::vector<std::string>& f, Journal& journal)
{
    if (f.size() == 3 && f[0] == "N") {
        // A work file about to be made (or made over) holds nothing needed.
        // The fields are read before the fate changes: a line that does not
        // read changes nothing.
        const long long at = std::stoll(f[1]);
        WorkFileFate& fate = journal.fates[unescaped(f[2])];
        fate = WorkFileFate();
        fate.named = true;
        fate.namedAt = at;
        return true;
    }
    if (f.size() == 3 && f[0] == "W") {
        // A work file made (or made over: a spare of the run, its copy back
        // done) holds nothing needed until a copy back says so.
        dos::FileId id;
        if (!parseId(f[1], id)) return false;
        WorkFileFate& fate = journal.fates[unescaped(f[2])];
        fate = WorkFileFate();
        fate.made = true;
        fate.id = id;
        return true;
    }
    if (f.size() == 9 && (f[0] == copyBackTag(HashKind::xxh3) || f[0] == copyBackTag(HashKind::fnv))) {
        const HashKind kind = f[0] == copyBackTag(HashKind::fnv) ? HashKind::fnv : HashKind::xxh3;
        CopyBackEntry e;
        e.target = unescaped(f[6]);
        e.work = unescaped(f[7]);
        if (!parseId(f[1], e.targetId) || !parseId(f[2], e.workId) || !parsePrint(f[3], kind, e.original) ||
            !parsePrint(f[4], kind, e.rewrite))
            return false;
        e.originalCut = std::stoull(f[5], nullptr, 16);
        e.originalPages = parsePages(f[8], kind);
        WorkFileFate& fate = journal.fates[e.work];
        fate.copying = true;
        fate.done = false;
        fate.copy = e;
        return true;
    }
    if (f.size() == 2 && f[0] == "D") {
        journal.fates[unescaped(f[1])].done = true;
        return true;
    }
    return false;
}

}  // namespace

std::string newWorkFileLine(const std::string& work, long long at)
{
    return line({"N", std::to_string(at), escaped(work)});
}

std::string workFileLine(const std::string& work, const dos::FileId& id)
{
    return line({"W", idField(id), escaped(work)});
}

std::string copyBackLine(const CopyBackEntry& e)
{
    const HashKind kind = e.original.kind;
    return line({copyBackTag(kind), idField(e.targetId), idField(e.workId), printField(e.original),
                 printField(e.rewrite), hashField(e.originalCut, kind), escaped(e.target), escaped(e.work),
                 pagesField(e.originalPages, kind)});
}

std::string doneLine(const std::string& work)
{
    return line({"D", escaped(work)});
}

Journal parse(std::string_view text)
{
    Journal journal;
    long number = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const bool last = end == std::string_view::npos || end + 1 == text.size();
        const std::string_view whole = text.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        const std::size_t blank = whole.rfind(' ');
        if (blank == std::string_view::npos || lineCheck(whole.substr(0, blank)) != whole.substr(blank + 1)) {
            // Only the last line can have been cut by a crash; damage anywhere
            // else leaves what follows it unknown.
            if (!last) journal.refused.push_back(number);
            break;
        }
        std::vector<std::string> fields;
        std::istringstream split{std::string(whole.substr(0, blank))};
        for (std::string field; split >> field;) fields.push_back(field);
        bool fits = false;
        try {
            fits = applyLine(fields, journal);
        } catch (const std::exception&) {
            fits = false;
        }
        if (!fits) journal.refused.push_back(number);
    }
    return journal;
}

}  // namespace journal_lines
