// The part of --help that tells how korvex sees this system through the DOS
// view of the old program: drives, names, limits, and the lines that say
// what a run left out. One block, printed after the options.
#pragma once

extern const char* const dosViewHelp;
