// The program-wide objects of the shell, in the order they are built.
#include "shell_globals.h"

QRect sSize;
QRect mainSize;
zColor colors[16];
zFont variableFont(zFont::SystemFont);
zFont fixedFont(zFont::SystemFixedFont);

int fcharheight = 0;
int fcharwidth = 0;
int bheight = 0;
int bwidth = 0;
int scrheight = 0;
int scrwidth = 0;
zWindow* wMain = nullptr;
DMain* mWin = nullptr;
short quitalready = 0;
