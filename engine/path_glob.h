// Globs on paths, as git matches the patterns of its ignore files: `*` and `?`
// never cross a `/` on a path, `**` between slashes spans folders, `[...]`
// takes ranges, `!` or `^` to negate and the [:classes:], `\` quotes the next
// character.
#pragma once

#include <string_view>

namespace engine {

enum class GlobScope {
    path,  // text is a path: `*`, `?` and `[...]` stay within one component
    name,  // text is one name: a `/` in it is a character like any other
};

// Whether glob matches the whole of text.
bool globMatches(std::string_view glob, std::string_view text, GlobScope scope = GlobScope::path);

}  // namespace engine
