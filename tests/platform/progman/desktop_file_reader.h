// Reading back what Program Manager wrote, the way a desktop reads it:
// key=value lines of a group, string escapes undone, and an Exec value
// split into its arguments with quoting and %% undone.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace progmantest {

using Keys = std::map<std::string, std::string>;

// The raw values of the keys of group "[Desktop Entry]".
std::optional<Keys> readDesktopEntry(const std::filesystem::path& file);

// A string value with its escapes (\s \n \t \r \\) undone.
std::string unescapeString(const std::string& value);

// An Exec value (raw, as in the file) as an argument vector; empty when it
// breaks the quoting rules or holds a field code.
std::vector<std::string> splitExec(const std::string& rawValue);

// All regular files below dir, as paths relative to it.
std::vector<std::string> filesBelow(const std::filesystem::path& dir);

std::string readText(const std::filesystem::path& file);

}  // namespace progmantest
