/*
 * Puts the processor through two conditions an audio callback has to survive: NaN or infinite
 * samples, and blocks during which the heap must stay untouched. The first test keeps one
 * processor for both of its calls, so anything the bad block left in its state would show up in
 * the second. The second test does its setup outside the counted lambda, leaving only processing
 * and parameter changes to be measured.
 */
#include "AllocationCounter.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

TEST (Robustness, NonFiniteInputDoesNotPoisonTheEffect)
{
    PreparedProcessor p;
    p.set ("delay", 0.01f);   // 480 samples

    auto buffer = makeImpulse (2, 256, { 0, 1 }, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 20, std::numeric_limits<float>::infinity());
    p.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    // One delay time later an impulse echoes normally and nothing non-finite is left anywhere.
    auto after = makeImpulse (2, 4000, { 1 });
    p.process (after);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < after.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (after.getSample (c, i)));

    // The click enters channel 1 at sample 0, so its echo is due at 480; finite silence would pass
    // the loops above but fail here.
    EXPECT_GT (std::abs (after.getSample (1, 480)), 0.1f);
    EXPECT_TRUE (std::isfinite (p.processor.envelopeLevel));
}

TEST (Robustness, ProcessBlockDoesNotAllocate)
{
    struct Mode { const char* name; int channels; float sync, bypass; };
    const Mode modes[] = { { "default", 2, 0, 0 }, { "sync", 2, 1, 0 }, { "bypass", 2, 0, 1 }, { "mono", 1, 0, 0 } };

    for (const auto& mode : modes)
    {
        PreparedProcessor p (48000.0, mode.channels);
        p.set ("sync", mode.sync);
        p.set ("bypass", mode.bypass);

        juce::MemoryBlock state;
        p.processor.getStateInformation (state);
        p.processor.setStateInformation (state.getData(), (int) state.getSize());

        auto buffer = makeImpulse (mode.channels, 512, { 0 });
        juce::MidiBuffer midi;
        midi.ensureSize (64);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

        const auto allocations = AllocationCounter::count ([&]
        {
            for (int i = 0; i < 8; ++i)
            {
                p.processor.processBlock (buffer, midi);
                // Changed after each block, so blocks two to eight meet delays of 0.0 to 0.6, and
                // the change itself is counted too.
                p.set ("delay", 0.1f * (float) i);
            }
        });

        EXPECT_EQ (allocations, 0) << mode.name;
    }
}
