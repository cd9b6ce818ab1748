// The program's four help requests. Each passes the main window and the help
// file found at start-up (helpFileName) to the help engine, which reports
// its own failures: the result is not looked at.
#include "engine/settings.h"
#include "services.h"
#include "shell_globals.h"
#include "winhelp.h"
#include "zapp/zwindow.h"

namespace {
constexpr unsigned long entryHelpContext = 2;   // the search-parameters dialog
constexpr unsigned long promptHelpContext = 3;  // the confirmation dialog
}  // namespace

void helpContents()
{
    WinHelp(ui::shell().wMain, engine::settings().helpFileName, HELP_CONTENTS, 0);
}
void helpContentsBeside()
{
    WinHelpBeside(ui::shell().wMain, engine::settings().helpFileName);
}
void entryHelp()
{
    WinHelp(ui::shell().wMain, engine::settings().helpFileName, HELP_CONTEXT, entryHelpContext);
}
void promptHelp()
{
    WinHelp(ui::shell().wMain, engine::settings().helpFileName, HELP_CONTEXT, promptHelpContext);
}
// Runs after the main window is gone; the help engine does not use the owner
// of HELP_QUIT.
void helpQuit()
{
    WinHelp(ui::shell().wMain, engine::settings().helpFileName, HELP_QUIT, 0);
}
