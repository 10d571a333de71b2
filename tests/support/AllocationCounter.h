#pragma once

/** Counts heap allocations made on the calling thread while armed: operator new and the C
    allocation functions alike, since the framework's buffers allocate through malloc and
    realloc. Used to prove that code meant for the audio thread never allocates. */
namespace AllocationCounter
{
    void arm() noexcept;
    int disarm() noexcept;   // the number of allocations since arm()

    /** False under ThreadSanitizer, whose allocation hook is not called for aligned_alloc and
        posix_memalign (its aligned operator new is counted). */
    bool seesAlignedCAllocations() noexcept;

    /** Runs fn and returns how many allocations it made on this thread. */
    template <typename Fn>
    int count (Fn&& fn)
    {
        arm();
        fn();
        return disarm();
    }
}
