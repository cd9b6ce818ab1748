// How the files and folders of a run are named to the user.
//
// The walk goes by DOS names (8.3 aliases, upper case), which nothing else on
// this system knows. Every message that names a file or a folder therefore
// shows its host path as it is on disk; the settings key DOSNAMES=Y brings
// back the DOS names, so that output can be compared with the old program's.
//
// A host path is named by its bytes, whatever they are: a program reading the
// list from a pipe must get the very name of the file. How bytes that are no
// printable character are shown is the display's matter (a terminal escapes
// them, the window draws a glyph for each).
#pragma once

#include <cstdint>
#include <string>

// The text that names the entry at dosPath, a DOS path of the walk: its host
// path (a trailing separator kept), or with dosnames the DOS path as it is.
// Components that do not exist (any more) keep their DOS spelling; a path on
// no drive stays as it is.
std::string shownName(const char* dosPath);

// The walk found the file at dosPath under the host path hostPath: until
// forgetFoundFiles(), messages that name it by dosPath show that path, as it
// was found (the last files found are kept, a batch's and those waiting on the
// disk's among them), instead of looking at each folder on the way again.
void showFoundAs(const char* dosPath, const std::string& hostPath);
void forgetFoundFiles();

// The walk reaches a folder through the host path hostRoot (a name of it the
// host can open, /proc/self/fd/N for one too deep to be named in full) that
// the user knows as shownFolder: until the next call (or forgetFoundFiles()),
// every name at or below hostRoot is shown below shownFolder instead.
void showFolderAs(const std::string& hostRoot, const std::string& shownFolder);

// The file at the host path hostPath is shown as shown (standard input, kept
// in a file of its own, as "<stdin>"); an empty hostPath shows every file as
// itself again.
void showHostPathAs(const std::string& hostPath, const std::string& shown);

// The last component of shownName(dosPath): the file's own name.
std::string shownFileName(const char* dosPath);
