/*
 * Defines the shared view values and scratch buffers, and zeroes them all together, buffers in
 * full.
 */
#include "engine/page_state.h"

#include <cstring>

long vpos = 0;
long hpos = 0;
long numlines = 0;
long numcols = 0;

char work1[workRoom];
char work2[workRoom];

void resetPageState()
{
    vpos = 0;
    hpos = 0;
    numlines = 0;
    numcols = 0;
    std::memset(work1, 0, sizeof work1);
    std::memset(work2, 0, sizeof work2);
}
