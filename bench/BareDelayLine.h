/*
 * Keeps a circular buffer per channel that prepare sizes and clears, which it must do before
 * process first runs, and process then replaces its input with the delayed signal alone.
 */
#pragma once

#include <cstddef>
#include <vector>

/** The cheapest stereo delay worth comparing with: two lines, linear interpolation, feedback.
    Every figure of the harness is also given as a multiple of this one's cost. */
class BareDelayLine
{
public:
    void prepare (double sampleRate)
    {
        /* The extra sample lets a full five seconds fit: at 48 kHz, 240000 back from slot 0 wraps
           to slot 1. */
        length = (int) (5.0 * sampleRate) + 1;
        left.assign ((std::size_t) length, 0.0f);
        right.assign ((std::size_t) length, 0.0f);
        writePosition = 0;
    }

    void process (float* l, float* r, int numSamples, float delaySamples, float feedback) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto readPosition = (float) writePosition - delaySamples;

            if (readPosition < 0.0f)
                readPosition += (float) length;

            const auto index = (int) readPosition;
            /* The neighbour is the newer sample: delay 1.5 at position 10 reads 8.5, halfway
               between slots 8 and 9. */
            const auto next = index + 1 == length ? 0 : index + 1;
            const auto fraction = readPosition - (float) index;
            const auto delayedL = left[(std::size_t) index] + fraction * (left[(std::size_t) next] - left[(std::size_t) index]);
            const auto delayedR = right[(std::size_t) index] + fraction * (right[(std::size_t) next] - right[(std::size_t) index]);

            /* Each side feeds back into the other, so echoes alternate; both reads come first
               because this overwrites the oldest sample. */
            left[(std::size_t) writePosition] = l[i] + delayedR * feedback;
            right[(std::size_t) writePosition] = r[i] + delayedL * feedback;
            l[i] = delayedL;
            r[i] = delayedR;

            if (++writePosition == length)
                writePosition = 0;
        }
    }

private:
    std::vector<float> left, right;
    int length = 1, writePosition = 0;
};
