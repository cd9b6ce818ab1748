// The program-wide objects of KORVEXW: the colour table, the fonts, the
// screen and font metrics and the main window pointers. The shell sets them;
// the shell and its services (printing, help, the About box) read them.
#pragma once

#include "zapp/zcolor.h"
#include "zapp/zfont.h"

#include <QRect>

class zWindow;
class DMain;

// Program-wide objects, built in this order before zApp::main runs.
extern QRect sSize;         // outer rectangle of the status line, taken once
extern QRect mainSize;      // outer rectangle of the main window, at each size change
extern zColor colors[16];   // the colour table, filled by pgmInit
extern zFont variableFont;  // the system font
extern zFont fixedFont;     // the system fixed-pitch font

// Screen and font metrics, set by the main window.
extern int fcharheight;  // height of fixedFont
extern int fcharwidth;   // widest character of fixedFont
extern int bheight;      // height of the button bar: fcharheight * 3 / 2
extern int bwidth;       // width of one button: interior width / 6
extern int scrheight, scrwidth;
extern zWindow* wMain;     // the main window, set inside its construction
extern DMain* mWin;        // the main window, set when its construction has returned
extern short quitalready;  // pgmQuit has run
