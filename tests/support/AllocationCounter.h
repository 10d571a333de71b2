#pragma once

/** Counts heap allocations made on the calling thread while armed, through a replaced global
    operator new. Used to prove that code meant for the audio thread never allocates. */
namespace AllocationCounter
{
    void arm() noexcept;
    int disarm() noexcept;   // the number of allocations since arm()

    /** Runs fn and returns how many allocations it made on this thread. */
    template <typename Fn>
    int count (Fn&& fn)
    {
        arm();
        fn();
        return disarm();
    }
}
