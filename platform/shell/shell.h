// Starting a program through the shell. The one program it knows is Notepad
// (NOTEPAD.EXE, in the Windows directory): started with a file's DOS path as
// its parameter, it opens that file in the desktop's text editor.
#pragma once

#include <string>
#include <vector>

#include "wintypes/wintypes.h"

// Results of ShellExecute at or below 32 are errors.
inline constexpr int SE_ERR_FNF = 2;       // the file to open does not exist
inline constexpr int SE_ERR_NOASSOC = 31;  // nothing here can run that program or verb
inline constexpr int SE_ERR_OPENER = 32;   // the desktop's opener could not be started

// Runs program (a DOS path) with parameters for the verb operation (null or
// "open"). For NOTEPAD.EXE and an existing file given as a DOS path, the
// desktop's opener is started on the file's host path, without waiting for
// it and without a shell, and the result is above 32. Otherwise nothing is
// started and the result is one of the SE_ERR_ values. owner, directory and
// show are accepted and not needed.
HINSTANCE ShellExecute(HWND owner, LPCSTR operation, LPCSTR program, LPCSTR parameters, LPCSTR directory,
                       INT show);

namespace kvw::shell {

// The opener's command: the program and its leading arguments; the file's host
// path is appended as the last argument. By default the value of the
// environment variable KVW_OPENER when set (one program, no arguments), else
// xdg-open. An empty command brings back that default.
void setOpenerCommand(std::vector<std::string> command);

// The command the next ShellExecute would start for that host path.
std::vector<std::string> openerArgv(const std::string& hostPath);

}  // namespace kvw::shell
