// editstr: replace one character by another within an index range.
#include "utils/psstr.h"

void editstr(char* s, char from, char to, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (s[i] == from) s[i] = to;
}
