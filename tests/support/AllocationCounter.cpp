#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  // ThreadSanitizer's runtime owns operator new, so there the count comes from its malloc hook.
  #include <sanitizer/allocator_interface.h>
  #define TREVASK_COUNT_THROUGH_SANITIZER_HOOKS 1
 #endif
#endif

namespace
{
    thread_local bool armed = false;
    thread_local int allocations = 0;
}

void AllocationCounter::arm() noexcept
{
    allocations = 0;
    armed = true;
}

int AllocationCounter::disarm() noexcept
{
    armed = false;
    return allocations;
}

#if TREVASK_COUNT_THROUGH_SANITIZER_HOOKS

namespace
{
    void countMalloc (const volatile void*, std::size_t)
    {
        if (armed)
            ++allocations;
    }

    void ignoreFree (const volatile void*) {}

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countMalloc, ignoreFree);
}

#else

namespace
{
    void* allocate (std::size_t size)
    {
        if (armed)
            ++allocations;

        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (armed)
            ++allocations;

        const auto align = static_cast<std::size_t> (alignment);
        const auto rounded = (size + align - 1) / align * align;

        if (auto* memory = std::aligned_alloc (align, rounded == 0 ? align : rounded))
            return memory;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t alignment)       { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment)     { return allocateAligned (size, alignment); }

void operator delete (void* memory) noexcept                                   { std::free (memory); }
void operator delete[] (void* memory) noexcept                                 { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept                      { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept                    { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept                 { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept               { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept    { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept  { std::free (memory); }

#endif
