/*
 * Keeps the pane's one selection as an anchor and a cursor in file-level state. The list can
 * change length between calls, so the anchor is checked against its present end and the cursor is
 * clamped when the selection is read.
 */
#include "pane_selection.h"

#include "engine/result_log.h"

#include <algorithm>

namespace {

struct Selection {
    long anchor = -1, cursor = -1;
};
Selection selection;

long lastEntry()
{
    return engine::listSize().totlines - 1;
}

long clamped(long entry)
{
    // On an empty list lastEntry() is -1; the inner max keeps the upper bound at 0, as std::clamp
    // needs its bounds in order.
    return std::clamp(entry, 0L, std::max(0L, lastEntry()));
}

}  // namespace

void clearSelection()
{
    selection = Selection{};
}

void selectLine(long entry)
{
    if (lastEntry() < 0) return clearSelection();
    selection.anchor = selection.cursor = clamped(entry);
}

void extendSelectionTo(long entry)
{
    if (lastEntry() < 0) return clearSelection();
    if (selection.anchor < 0 || selection.anchor > lastEntry()) return selectLine(entry);
    selection.cursor = clamped(entry);
}

void moveSelectionCursor(long delta)
{
    if (lastEntry() < 0) return clearSelection();
    // With nothing selected the first move selects the line it starts from.
    if (selection.anchor < 0 || selection.anchor > lastEntry())
        return selectLine(delta < 0 ? lastEntry() : 0);
    selection.cursor = clamped(selection.cursor + delta);
}

void selectAllLines()
{
    if (lastEntry() < 0) return clearSelection();
    selection.anchor = 0;
    selection.cursor = lastEntry();
}

SelectedLines selectedLines()
{
    if (selection.anchor < 0 || selection.anchor > lastEntry()) return {};
    const long cursor = clamped(selection.cursor);
    // The cursor may lie above the anchor: anchor 7 and cursor 3 give 3 to 7.
    return {std::min(selection.anchor, cursor), std::max(selection.anchor, cursor)};
}

long selectionCursor()
{
    return selectedLines().empty() ? -1 : clamped(selection.cursor);
}
