// What the shell asks of printing, help and the About box. Those live in
// their own units; until they are built in, requests are only noted
// (see pending_services.cpp) and nothing is shown.
#pragma once

class zWindow;

// Prints the output list (the Print command).
void printWin();
// The help file's contents (Help command, F1 in the output pane).
void helpContents();
// Help for the parameters dialog and for the confirmation dialog.
void entryHelp();
void promptHelp();
// Tells help that the program no longer needs it (the exit step).
void helpQuit();
// The About box, modal, owned by parent.
void showAbout(zWindow* parent);
