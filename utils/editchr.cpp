// editchr: replace one character by another in the whole string.
#include "utils/psstr.h"

#include <cstring>

void editchr(char* s, char from, char to)
{
    editstr(s, from, to, 0, static_cast<int>(std::strlen(s)) - 1);
}
