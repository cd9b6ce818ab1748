/*
 * Reads desktop entries, Exec values and directory trees back for the tests, more strictly than a
 * desktop might, so that a badly written file shows up as a failure. readDesktopEntry returns raw
 * values. A caller then passes a string to unescapeString or an Exec value to splitExec, which
 * undoes the string escapes itself and must therefore get the raw value. Broken input gives an
 * empty result and no message.
 */
#include "desktop_file_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace progmantest {

// A key outside "[Desktop Entry]" or a line without an equals sign rejects the whole file. The
// header of another group is accepted, but a key below it is not. A file without keys gives an
// empty map, which differs from the nullopt of a file that cannot be opened.
std::optional<Keys> readDesktopEntry(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in) return std::nullopt;
    Keys keys;
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        // Only the first equals sign separates, so a value may contain more of them.
        std::size_t equals = line.find('=');
        if (group != "[Desktop Entry]" || equals == std::string::npos) return std::nullopt;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        // When the value is empty or all blanks, the search gives npos and the whole value is
        // erased. Otherwise only the leading blanks go; trailing ones stay part of the value.
        value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size()
                                                                         : value.find_first_not_of(' '));
        if (keys.count(key)) return std::nullopt;  // a key given twice is an error
        keys[key] = value;
    }
    return keys;
}

std::string unescapeString(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps both characters, so that "\;" stays visible to the caller.
        default: out += '\\'; out += next;
        }
    }
    return out;
}

// The order matters: string escapes first, then quotes, then percent signs. The raw text "/\\$x"
// in quotes becomes "/\$x" and then /$x. A broken rule discards the arguments already found, so
// the result is the same as for an empty value.
std::vector<std::string> splitExec(const std::string& rawValue)
{
    std::string value = unescapeString(rawValue);
    std::vector<std::string> args;
    std::size_t i = 0;
    // Runs on an argument after its quotes are undone, because a percent sign counts inside quotes
    // too: "100%%" gives "100%", while "%f" is refused.
    auto fieldCodes = [](const std::string& arg, std::string& out) {
        for (std::size_t k = 0; k < arg.size(); ++k) {
            if (arg[k] != '%') {
                out += arg[k];
                continue;
            }
            if (k + 1 < arg.size() && arg[k + 1] == '%') {
                out += '%';
                ++k;
                continue;
            }
            return false;  // a field code, or a lone %
        }
        return true;
    };
    while (i < value.size()) {
        if (value[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        // A quoted argument may hold blanks. An empty pair of quotes still gives an argument, the
        // empty string.
        if (value[i] == '"') {
            ++i;
            bool closed = false;
            while (i < value.size()) {
                char c = value[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i == value.size()) return {};
                    char escaped = value[i++];
                    if (escaped != '"' && escaped != '`' && escaped != '$' && escaped != '\\') return {};
                    c = escaped;
                } else if (c == '`' || c == '$') {
                    return {};  // must be escaped inside quotes
                }
                arg += c;
            }
            // The closing quote must end the argument: text directly after it, as in "a"b, is
            // refused and not joined on.
            if (!closed || (i < value.size() && value[i] != ' ')) return {};
        } else {
            while (i < value.size() && value[i] != ' ') {
                if (std::string("\t\n\"'\\><~|&;$*?#()`").find(value[i]) != std::string::npos)
                    return {};  // a reserved character outside quotes
                arg += value[i++];
            }
        }
        std::string plain;
        if (!fieldCodes(arg, plain)) return {};
        args.push_back(plain);
    }
    return args;
}

// A directory that is missing or cannot be opened gives an empty list, as the error code ends the
// loop. The list is sorted because the order of a directory walk is unspecified and callers
// compare lists.
std::vector<std::string> filesBelow(const std::filesystem::path& dir)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps line ends as written. A file that cannot be opened reads as an empty string.
std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace progmantest
