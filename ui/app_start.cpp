// The program's main: what the framework runs once it has started.
#include "gui_port.h"
#include "korvex.h"

void zApp::main()
{
    initIntPack();
    atExit(pgmQuit);
    setUiPort(&guiPort());
    if (pgmInit() != 0) return;
    DMain* window = new DMain(nullptr, 502);
    mWin = window;
    go();
    delete window;
    mWin = nullptr;
    quit();
}
