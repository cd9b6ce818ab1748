// unlead: remove leading pad characters.
#include "utils/psstr.h"

#include <cstring>

void unlead(char* s, char pad)
{
    if (pad == '\0') return;
    std::size_t lead = 0;
    while (s[lead] == pad) ++lead;
    if (lead) std::memmove(s, s + lead, std::strlen(s + lead) + 1);
}
