// The Print command of the main window.
#include "korvex.h"
#include "print_pane.h"

void printWin()
{
    if (mWin) printOutputList(mWin, mWin->Panep, fcharwidth, fcharheight);
}
