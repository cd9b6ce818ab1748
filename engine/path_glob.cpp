#include "engine/path_glob.h"

#include <cctype>
#include <cstring>

namespace {

// How a try at one position ended. A star that failed to match the rest of a
// path at any position lets the stars before it try further; once text ran
// out for the rest of the glob, no earlier star can do better.
enum class Tried {
    match,
    noMatch,
    noMatchPastSlash,  // the rest cannot match without a star that spans folders
    noMatchAtAll,      // the text is too short for the rest of the glob at any position
};

struct Matcher {
    std::string_view glob;
    std::string_view text;
    bool pathScope;

    // The character at i, or 0 past the end (a NUL inside is a character: the
    // ends are counted, not looked for).
    char g(std::size_t i) const { return i < glob.size() ? glob[i] : 0; }
    bool gEnd(std::size_t i) const { return i >= glob.size(); }

    // Whether class name (between "[:" and ":]") holds c; false for a name
    // that is no class, reported through known.
    static bool inClass(std::string_view name, unsigned char c, bool& known)
    {
        known = true;
        if (name == "alnum") return std::isalnum(c);
        if (name == "alpha") return std::isalpha(c);
        if (name == "blank") return c == ' ' || c == '\t';
        if (name == "cntrl") return std::iscntrl(c);
        if (name == "digit") return std::isdigit(c);
        if (name == "graph") return std::isgraph(c);
        if (name == "lower") return std::islower(c);
        if (name == "print") return std::isprint(c);
        if (name == "punct") return std::ispunct(c);
        if (name == "space") return std::isspace(c);
        if (name == "upper") return std::isupper(c);
        if (name == "xdigit") return std::isxdigit(c);
        known = false;
        return false;
    }

    // A bracket expression at glob[p] ('[') against c. Sets p past its ']';
    // noMatchAtAll for one that never closes or names no class.
    Tried bracket(std::size_t& p, unsigned char c) const
    {
        ++p;
        bool negated = false;
        if (g(p) == '!' || g(p) == '^') {
            negated = true;
            ++p;
        }
        bool matched = false;
        unsigned char prev = 0;  // the character before, for a range; 0 when none may start one
        // The first character is a member even when it is ']'.
        bool first = true;
        for (;; first = false) {
            if (gEnd(p)) return Tried::noMatchAtAll;
            unsigned char here = static_cast<unsigned char>(g(p));
            if (here == ']' && !first) break;
            if (here == '\\') {
                if (gEnd(++p)) return Tried::noMatchAtAll;
                here = static_cast<unsigned char>(g(p));
                if (c == here) matched = true;
            } else if (here == '-' && prev && !gEnd(p + 1) && g(p + 1) != ']') {
                unsigned char last = static_cast<unsigned char>(g(++p));
                if (last == '\\') {
                    if (gEnd(++p)) return Tried::noMatchAtAll;
                    last = static_cast<unsigned char>(g(p));
                }
                if (c >= prev && c <= last) matched = true;
                here = 0;  // a range ends: the next '-' starts none
            } else if (here == '[' && g(p + 1) == ':') {
                const std::size_t nameAt = p + 2;
                std::size_t close = nameAt;
                while (!gEnd(close) && g(close) != ']') ++close;
                if (gEnd(close)) return Tried::noMatchAtAll;
                if (close == nameAt || g(close - 1) != ':') {
                    // No ":]": the '[' is a member itself.
                    if (c == '[') matched = true;
                } else {
                    bool known = false;
                    if (inClass(glob.substr(nameAt, close - 1 - nameAt), c, known)) matched = true;
                    if (!known) return Tried::noMatchAtAll;
                    p = close;
                    here = 0;
                }
            } else if (c == here) {
                matched = true;
            }
            prev = here;
            ++p;
        }
        ++p;  // past ']'
        if (matched == negated || (pathScope && c == '/')) return Tried::noMatch;
        return Tried::match;
    }

    Tried from(std::size_t p, std::size_t t) const
    {
        while (!gEnd(p)) {
            const char pc = g(p);
            if (t >= text.size() && pc != '*') return Tried::noMatchAtAll;
            switch (pc) {
            case '\\':
                ++p;
                if (gEnd(p) || g(p) != text[t]) return Tried::noMatch;
                ++p, ++t;
                continue;
            case '?':
                if (pathScope && text[t] == '/') return Tried::noMatch;
                ++p, ++t;
                continue;
            case '[': {
                const Tried one = bracket(p, static_cast<unsigned char>(text[t]));
                if (one != Tried::match) return one;
                ++t;
                continue;
            }
            case '*': return star(p, t);
            default:
                if (pc != text[t]) return Tried::noMatch;
                ++p, ++t;
                continue;
            }
        }
        return t == text.size() ? Tried::match : Tried::noMatch;
    }

    // A run of stars at glob[p] against text from t.
    Tried star(std::size_t p, std::size_t t) const
    {
        const std::size_t runStart = p;
        while (g(p) == '*') ++p;
        bool spansFolders = !pathScope;
        if (pathScope && p - runStart >= 2) {
            // "**" spans folders only as a whole component: at the glob's start
            // or after a '/', and at its end or before a '/'.
            const bool afterSlash = runStart == 0 || g(runStart - 1) == '/';
            const bool beforeSlash = gEnd(p) || g(p) == '/' || (g(p) == '\\' && g(p + 1) == '/');
            if (afterSlash && beforeSlash) {
                // "**/" also matches no folder at all.
                if (g(p) == '/' && from(p + 1, t) == Tried::match) return Tried::match;
                spansFolders = true;
            }
        }
        if (gEnd(p)) {
            // A trailing "**" takes the rest; a trailing "*" the rest of this name.
            if (!spansFolders && text.find('/', t) != std::string_view::npos) return Tried::noMatch;
            return Tried::match;
        }
        if (!spansFolders && g(p) == '/') {
            // A lone star before a '/' takes the rest of this name.
            const std::size_t slash = text.find('/', t);
            if (slash == std::string_view::npos) return Tried::noMatch;
            return from(p, slash);
        }
        for (; t < text.size(); ++t) {
            const Tried rest = from(p, t);
            if (rest != Tried::noMatch) {
                if (!spansFolders || rest != Tried::noMatchPastSlash) return rest;
            } else if (!spansFolders && text[t] == '/') {
                return Tried::noMatchPastSlash;
            }
        }
        return Tried::noMatchAtAll;
    }
};

}  // namespace

bool engine::globMatches(std::string_view glob, std::string_view text, GlobScope scope)
{
    const Matcher m{glob, text, scope == GlobScope::path};
    return m.from(0, 0) == Tried::match;
}
