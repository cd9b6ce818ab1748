// The error codes of the expansion calls, shared by the calls (lzexpand.h)
// and the decoder behind them (szdd_reader.h), which reports its faults in
// the same codes so that LZRead can hand them on as they are.
#pragma once

#include "wintypes/wintypes.h"

inline constexpr INT LZERROR_BADINHANDLE = -1;  // no such handle, or the file could not be opened
inline constexpr INT LZERROR_READ = -3;         // the file could not be read, or it ends too early
inline constexpr INT LZERROR_GLOBALLOC = -5;    // no memory for the decoder
inline constexpr INT LZERROR_BADVALUE = -7;     // an argument the calls do not accept
inline constexpr INT LZERROR_UNKNOWNALG = -8;   // compressed with a method this library cannot expand
