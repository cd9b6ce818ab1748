// The one shell of the program.
#include "shell_globals.h"

namespace ui {

Shell& shell()
{
    static Shell theShell;
    return theShell;
}

}  // namespace ui
