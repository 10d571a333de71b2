/*
 * Drives DelayGlide one sample at a time through its two kinds of change: nextSmooth() fades
 * between two delay times, nextTape() slides a single time towards the target. Both start from
 * settleAt(), keep their state between calls, and are checked for even movement and an exact
 * arrival. For the tape the caller supplies the ramped target and updates lastTarget after each
 * block, which the helper does here.
 */
#include "DelayGlide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr float rate = 48000.0f;
    // Share of the fade covered by one sample, so a whole fade takes 1 / fadeStep samples, rounded
    // up.
    constexpr float fadeStep = 1.0f / (DelayGlide::fadeSeconds * rate);
    constexpr double pull = 1.0 / (DelayGlide::tapeTimeConstantSeconds * (double) rate);
    constexpr double ease = 1.0 / (DelayGlide::tapeSpeedTimeConstantSeconds * (double) rate);
    constexpr float topSpeed = DelayGlide::tapeTopSpeed;

    /** The tape head's times, sample by sample, for blocks whose targets are given, until it settles or a limit. */
    std::vector<float> tapeHeadFor (float start, std::initializer_list<float> blockTargets, int blockSize, int limit)
    {
        DelayGlide glide;
        glide.settleAt (start);
        std::vector<float> heads;

        for (const auto target : blockTargets)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto progress = (float) (i + 1) / (float) blockSize;
                // Runs linearly from the last block's target to this one: from 9600 to 9651.2 in
                // 256 samples it gives 9625.6 at i = 127. The last sample takes the target itself,
                // so rounding cannot leave it slightly off.
                const auto ramped = progress >= 1.0f ? target : glide.lastTarget + (target - glide.lastTarget) * progress;
                heads.push_back (glide.nextTape (target, ramped, pull, ease, topSpeed));
            }

            glide.lastTarget = target;
        }

        // The limit ends the loop for a head that never settles; the list is then exactly limit
        // long, and the test's size check fails.
        while ((int) heads.size() < limit && ! glide.isSettledAt (glide.lastTarget))
            heads.push_back (glide.nextTape (glide.lastTarget, glide.lastTarget, pull, ease, topSpeed));

        return heads;
    }
}

TEST (DelayGlide, SmoothFadesAlongARaisedCosineAndLandsOnTheTarget)
{
    DelayGlide glide;
    glide.settleAt (4800.0f);
    const auto fadeLength = (int) std::ceil (1.0f / fadeStep);

    std::vector<DelayGlide::Reads> reads;

    for (int i = 0; i < fadeLength + 10; ++i)
        reads.push_back (glide.nextSmooth (9600.0f, fadeStep));

    for (int i = 0; i < (int) reads.size(); ++i)
    {
        if (i < fadeLength - 1)
        {
            EXPECT_EQ (reads[(size_t) i].first, 4800.0f) << i;
            EXPECT_EQ (reads[(size_t) i].second, 9600.0f) << i;
        }

        if (i > 0 && i < fadeLength)
            EXPECT_GE (reads[(size_t) i].secondWeight, reads[(size_t) i - 1].secondWeight) << "the fade only goes one way, sample " << i;
    }

    EXPECT_LT (reads.front().secondWeight, 1.0e-4f) << "starts without a step";
    EXPECT_NEAR (reads[(size_t) fadeLength / 2].secondWeight, 0.5f, 0.01f);
    // On the last fade sample the second read has weight 1; afterwards the new time moves into the
    // first read and the second weight drops to 0, so the same delay is heard across the change.
    EXPECT_EQ (reads.back().secondWeight, 0.0f) << "after the fade the new time alone is read";
    EXPECT_EQ (reads.back().first, 9600.0f);
    EXPECT_EQ (reads[(size_t) fadeLength - 1].secondWeight, 1.0f) << "the fade ends on the new time alone";
    EXPECT_FALSE (glide.fading);
    EXPECT_EQ (glide.current, 9600.0);
}

TEST (DelayGlide, SmoothFinishesAFadeBeforeTheNextTarget)
{
    DelayGlide glide;
    glide.settleAt (100.0f);
    glide.nextSmooth (200.0f, 0.25f);
    // At 0.25 a sample a fade takes four calls: this is the second, and the fourth reaches weight
    // 1 on 200. Only the fifth starts towards 300.
    const auto second = glide.nextSmooth (300.0f, 0.25f);   // the target moved on mid-fade

    EXPECT_EQ (second.second, 200.0f);

    glide.nextSmooth (300.0f, 0.25f);
    const auto arrived = glide.nextSmooth (300.0f, 0.25f);
    EXPECT_EQ (arrived.second, 200.0f);
    EXPECT_EQ (arrived.secondWeight, 1.0f);

    const auto next = glide.nextSmooth (300.0f, 0.25f);
    EXPECT_EQ (next.first, 200.0f) << "the next fade starts where the last one arrived";
    EXPECT_EQ (next.second, 300.0f);
}

TEST (DelayGlide, TapeNeverOutrunsItsTopSpeedNorOvershootsAndSettlesExactly)
{
    // A jump of a full second within one block, either way, and a slow ramp the head keeps up with.
    struct Case { const char* what; float start; std::initializer_list<float> targets; };
    const Case cases[] = {
        { "longer by a second", 4800.0f, { 52800.0f } },
        { "shorter by a second", 52800.0f, { 4800.0f } },
        { "a ramp of 51 samples a block", 9600.0f, { 9651.2f, 9702.4f, 9753.6f, 9804.8f, 9856.0f } },
    };

    for (const auto& c : cases)
    {
        const auto target = *(c.targets.end() - 1);
        const auto heads = tapeHeadFor (c.start, c.targets, 256, 10 * 48000);
        auto previous = c.start;
        auto fastest = 0.0f;
        auto previousSpeed = 0.0f;
        auto largestSpeedChange = 0.0f;

        for (const auto head : heads)
        {
            const auto speed = head - previous;
            fastest = std::max (fastest, std::abs (speed));
            // previousSpeed starts at 0, the head at rest, so a sudden start counts as a jump too.
            largestSpeedChange = std::max (largestSpeedChange, std::abs (speed - previousSpeed));
            // Positive until the head arrives, whichever way it moves; below zero it has passed
            // the target.
            const auto leftToGo = (c.start > target ? head - target : target - head);
            EXPECT_GE (leftToGo, -0.01f) << c.what << ": no overshoot";
            previous = head;
            previousSpeed = speed;
        }

        EXPECT_LE (fastest, topSpeed * 1.0001f) << c.what;
        EXPECT_LT (largestSpeedChange, 0.01f) << c.what << ": the pitch bends, it does not jump";
        EXPECT_EQ (heads.back(), target) << c.what;
        EXPECT_LT ((int) heads.size(), 10 * 48000) << c.what << " settles";
    }
}
