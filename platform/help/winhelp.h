// The help engine: programs ask for help with WinHelp, and the engine shows
// the topics of a help file (see helpbook.h for its format) in a help window
// of its own. The program does not wait for the reader; the window stays
// open until the reader closes it or the program sends HELP_QUIT.
#pragma once

class QWidget;

constexpr unsigned HELP_CONTEXT = 1;   // data: the context number of a topic
constexpr unsigned HELP_QUIT = 2;      // data: 0; closes the help this program opened
constexpr unsigned HELP_CONTENTS = 3;  // data: 0; shows the contents topic

// owner: the window asking for help (it owns the engine's message boxes; may
// be null; HELP_QUIT does not use it, so a window already gone may be named). file: the help file's name. Returns 1 when the request was
// carried out and 0 when it was not; the engine itself tells the user why,
// in a message box captioned "Help".
int WinHelp(QWidget* owner, const char* file, unsigned command, unsigned long data);
// HELP_CONTENTS shown beside the owner, which keeps the keyboard focus (help
// asked for from a pane the user goes on working in).
int WinHelpBeside(QWidget* owner, const char* file);
