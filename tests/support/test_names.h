// Names for the cases of parameterised tests, so that CTest lists each case
// by what it tries instead of by its number or its bytes.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testnames {

// The words of a description run together, each after the first begun in
// upper case: "header cut after the magic" gives headerCutAfterTheMagic, and
// an apostrophe stays inside its word ("the file's end" gives theFilesEnd).
// Test names may hold letters, digits and underscores only; a text with
// none of them gives "empty".
inline std::string fromWords(std::string_view words)
{
    std::string name;
    bool wordStart = false;
    for (const char c : words) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\'') continue;
        if (!std::isalnum(u)) {
            wordStart = !name.empty();
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return name.empty() ? "empty" : name;
}

// The generator for tables whose rows describe themselves in `what`.
struct ByWhat {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const
    {
        return fromWords(info.param.what);
    }
};

}  // namespace testnames
