// What the shell asks of help and the About box; they are built in
// kvw_ui_services, beside the print pane (print_pane.h) that the shell's
// Print command uses.
#pragma once

class zWindow;

// The help file's contents (Help command, F1 in the output pane).
void helpContents();
// The contents, the keyboard left where it is (F1 in the output pane).
void helpContentsBeside();
// Help for the parameters dialog and for the confirmation dialog.
void entryHelp();
void promptHelp();
// Tells help that the program no longer needs it (the exit step).
void helpQuit();
// The About box, modal, owned by parent.
void showAbout(zWindow* parent);
