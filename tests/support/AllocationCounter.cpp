#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined (__SANITIZE_THREAD__)
 #define TREVASK_THREAD_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define TREVASK_THREAD_SANITIZER 1
 #endif
#endif

#if defined (__SANITIZE_ADDRESS__) || TREVASK_THREAD_SANITIZER
 #define TREVASK_COUNT_THROUGH_SANITIZER_HOOKS 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define TREVASK_COUNT_THROUGH_SANITIZER_HOOKS 1
 #endif
#endif

#if TREVASK_COUNT_THROUGH_SANITIZER_HOOKS
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
    // Plain thread_locals of the executable: reading them never allocates, so the allocation
    // functions below may touch them.
    thread_local bool armed = false;
    thread_local int allocations = 0;

    inline void noteAllocation() noexcept
    {
        if (armed)
            ++allocations;
    }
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

bool AllocationCounter::seesAlignedCAllocations() noexcept
{
   #if TREVASK_THREAD_SANITIZER
    return false;
   #else
    return true;
   #endif
}

#if TREVASK_COUNT_THROUGH_SANITIZER_HOOKS

// The sanitizers own malloc and operator new alike; their allocator calls this hook for every
// allocation, whichever function made it, except ThreadSanitizer's for aligned_alloc and posix_memalign.
namespace
{
    void countAllocation (const volatile void*, std::size_t)  { noteAllocation(); }
    void ignoreFree (const volatile void*) {}

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreFree);
}

#else

// glibc lets a program replace its allocation functions; these count, then hand the work to
// glibc's own allocator, so memory from any of them can be freed by any other. The C++ runtime's
// operator new calls malloc, and its aligned forms aligned_alloc, so it is counted here too.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept                                { noteAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size) noexcept             { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* memory, std::size_t size) noexcept                 { noteAllocation(); return __libc_realloc (memory, size); }
    void* memalign (std::size_t alignment, std::size_t size) noexcept       { noteAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept  { noteAllocation(); return __libc_memalign (alignment, size); }
    void* valloc (std::size_t size) noexcept                                { noteAllocation(); return __libc_valloc (size); }
    void* pvalloc (std::size_t size) noexcept                               { noteAllocation(); return __libc_pvalloc (size); }
    void free (void* memory) noexcept                                       { __libc_free (memory); }

    void* reallocarray (void* memory, std::size_t count, std::size_t size) noexcept
    {
        if (size != 0 && count > SIZE_MAX / size)
        {
            errno = ENOMEM;
            return nullptr;
        }

        noteAllocation();
        return __libc_realloc (memory, count * size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();

        if (auto* memory = __libc_memalign (alignment, size))
        {
            *result = memory;
            return 0;
        }

        return ENOMEM;
    }
}

#endif
