// nopad: remove pad characters at both ends.
#include "utils/psstr.h"

void nopad(char* s, char pad)
{
    unpad(s, pad);
    unlead(s, pad);
}
