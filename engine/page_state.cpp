/*
 * Holds one file-local page that the setters change and page() exposes by reference.
 */
#include "engine/page_state.h"

namespace {

engine::Page shown;

}  // namespace

const engine::Page& engine::page()
{
    return shown;
}

void engine::setPageSize(long numlines, long numcols)
{
    shown.numlines = numlines;
    shown.numcols = numcols;
}

void engine::setPagePosition(long vpos, long hpos)
{
    shown.vpos = vpos;
    shown.hpos = hpos;
}

void resetPageState()
{
    // Sizes return to 0 too, until setPageSize runs again.
    shown = engine::Page{};
}
