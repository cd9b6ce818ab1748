/*
 * Splits an execute text into commands and accepts it only as a whole. parseCommands walks from
 * one bracket to the next, asks closingBracket where each command ends and hands name and
 * arguments to makeCommand; a failure on the way discards the commands already gathered. Blank
 * text gives an empty list, not a failure.
 */
#include "progman/commands.h"

#include <strings.h>

namespace kvw::progman {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::size_t skipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    return pos;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Where the ")]" closing a command whose arguments start at pos lies: the
// first one followed by the next command or the end of the text.
std::size_t closingBracket(std::string_view text, std::size_t pos)
{
    // A ")]" inside a title is passed over when something other than "[" follows it: in
    // "[AddItem(X,a)] b)]" the first is followed by b, so the title is "a)] b".
    for (std::size_t close = text.find(")]", pos); close != std::string_view::npos;
         close = text.find(")]", close + 1)) {
        std::size_t after = skipBlanks(text, close + 2);
        if (after == text.size() || text[after] == '[') return close;
    }
    return std::string_view::npos;
}

std::optional<Command> makeCommand(std::string_view name, std::string_view arguments)
{
    Command command;
    if (sameName(name, "CreateGroup")) {
        if (arguments.empty()) return std::nullopt;
        command.kind = Command::CreateGroup;
        command.name = arguments;
        return command;
    }
    if (sameName(name, "AddItem")) {
        std::size_t comma = arguments.find(',');
        command.kind = Command::AddItem;
        // Without a comma substr takes all the arguments and the title stays empty; ProgramManager
        // then uses the file name.
        command.commandLine = arguments.substr(0, comma);
        if (comma != std::string_view::npos) command.title = arguments.substr(comma + 1);
        if (command.commandLine.empty()) return std::nullopt;
        return command;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<Command>> parseCommands(std::string_view text)
{
    std::vector<Command> commands;
    std::size_t pos = skipBlanks(text, 0);
    while (pos < text.size()) {
        if (text[pos] != '[') return std::nullopt;
        // The name is everything up to the parenthesis, untrimmed, so a blank after "[" or before
        // "(" makes the command unknown.
        std::size_t open = text.find('(', pos);
        if (open == std::string_view::npos) return std::nullopt;
        std::size_t close = closingBracket(text, open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::optional<Command> command =
            makeCommand(text.substr(pos + 1, open - pos - 1), text.substr(open + 1, close - open - 1));
        if (!command) return std::nullopt;
        commands.push_back(std::move(*command));
        pos = skipBlanks(text, close + 2);
    }
    return commands;
}

}  // namespace kvw::progman
