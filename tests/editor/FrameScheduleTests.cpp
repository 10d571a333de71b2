/*
 * Feeds a 20 ms frame schedule with refresh times in milliseconds and checks on which of them a
 * frame falls due. One helper simulates a display of a given rate and lists the due refreshes; the
 * stall test calls the schedule itself. The calls run in time order, and each answer depends on
 * the earlier ones.
 */
#include "FrameSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** The refreshes, among those of a display at this rate over this long, on which a frame was due. */
    std::vector<int> refreshesWithAFrame (double refreshHz, double seconds, double jitterMs = 0.0)
    {
        FrameSchedule schedule (20.0);
        std::vector<int> due;
        const auto period = 1000.0 / refreshHz;

        for (int refresh = 0; refresh * period < seconds * 1000.0; ++refresh)
        {
            // With a jitter of 4 ms at 100 Hz the times run 5004, 5006, 5024, 5026: the gaps
            // alternate between 2 and 18 ms while the even refreshes stay 20 ms apart.
            const auto wobble = refresh % 2 == 0 ? jitterMs : -jitterMs;   // a refresh early, the next late
            if (schedule.isFrameDue (5000.0 + refresh * period + wobble))
                due.push_back (refresh);
        }

        return due;
    }
}

TEST (FrameSchedule, OnA100HzDisplayEverySecondRefreshBringsAFrameEvenWhenRefreshesWobble)
{
    for (const auto jitter : { 0.0, 2.0, 4.0 })
    {
        const auto due = refreshesWithAFrame (100.0, 2.0, jitter);
        ASSERT_EQ (due.size(), 99u) << jitter;   // none on the first refresh, which finds the first frame shown

        for (size_t i = 0; i < due.size(); ++i)
            EXPECT_EQ (due[i], 2 * (int) i + 2) << "frame " << i << ", jitter " << jitter;
    }
}

TEST (FrameSchedule, OnDisplaysTheIntervalDoesNotDivideTheAnimationKeepsItsOwnPace)
{
    for (const auto hz : { 60.0, 75.0, 144.0 })
    {
        const auto due = refreshesWithAFrame (hz, 10.0);
        EXPECT_NEAR ((double) due.size(), 500.0, 1.0) << hz << " Hz: 50 frames a second, without drifting";

        // A frame may wait for the next refresh once its interval has passed, at worst one period
        // more: at 60 Hz 36.67 ms, which allows two refreshes (33.33 ms) but not three.
        for (size_t i = 1; i < due.size(); ++i)
            EXPECT_LE ((due[i] - due[i - 1]) * 1000.0 / hz, 20.0 + 1000.0 / hz + 0.001) << hz << " Hz, frame " << i;
    }
}

TEST (FrameSchedule, AfterAStallOneFrameComesAndThenTheUsualPaceWithoutABurst)
{
    FrameSchedule schedule (20.0);
    EXPECT_FALSE (schedule.isFrameDue (0.0));
    EXPECT_TRUE (schedule.isFrameDue (20.0));

    EXPECT_TRUE (schedule.isFrameDue (520.0)) << "half a second later";
    EXPECT_FALSE (schedule.isFrameDue (530.0)) << "no catching up";
    EXPECT_TRUE (schedule.isFrameDue (540.0));
    EXPECT_FALSE (schedule.isFrameDue (550.0));
}
