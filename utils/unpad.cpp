// unpad: remove trailing pad characters.
#include "utils/psstr.h"

#include <cstring>

void unpad(char* s, char pad)
{
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == pad) s[--n] = '\0';
}
