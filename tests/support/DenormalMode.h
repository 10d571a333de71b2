#pragma once

// Flushing denormals to zero (results and inputs), as a host's audio thread runs, or not, for the
// tests and benchmarks that need one or the other whatever the thread was set to before.

#if defined (__SSE__) || defined (_M_X64)
 #include <xmmintrin.h>
 #define TREVASK_CAN_SET_DENORMAL_MODE 1
#else
 #define TREVASK_CAN_SET_DENORMAL_MODE 0
#endif

/** Sets the mode while it lives and puts the previous one back. */
class DenormalMode
{
public:
    explicit DenormalMode (bool flushToZero)
    {
       #if TREVASK_CAN_SET_DENORMAL_MODE
        saved = _mm_getcsr();
        constexpr unsigned int flushBits = 0x8040;   // flush-to-zero and denormals-are-zero
        _mm_setcsr (flushToZero ? (saved | flushBits) : (saved & ~flushBits));
       #else
        (void) flushToZero;
       #endif
    }

    ~DenormalMode()
    {
       #if TREVASK_CAN_SET_DENORMAL_MODE
        _mm_setcsr (saved);
       #endif
    }

    DenormalMode (const DenormalMode&) = delete;
    DenormalMode& operator= (const DenormalMode&) = delete;

private:
    unsigned int saved = 0;
};
