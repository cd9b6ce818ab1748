// The execute commands Program Manager understands:
//   [CreateGroup(name)]          a submenu of the application menu
//   [AddItem(command line,title)] a launcher in the group made last
// Commands follow one another; blanks and line breaks between them are
// allowed. Arguments are taken as they stand: the command line (a DOS path,
// which holds no comma) ends at the first comma, the title is all the rest up
// to the ")]" that closes the command, commas and parentheses included.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvw::progman {

struct Command {
    enum Kind { CreateGroup, AddItem } kind = CreateGroup;
    std::string name;         // CreateGroup: the group's name
    std::string commandLine;  // AddItem: the DOS path to run
    std::string title;        // AddItem: the item's title
};

// The commands of an execute text, or nothing when any part of it is not a
// command above (command names match without regard to case).
std::optional<std::vector<Command>> parseCommands(std::string_view text);

}  // namespace kvw::progman
