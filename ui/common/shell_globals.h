// The objects of KORVEXW's shell: the colour table, the fonts, the screen
// and font metrics and the main window pointers. The shell sets them; the
// shell and its services (printing, help, the About box) read them.
#pragma once

#include "zapp/zcolor.h"
#include "zapp/zfont.h"

#include <QRect>

class zWindow;
class DMain;

namespace ui {

struct Shell {
    QRect sSize;                              // outer rectangle of the status line, taken once
    QRect mainSize;                           // outer rectangle of the main window, at each size change
    zColor colors[16];                        // the colour table, filled by pgmInit
    zFont variableFont{zFont::SystemFont};    // the system font
    zFont fixedFont{zFont::SystemFixedFont};  // the system fixed-pitch font

    // Screen and font metrics, set by the main window.
    int fcharheight = 0;  // height of fixedFont
    int fcharwidth = 0;   // widest character of fixedFont
    int bheight = 0;      // height of the button bar: fcharheight * 3 / 2
    int bwidth = 0;       // width of one button: interior width / 6
    int scrheight = 0;
    int scrwidth = 0;
    zWindow* wMain = nullptr;  // the main window, set inside its construction
    DMain* mWin = nullptr;     // the main window, set when its construction has returned
    short quitalready = 0;     // pgmQuit has run
};

// The one shell of the program, built on first use.
Shell& shell();

}  // namespace ui
