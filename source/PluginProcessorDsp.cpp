// The processor's audio path: the delay lines, the follower and LFO that sweep the tone stage,
// and the tone filters themselves.

#include "PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr float envelopeBase = 0.36787945f;   // e^-1 as a float
    constexpr float riseTimeSeconds = 2.0f;
    constexpr float fallTimeSeconds = 300.0f;
    constexpr float lfoTwoPi = 6.2831855f;
    constexpr float cutoffFloor = 200.0f;
    constexpr float cutoffSpan = 1100.0f;
    constexpr float toneBlend = 0.5f;

    // Samples processed stage by stage as one run: enough for the vector units to pay off, few
    // enough that the run's scratch stays in the first-level cache.
    constexpr int runLength = 32;

    // Non-finite samples enter the delay path as silence, so one bad sample cannot poison the
    // lines or the filters for good. NaN fails the comparison too.
    inline float finiteOrSilence (float sample) noexcept
    {
        return std::abs (sample) <= std::numeric_limits<float>::max() ? sample : 0.0f;
    }

    // fmodf (w - delay + L, L) for a value in [0, 2L): that is this one exact subtraction.
    inline float readPositionFor (int writePosition, float delaySamples, float length) noexcept
    {
        const auto position = (float) writePosition - delaySamples + length;
        return position >= length ? position - length : position;
    }

    inline float interpolate (const float* line, int index, int next, float fraction) noexcept
    {
        return line[index] + fraction * (line[next] - line[index]);
    }

    inline int nextPosition (int position, int length) noexcept
    {
        return position + 1 == length ? 0 : position + 1;
    }
}

/** Scratch for one run of samples, on the audio thread's stack. */
struct PingPongDelayAudioProcessor::SampleRun
{
    int count = 0;
    alignas (32) int index[runLength];
    alignas (32) int next[runLength];
    alignas (32) float fraction[runLength];
    alignas (32) float dry[2][runLength];
    alignas (32) float wet[2][runLength];
    alignas (32) float tone[2][runLength];
    alignas (32) float b0[runLength];
    alignas (32) float a1[runLength];
    alignas (32) float a2[runLength];
};

//==============================================================================
void PingPongDelayAudioProcessor::resetToneStage() noexcept
{
    for (auto& filter : filters)
        filter.reset();

    updateFilters();

    lfoPhase = 0.0f;
    inverseSampleRate = 1.0f / (float) preparedSampleRate;
    riseCoefficient = envelopeCoefficient (riseTimeSeconds);
    fallCoefficient = envelopeCoefficient (fallTimeSeconds);
}

float PingPongDelayAudioProcessor::envelopeCoefficient (float timeSeconds) const noexcept
{
    return timeSeconds == 0.0f ? 0.0f : std::pow (envelopeBase, inverseSampleRate / timeSeconds);
}

void PingPongDelayAudioProcessor::updateFilters() noexcept
{
    if (preparedSampleRate <= 0.0)
        return;

    const auto coefficients = ToneCoefficients::makeBandPassAtAngle (filterFrequency * radiansPerHertz);

    for (auto& filter : filters)
        coefficients.applyTo (filter);
}

void PingPongDelayAudioProcessor::recoverFromOverflow() noexcept
{
    for (auto& filter : filters)
        filter.resetIfNotFinite();

    if (! std::isfinite (envelopeLevel))
        envelopeLevel = 0.0f;
}

//==============================================================================
void PingPongDelayAudioProcessor::processLines (juce::AudioBuffer<float>& buffer, int numLines,
                                                const BlockValues& values, float delaySamples) noexcept
{
    // A run reads only samples written before it starts, which a delay longer than the run
    // guarantees; shorter delays take the sample-by-sample path, which gives the same output.
    const auto runsArePossible = delaySamples >= (float) (runLength + 2);
    const auto numSamples = buffer.getNumSamples();

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto count = juce::jmin (runLength, numSamples - start);

        if (numLines >= 2)
        {
            if (! (runsArePossible && processRun<2> (buffer, start, count, values, delaySamples)))
                processStereoSamples (buffer, start, count, values, delaySamples);
        }
        else
        {
            if (! (runsArePossible && processRun<1> (buffer, start, count, values, delaySamples)))
                processMonoSamples (buffer, start, count, values, delaySamples);
        }
    }
}

//==============================================================================
// The sample-by-sample path: each sample reads, sweeps the filters, filters and writes in turn.

void PingPongDelayAudioProcessor::advanceModulation (float leftWet, float lfo, float frequency) noexcept
{
    const auto level = std::abs (leftWet);
    const auto k = level > envelopeLevel ? riseCoefficient : fallCoefficient;
    envelopeLevel = k * envelopeLevel + (1.0f - k) * level;

    const auto sine = 0.5f + 0.5f * FastMath::sinOfTurn (lfoTwoPi * lfoPhase);
    const auto modulator = sine + (envelopeLevel - sine) * lfo;
    filterFrequency = modulator * cutoffSpan + cutoffFloor;

    lfoPhase = lfoPhase + inverseSampleRate * frequency;

    if (lfoPhase >= 1.0f)
        lfoPhase -= 1.0f;

    updateFilters();
}

void PingPongDelayAudioProcessor::processStereoSamples (juce::AudioBuffer<float>& buffer, int start, int count,
                                                        const BlockValues& values, float delaySamples) noexcept
{
    auto* inL = buffer.getWritePointer (0);
    auto* inR = buffer.getWritePointer (1);
    auto* dL = delayBuffer.getWritePointer (0);
    auto* dR = delayBuffer.getWritePointer (1);

    const auto length = delayBufferLength;
    const auto lengthAsFloat = (float) length;
    auto w = delayWritePosition;

    for (int i = start; i < start + count; ++i)
    {
        const auto readPosition = readPositionFor (w, delaySamples, lengthAsFloat);
        const auto r = (int) readPosition;

        if (r != w)
        {
            const auto dryL = finiteOrSilence (inL[i]) * (1.0f - values.balance);
            const auto dryR = finiteOrSilence (inR[i]) * values.balance;

            const auto fraction = readPosition - (float) r;
            const auto n = nextPosition (r, length);
            const auto delayedL = interpolate (dL, r, n, fraction);
            const auto delayedR = interpolate (dR, r, n, fraction);

            const auto wetL = dryL + (delayedL - dryL) * values.mix;
            const auto wetR = dryR + (delayedR - dryR) * values.mix;

            advanceModulation (wetL, values.lfo, values.frequency);
            const auto filteredL = filters[0].processSample (wetL);
            const auto filteredR = filters[1].processSample (wetR);

            const auto toneL = wetL + (filteredL - wetL) * toneBlend;
            const auto toneR = wetR + (filteredR - wetR) * toneBlend;

            inL[i] = toneL * outputGain;
            inR[i] = toneR * outputGain;

            dL[w] = finiteOrSilence (toneR * values.feedback + dryL);
            dR[w] = finiteOrSilence (toneL * values.feedback + dryR);
        }

        w = nextPosition (w, length);
    }

    delayWritePosition = w;
}

void PingPongDelayAudioProcessor::processMonoSamples (juce::AudioBuffer<float>& buffer, int start, int count,
                                                      const BlockValues& values, float delaySamples) noexcept
{
    // One line that feeds back into itself; the tone stage and its follower listen to that line.
    auto* in = buffer.getWritePointer (0);
    auto* line = delayBuffer.getWritePointer (0);

    const auto length = delayBufferLength;
    const auto lengthAsFloat = (float) length;
    auto w = delayWritePosition;

    for (int i = start; i < start + count; ++i)
    {
        const auto readPosition = readPositionFor (w, delaySamples, lengthAsFloat);
        const auto r = (int) readPosition;

        if (r != w)
        {
            const auto dry = finiteOrSilence (in[i]);
            const auto fraction = readPosition - (float) r;
            const auto n = nextPosition (r, length);
            const auto delayed = interpolate (line, r, n, fraction);
            const auto wet = dry + (delayed - dry) * values.mix;

            advanceModulation (wet, values.lfo, values.frequency);
            const auto filtered = filters[0].processSample (wet);
            const auto tone = wet + (filtered - wet) * toneBlend;

            in[i] = tone * outputGain;
            line[w] = finiteOrSilence (tone * values.feedback + dry);
        }

        w = nextPosition (w, length);
    }

    delayWritePosition = w;
}

//==============================================================================
// The run path: the same arithmetic in the same order for each sample, but done stage by stage
// over a run, so that the costly filter design runs as vector code and only the follower, the
// LFO phase and the filters' own recursion stay sample by sample. A run that the fast stages
// cannot take (a read that meets the write position, a sweep outside their ranges) changes
// nothing and is handed to the sample-by-sample path.

template <int numChannels>
bool PingPongDelayAudioProcessor::processRun (juce::AudioBuffer<float>& buffer, int start, int count,
                                              const BlockValues& values, float delaySamples) noexcept
{
    SampleRun run;
    run.count = count;

    if (! findReadPositions (run, delaySamples))
        return false;

    // Stereo splits the input between the lines by the balance; mono takes it whole (times one, exactly).
    const float drySplit[2] { numChannels == 2 ? 1.0f - values.balance : 1.0f, values.balance };

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = buffer.getReadPointer (channel, start);

        for (int j = 0; j < count; ++j)
            run.dry[channel][j] = finiteOrSilence (in[j]) * drySplit[channel];

        readLine (run, channel, values.mix);
    }

    if (! sweepToneStage (run, values))
        return false;

    filterRun<numChannels> (run);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = buffer.getWritePointer (channel, start);

        for (int j = 0; j < count; ++j)
            out[j] = run.tone[channel][j] * outputGain;
    }

    writeLines<numChannels> (run, values.feedback);
    return true;
}

bool PingPongDelayAudioProcessor::findReadPositions (SampleRun& run, float delaySamples) const noexcept
{
    const auto length = delayBufferLength;
    const auto lengthAsFloat = (float) length;
    auto w = delayWritePosition;
    auto readsPastTheWrite = false;

    for (int j = 0; j < run.count; ++j)
    {
        const auto readPosition = readPositionFor (w, delaySamples, lengthAsFloat);
        const auto r = (int) readPosition;

        readsPastTheWrite |= r == w;
        run.index[j] = r;
        run.next[j] = nextPosition (r, length);
        run.fraction[j] = readPosition - (float) r;
        w = nextPosition (w, length);
    }

    return ! readsPastTheWrite;
}

void PingPongDelayAudioProcessor::readLine (SampleRun& run, int channel, float mix) const noexcept
{
    const auto* line = delayBuffer.getReadPointer (channel);
    const auto* dry = run.dry[channel];
    auto* wet = run.wet[channel];

    for (int j = 0; j < run.count; ++j)
    {
        const auto delayed = interpolate (line, run.index[j], run.next[j], run.fraction[j]);
        wet[j] = dry[j] + (delayed - dry[j]) * mix;
    }
}

bool PingPongDelayAudioProcessor::sweepToneStage (SampleRun& run, const BlockValues& values) noexcept
{
    const auto count = run.count;
    float envelope[runLength], lfoArgument[runLength], frequency[runLength];
    double angle[runLength];

    // The follower and the LFO phase depend on the sample before: these stay serial.
    auto level = envelopeLevel;
    auto phase = lfoPhase;
    const auto phaseIncrement = inverseSampleRate * values.frequency;

    for (int j = 0; j < count; ++j)
    {
        const auto magnitude = std::abs (run.wet[0][j]);
        const auto k = magnitude > level ? riseCoefficient : fallCoefficient;
        level = k * level + (1.0f - k) * magnitude;
        envelope[j] = level;

        lfoArgument[j] = lfoTwoPi * phase;
        phase = phase + phaseIncrement;

        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    auto inRange = true;

    for (int j = 0; j < count; ++j)
    {
        const auto argument = lfoArgument[j];
        const auto sine = 0.5f + 0.5f * (float) FastMath::sinOfPositiveTurn ((double) argument);
        const auto modulator = sine + (envelope[j] - sine) * values.lfo;
        frequency[j] = modulator * cutoffSpan + cutoffFloor;
        angle[j] = frequency[j] * radiansPerHertz;
        inRange &= argument >= 0.0f && argument <= (float) FastMath::twoPi && angle[j] >= 0.0 && angle[j] <= FastMath::pi;
    }

    if (! inRange)
        return false;

    for (int j = 0; j < count; ++j)
    {
        const auto coefficients = ToneCoefficients::makeBandPassBelowNyquist (angle[j]);
        run.b0[j] = coefficients.b0;
        run.a1[j] = coefficients.a1;
        run.a2[j] = coefficients.a2;
    }

    envelopeLevel = level;
    lfoPhase = phase;
    filterFrequency = frequency[count - 1];
    updateFilters();
    return true;
}

template <int numChannels>
void PingPongDelayAudioProcessor::filterRun (SampleRun& run) noexcept
{
    // Local copies keep the filters' state in registers; the channels interleave so that their
    // two recursions overlap.
    std::array<ToneFilter, (size_t) numChannels> local;
    std::copy_n (filters.begin(), (size_t) numChannels, local.begin());

    for (int j = 0; j < run.count; ++j)
    {
        // A band-pass has b1 = 0 and b2 = -b0 exactly, as the design rounds them.
        const auto b0 = run.b0[j], a1 = run.a1[j], a2 = run.a2[j];

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto wet = run.wet[channel][j];
            const auto filtered = local[(size_t) channel].processSample (wet, b0, 0.0f, -b0, a1, a2);
            run.tone[channel][j] = wet + (filtered - wet) * toneBlend;
        }
    }

    std::copy (local.begin(), local.end(), filters.begin());
}

template <int numChannels>
void PingPongDelayAudioProcessor::writeLines (const SampleRun& run, float feedback) noexcept
{
    // Each line takes its own dry input and the other side's tone: the ping-pong. A mono line
    // feeds back into itself.
    const auto length = delayBufferLength;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* line = delayBuffer.getWritePointer (channel);
        const auto* crossedTone = run.tone[numChannels - 1 - channel];
        const auto* dry = run.dry[channel];
        auto w = delayWritePosition;

        for (int j = 0; j < run.count; ++j)
        {
            line[w] = finiteOrSilence (crossedTone[j] * feedback + dry[j]);
            w = nextPosition (w, length);
        }
    }

    auto w = delayWritePosition + run.count;
    delayWritePosition = w >= length ? w - length : w;
}
