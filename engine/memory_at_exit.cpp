#include "engine/memory_at_exit.h"

#include <vector>

// Records block addresses in a vector that is itself never freed, reporting a failed allocation as
// false.
bool keepToTheEnd(const void* block) noexcept
{
    static auto* const kept = new (std::nothrow) std::vector<const void*>();
    if (!kept) return false;
    try {
        kept->push_back(block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
