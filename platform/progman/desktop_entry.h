// Writing the freedesktop files of the application menu: desktop entries for
// launchers, directory entries for submenus and the merged menu file, with
// the escaping that makes every title and path mean exactly itself.
#pragma once

#include <string>
#include <string_view>

namespace kvw::progman {

// Whether text is well-formed UTF-8.
bool isUtf8(std::string_view text);

// Windows ANSI text as UTF-8 (bytes without a character become U+FFFD).
// Text that is already well-formed UTF-8 is taken as it is: a script saved
// by a modern editor.
std::string ansiToUtf8(std::string_view ansi);

// A value of a string key: backslash, tab, line feed and carriage return
// escaped, a leading blank as \s, other control characters made blanks.
std::string desktopString(std::string_view value);

// One argument of an Exec key, quoted so that it is taken literally: inside
// double quotes the characters " ` $ \ get a backslash, % is doubled (no field
// code), and the result is then escaped as a string value.
std::string execArgument(std::string_view argument);

// Text of an XML element's content.
std::string xmlText(std::string_view text);

// A file name part made of lower-case letters, digits and hyphens from the
// text, followed by a hash of the exact text so different texts never share it.
std::string fileIdPart(std::string_view text);

// The file texts.
std::string directoryEntryText(std::string_view utf8Name);
std::string applicationEntryText(std::string_view utf8Title, std::string_view hostProgram,
                                 std::string_view category);
std::string mergedMenuText(std::string_view menuName, std::string_view directoryFile,
                           std::string_view category);

}  // namespace kvw::progman
