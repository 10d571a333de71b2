// The path a block takes while its settings change in Smooth or Tape: sample by sample, each
// setting on its way from the last block's value to this block's, the delay read as DelayGlide says.

#include "PingPongEngine.h"
#include "SampleSteps.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float toneBlend = 0.5f;

    inline float glide (float from, float to, float amount) noexcept
    {
        return from + (to - from) * amount;
    }

    // The settings at a point of the block, 0 the last block's end and 1 exactly this block's.
    BlockSettings settingsAt (const BlockSettings& from, const BlockSettings& to, float amount) noexcept
    {
        if (amount >= 1.0f)
            return to;

        return { glide (from.balance, to.balance, amount), glide (from.delay, to.delay, amount),
                 glide (from.feedback, to.feedback, amount), glide (from.mix, to.mix, amount),
                 glide (from.lfo, to.lfo, amount), glide (from.frequency, to.frequency, amount) };
    }

    /** One read of a line at a delay, or nothing where the read meets the slot being written. */
    struct LineRead
    {
        int index = 0, next = 0;
        float fraction = 0.0f;
        bool meetsTheWrite = false;

        LineRead() = default;

        /** At a delay the block's settings name, found as Step finds it, so a fade that has
            arrived reads exactly where Step reads. */
        static LineRead atDelay (int writePosition, float delaySamples, int length) noexcept
        {
            return { writePosition, SampleSteps::readPositionFor (writePosition, delaySamples, (float) length), length };
        }

        /** At the tape head, found in double: a float position seconds back in the line moves in
            steps of a few thousandths of a sample, and a head gliding across them adds that
            staircase to the echoes as noise (-75 dB against a sine, where double leaves -91 dB). */
        static LineRead atHead (int writePosition, double head, int length) noexcept
        {
            const auto position = (double) writePosition - head + (double) length;
            return { writePosition, position >= (double) length ? position - (double) length : position, length };
        }

        float from (const float* line) const noexcept  { return SampleSteps::interpolate (line, index, next, fraction); }

    private:
        template <typename Position>
        LineRead (int writePosition, Position position, int length) noexcept
            : index ((int) position),
              next (SampleSteps::nextPosition (index, length)),
              fraction ((float) (position - (Position) index)),
              meetsTheWrite (index == writePosition)
        {
        }
    };
}

void PingPongEngine::processChanging (float* const* channels, int numChannels, int numSamples,
                                      const BlockSettings& settings, float delaySamples, ChangeMode mode) noexcept
{
    const auto linesUsed = std::min (numChannels, numLines);

    if (numSamples <= 0 || delayBufferLength <= 0 || linesUsed < 1)
        return;   // nothing is heard, so nothing moves: a glide under way goes on at the next block

    const auto glides = mode != ChangeMode::step && hasLastSettings
                          && ! (settings == lastSettings && delayGlide.isSettledAt (delaySamples));

    if (! glides)
    {
        process (channels, numChannels, numSamples, settings, delaySamples);

        // Step also forgets any glide under way: a later change in Smooth or Tape starts from here.
        lastSettings = settings;
        delayGlide.settleAt (delaySamples);
        hasLastSettings = true;
        return;
    }

    noteLinesLeftOut (linesUsed);

    if (linesUsed >= 2)
        processGliding<2> (channels, numSamples, settings, delaySamples, mode);
    else
        processGliding<1> (channels, numSamples, settings, delaySamples, mode);

    lastSettings = settings;
    delayGlide.lastTarget = delaySamples;
}

template <int numChannels>
void PingPongEngine::processGliding (float* const* io, int numSamples, const BlockSettings& target,
                                     float targetDelay, ChangeMode mode) noexcept
{
    const auto length = delayBufferLength;
    const auto rate = (float) preparedSampleRate;
    const auto fadeStep = 1.0f / (DelayGlide::fadeSeconds * rate);
    const auto pull = 1.0 / (DelayGlide::tapeTimeConstantSeconds * (double) rate);
    const auto ease = 1.0 / (DelayGlide::tapeSpeedTimeConstantSeconds * (double) rate);
    const auto startDelay = delayGlide.lastTarget;
    auto w = delayWritePosition;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto progress = (float) (i + 1) / (float) numSamples;
        const auto settings = settingsAt (lastSettings, target, progress);

        auto reads = DelayGlide::Reads { 0.0f, 0.0f, 0.0f };
        LineRead first, second;

        if (mode == ChangeMode::smooth)
        {
            reads = delayGlide.nextSmooth (targetDelay, fadeStep);
            first = LineRead::atDelay (w, reads.first, length);
            second = LineRead::atDelay (w, reads.second, length);
        }
        else
        {
            delayGlide.nextTape (targetDelay, progress >= 1.0f ? targetDelay : glide (startDelay, targetDelay, progress),
                                 pull, ease, DelayGlide::tapeTopSpeed);
            first = second = LineRead::atHead (w, delayGlide.current, length);
        }

        if (first.meetsTheWrite || second.meetsTheWrite)
        {
            // Passed through, as a delay of no samples is; the slot keeps what it held.
            for (int channel = 0; channel < numChannels; ++channel)
                noteLineWrites (channel, true, 1);

            w = SampleSteps::nextPosition (w, length);
            continue;
        }

        const auto drySplit = SampleSteps::drySplitFor<numChannels> (settings.balance);
        float dry[2] {}, wet[2] {}, tone[2] {};

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* line = linePointers[(size_t) channel];
            const auto delayed = SampleSteps::crossfade (first.from (line), second.from (line), reads.secondWeight);
            dry[channel] = SampleSteps::finiteOrSilence (io[channel][i]) * drySplit[(size_t) channel];
            wet[channel] = SampleSteps::crossfade (dry[channel], delayed, settings.mix);
        }

        advanceModulation (wet[0], settings.lfo, settings.frequency);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto filtered = filters[(size_t) channel].processSample (wet[channel]);
            tone[channel] = SampleSteps::crossfade (wet[channel], filtered, toneBlend);
            io[channel][i] = tone[channel] * outputGain;
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& slot = linePointers[(size_t) channel][w];
            slot = SampleSteps::finiteOrSilence (tone[numChannels - 1 - channel] * settings.feedback + dry[channel]);
            noteLineWrites (channel, slot != 0.0f, 1);
        }

        w = SampleSteps::nextPosition (w, length);
    }

    delayWritePosition = w;
}
