// Replaces the program's operator new and delete so a test can make one
// allocation fail. Every form is replaced, so that memory always goes back
// through the same pair it came from: a sanitizer that replaces the forms
// left out would see malloc'ed memory freed by its own delete (or the other
// way round) and stop the program. All forms take their memory in one
// place, so the armed failure reaches whichever allocation comes next, as
// it did when the library's nothrow and array forms called the plain one.
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

bool failNext = false;

// Memory for one allocation, or nothing when the failure is armed or the
// host has none left.
void* take(std::size_t size, std::size_t alignment = 0)
{
    if (failNext) {
        failNext = false;
        return nullptr;
    }
    if (size == 0) size = 1;
    if (alignment == 0) return std::malloc(size);
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* takeOrThrow(std::size_t size, std::size_t alignment = 0)
{
    if (void* memory = take(size, alignment)) return memory;
    throw std::bad_alloc();
}

}  // namespace

namespace ddemltest {
void failNextAllocation()
{
    failNext = true;
}
}  // namespace ddemltest

void* operator new(std::size_t size)
{
    return takeOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return takeOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return take(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return take(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return take(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
