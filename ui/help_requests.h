// The program's help requests. Each passes the main window and the help
// file found at start-up (helpFileName) to the help engine.
#pragma once

// The contents topic: the Help menu and button, F1 in the output pane.
void helpContents();
// The topic of the search-parameters dialog (context 2).
void entryHelp();
// The topic of the confirmation dialog (context 3).
void promptHelp();
// Closes the help this program opened; the exit step runs it once.
void quitHelp();

// Help context numbers of the help file.
inline constexpr unsigned long entryHelpContext = 2;
inline constexpr unsigned long promptHelpContext = 3;
