#pragma once

#include <optional>

/** When the animation's next frame is due, asked on each refresh of the display the window is on.

    The window is repainted on those refreshes anyway, so a frame that becomes due there costs no
    wake-up of its own and reaches the screen on that same refresh. Frames are due once per interval,
    counted from the first refresh without drifting, so the animation keeps its own pace on a display
    whose refresh rate the interval does not divide. A refresh up to a quarter of an interval before
    the due time counts as on time: refreshes that arrive a little early are not each put off to the
    next one. After a stall (a busy message thread, a window the system stopped refreshing) the count
    starts again from then instead of catching up in a burst. */
class FrameSchedule
{
public:
    explicit FrameSchedule (double intervalMs) noexcept  : interval (intervalMs) {}

    /** Called on each refresh with the time in milliseconds: true when a frame is due. */
    bool isFrameDue (double nowMs) noexcept;

private:
    const double interval;
    std::optional<double> nextDue;
};
