// The lines of the output list the user has selected in the pane: a run of
// entries from an anchor (where the selection began) to a cursor (where it
// ends now, the line Enter opens). The pane draws it, Copy copies it.
#pragma once

struct SelectedLines {
    long first = -1, last = -1;  // both included; -1 when nothing is selected
    bool empty() const { return first < 0; }
};

// Nothing selected: the list was emptied for a new run.
void clearSelection();
// A click: the line alone, and the anchor for what follows.
void selectLine(long entry);
// A click with Shift: from the anchor to the line.
void extendSelectionTo(long entry);
// Shift and an arrow key: the cursor a line further (delta -1 or 1).
void moveSelectionCursor(long delta);
// Every line of the list.
void selectAllLines();

// The selected lines, kept within the list as it is now.
SelectedLines selectedLines();
// The line the cursor is on; -1 when nothing is selected.
long selectionCursor();
