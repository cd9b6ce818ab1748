// Replaces the program's operator new and delete so a test can make one
// allocation fail.
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {
bool failNext = false;
}

namespace ddemltest {
void failNextAllocation()
{
    failNext = true;
}
}  // namespace ddemltest

void* operator new(std::size_t size)
{
    if (failNext) {
        failNext = false;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
