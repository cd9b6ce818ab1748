// Memory the end of the process takes back by itself. Freeing a big
// structure piece by piece just before the process ends (millions of output
// lines, each a block of its own) holds the exit up for a second and more;
// left to the system it costs nothing.
#pragma once

#include <new>
#include <utility>

// Notes a block that is never to be freed, so that it stays reachable and a
// leak checker counts it as in use, not lost. False when there is no room
// for the note.
bool keepToTheEnd(const void* block) noexcept;

// Moves what value holds into a block that is never freed; value is left as
// moved from. With no memory to spare for that, value keeps it all (and its
// owner frees it the usual way).
template <class T>
void leaveToTheSystem(T& value) noexcept
{
    T* kept = new (std::nothrow) T(std::move(value));
    if (kept && !keepToTheEnd(kept)) delete kept;
}
