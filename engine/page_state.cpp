#include "engine/page_state.h"

long vpos = 0;
long hpos = 0;
long numlines = 0;
long numcols = 0;

char work1[workRoom];
char work2[workRoom];
