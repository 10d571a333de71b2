/*
 * Finds peaks in a channel and compares whole buffers for the tests; ranges include from and
 * exclude to.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

/** Where the loudest sample of a channel lies between from and to. */
inline int indexOfPeak (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    /* An empty range returns from without reading a sample, and of equal peaks the earliest wins. */
    int best = from;

    for (int i = from; i < to; ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;

    return best;
}

inline float peakIn (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    return buffer.getMagnitude (channel, from, to - from);
}

inline void expectBuffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance)
{
    /* The shapes must match first, because the loops use a's size to read b. */
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), tolerance) << "channel " << c << " sample " << i;
}
