// The program's main: what the framework runs once it has started.
#include <cstdio>
#include <cstdlib>

#include "desktop_start.h"
#include "gui_port.h"
#include "korvex.h"
#include "print_pane.h"

void zApp::main()
{
    initIntPack();
    if (!joinDesktop()) std::exit(1);
    atExit(pgmQuit);
    setUiPort(&guiPort());
    if (pgmInit() != 0) return;
    if (int code = 0; reportWhere(&code)) {
        std::fflush(stdout);
        std::exit(code);
    }
    DMain* window = new DMain(nullptr, 502);
    ui::shell().mWin = window;
    go();
    // A printout still held goes with the process, as the output list does (pgmQuit).
    if (window->Panep) window->Panep->endWithTheProgram();
    delete window;
    ui::shell().mWin = nullptr;
    quit();
}
