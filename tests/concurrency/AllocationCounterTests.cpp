#include "AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
    // Hides a pointer's use from the optimiser, which may otherwise drop an allocation and its free.
    inline void keep (void* pointer)
    {
        asm volatile ("" : : "r" (pointer) : "memory");
    }

    struct alignas (64) CacheLine { float values[16]; };
}

// The tests that prove the audio thread never allocates are only as good as this counter: every
// way the framework or the standard library reaches the heap must count, in every build.
TEST (AllocationCounter, SeesEveryWayToTheHeap)
{
    struct Case { const char* name; std::function<void()> allocate; bool alignedCFunction = false; };

    const Case cases[]
    {
        { "operator new",         [] { auto* p = new int (1); keep (p); delete p; } },
        { "operator new[]",       [] { auto* p = new float[100]; keep (p); delete[] p; } },
        { "aligned operator new", [] { auto* p = new CacheLine(); keep (p); delete p; } },
        { "malloc",               [] { auto* p = std::malloc (100); keep (p); std::free (p); } },
        { "calloc",               [] { auto* p = std::calloc (10, 10); keep (p); std::free (p); } },
        { "realloc",              [] { auto* p = std::realloc (nullptr, 100); keep (p); std::free (p); } },
        { "aligned_alloc",        [] { auto* p = std::aligned_alloc (64, 128); keep (p); std::free (p); }, true },
        { "posix_memalign",       [] { void* p = nullptr; if (posix_memalign (&p, 64, 128) == 0) keep (p); std::free (p); }, true },
        { "juce::HeapBlock",      [] { juce::HeapBlock<float> block (1000); keep (block.get()); } },
        { "std::vector",          [] { std::vector<double> v (1000); keep (v.data()); } },
    };

    for (const auto& c : cases)
        if (AllocationCounter::seesAlignedCAllocations() || ! c.alignedCFunction)
            EXPECT_GT (AllocationCounter::count (c.allocate), 0) << c.name;

    // The framework grows a buffer with realloc (or malloc), never through operator new.
    juce::AudioBuffer<float> buffer (2, 16);
    EXPECT_GT (AllocationCounter::count ([&] { buffer.setSize (2, 100000, true); }), 0) << "juce::AudioBuffer::setSize";

    EXPECT_EQ (AllocationCounter::count ([&] { buffer.clear(); }), 0) << "clearing a buffer touches no heap";
}
