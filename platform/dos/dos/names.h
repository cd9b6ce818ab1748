// DOS 8.3 names: validity, the names given to host entries, wildcard matching.
// Pure functions on text; nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A byte allowed in a DOS file name: A-Z, 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
// Lower-case letters are not (names are upper-cased first); bytes 128-255 are not.
bool isDosNameChar(unsigned char c);

// True for a valid upper-case 8.3 name: 1-8 name characters, optionally a dot and
// 1-3 extension characters, every character a DOS name character.
bool isValidDosName(std::string_view name);

// a-z become A-Z; every other byte is kept.
std::string upperDos(std::string_view text);

// The DOS name of each host name of one directory (same order as given). A name
// whose upper-cased form is a valid 8.3 name keeps it unless an entry earlier in
// byte order already has it; every other name gets an alias BASE~N.EXT (first six
// valid characters of the name before its last dot, fewer as N grows, lowest free N,
// first three valid characters of the last extension). Entries are taken in byte
// order of their host names, so a directory always yields the same aliases.
// "." and ".." keep their names.
std::vector<std::string> dosNamesFor(const std::vector<std::string>& hostNames);

// DOS wildcard match of a pattern against an 8.3 name, field by field: '*' fills the
// rest of its field, '?' matches one character or the end of its field. A pattern
// without a dot has an empty extension field, so "*" matches only names without an
// extension while "*.*" matches every name. Fields longer than 8 and 3 are cut as
// DOS cuts them. Comparison ignores the case of a-z.
bool matchDosPattern(std::string_view pattern, std::string_view dosName);

// Whether the DOS name a host entry named hostName gets (its own or an alias,
// which only the other names of its directory decide) may match pattern, told
// from hostName alone: both have the same extension, which must match the
// pattern's; the name before it is not judged.
bool mayMatchDosPattern(std::string_view pattern, std::string_view hostName);

// True when text holds '*' or '?'.
bool hasWildcard(std::string_view text);

}  // namespace dos
