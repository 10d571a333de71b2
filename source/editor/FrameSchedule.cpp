#include "FrameSchedule.h"

bool FrameSchedule::isFrameDue (double nowMs) noexcept
{
    // The first refresh finds the first frame on screen already: the next one is an interval away.
    if (! nextDue.has_value())
    {
        nextDue = nowMs + interval;
        return false;
    }

    if (nowMs < *nextDue - interval / 4.0)
        return false;

    *nextDue += interval;

    if (*nextDue <= nowMs)
        nextDue = nowMs + interval;

    return true;
}
