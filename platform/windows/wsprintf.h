// Formatted text into a caller's buffer, with the conversions Windows' wsprintf knows:
// %[-][0][width][.precision][l|h]{d,i,u,x,X,c,s} and %%.
#pragma once

#include <cstdarg>

// Windows' own limit: at most 1023 characters and the NUL are stored.
constexpr int WSPRINTF_LIMIT = 1024;

// Returns the number of characters stored, not counting the NUL.
int wsprintf(char* out, const char* format, ...);

// The same with an explicit capacity (NUL included): the result is cut to fit.
int wnsprintf(char* out, int capacity, const char* format, ...);
int wvnsprintf(char* out, int capacity, const char* format, va_list args);
