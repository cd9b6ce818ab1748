// KORVEXW as a program of today's desktop: how it is known to the desktop,
// where it starts, and where an installed copy keeps its files.
#pragma once

// Gives the application its icon and the name of its desktop entry, so the
// desktop can match its windows to the launcher; started from the menu
// (--home), makes the home folder current. Applies KORVEX_DRIVES. False, with
// the reason on stderr, when KORVEX_DRIVES cannot be used.
bool joinDesktop();

// After the settings: an installed program (bin/KORVEXW) keeps its help in
// share/korvex beside its bin folder, wherever the tree was put. That copy is
// taken unless the settings name a folder that holds one.
void findInstalledHelp();

// With --where: prints the help file found (and whether the help engine can
// read it) and the start values the settings gave, and returns true, so the
// program ends without a window. Exit code through *code.
bool reportWhere(int* code);
