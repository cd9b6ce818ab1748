// The Print command of the main window.
#include "korvex.h"
#include "print_pane.h"

void printWin()
{
    if (ui::shell().mWin)
        printOutputList(ui::shell().mWin, ui::shell().mWin->Panep, ui::shell().fcharwidth,
                        ui::shell().fcharheight);
}
