// The Action menu's "Undo Earlier Run…": the kept runs, listed as
// korvex --runs lists them, for the user to choose the one to take back.
#pragma once

#include <string>
#include <vector>

class QWidget;
class zWindow;

// Shows the lines (newest first) and returns the number of the run chosen
// (1 the newest, as undoBegin takes it), or 0 when the user cancelled.
int chooseEarlierRun(QWidget* owner, const std::vector<std::string>& lines);

// The window's command: the list, then the chosen run taken back (its lines
// in the output pane). Tells the user when no run is kept.
void undoEarlierRun(zWindow* owner);
