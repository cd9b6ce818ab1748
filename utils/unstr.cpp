// unstr: cut a string into successive fixed-length fields.
#include "utils/psstr.h"

#include <cstring>

// Copies from an advancing source while left counts the remainder: ABCDE cut by lengths 2 and 4
// gives AB and CDE, and later fields become empty strings.
int unstrFields(const char* source, const UnstrField* fields, std::size_t count)
{
    std::size_t left = std::strlen(source);
    for (std::size_t i = 0; i < count && fields[i].length > 0; ++i) {
        std::size_t n = static_cast<std::size_t>(fields[i].length);
        if (n > left) n = left;
        std::memcpy(fields[i].dest, source, n);
        fields[i].dest[n] = '\0';
        source += n;
        left -= n;
    }
    return 0;
}
