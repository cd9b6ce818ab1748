#include "help_requests.h"

#include "engine/settings.h"
#include "main_window.h"  // wMain

#include "winhelp.h"

// The help engine reports its own failures; the result is not looked at.
void helpContents() { WinHelp(wMain, helpFileName, HELP_CONTENTS, 0); }
void entryHelp() { WinHelp(wMain, helpFileName, HELP_CONTEXT, entryHelpContext); }
void promptHelp() { WinHelp(wMain, helpFileName, HELP_CONTEXT, promptHelpContext); }
// By now the main window may be gone; HELP_QUIT does not use the owner.
void quitHelp() { WinHelp(wMain, helpFileName, HELP_QUIT, 0); }
