// The audio path: the delay lines, the follower and LFO that sweep the tone stage, and the tone
// filters themselves.

#include "PingPongEngine.h"
#include "InstructionSets.h"
#include "SampleSteps.h"
#include "SilentStretch.h"
#include "ToneFilterPair.h"
#include "ToneSweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
    constexpr float envelopeBase = 0.36787945f;   // e^-1 as a float
    constexpr float riseTimeSeconds = 2.0f;
    constexpr float fallTimeSeconds = 300.0f;
    constexpr float toneBlend = 0.5f;

    // Samples processed stage by stage as one run: enough for the vector units to pay off, few
    // enough that the run's scratch stays in the first-level cache.
    constexpr int runLength = 64;
    static_assert (runLength <= ToneSweep::longestRun);

    using SampleSteps::finiteOrSilence;
    using SampleSteps::readPositionFor;
    using SampleSteps::crossfade;
    using SampleSteps::interpolate;
    using SampleSteps::nextPosition;

    // k * level + (1 - k) * magnitude, with k the rise or the fall coefficient. Both candidates
    // are computed and one kept by a mask, which takes the comparison off the follower's
    // dependency chain and leaves no branch to mispredict where the input is noise.
    inline FloatLanes followEnvelope (FloatLanes level, FloatLanes magnitude, FloatLanes rise, FloatLanes fall) noexcept
    {
        const auto one = FloatLanes::all (1.0f);
        const auto rising = rise * level + (one - rise) * magnitude;
        const auto falling = fall * level + (one - fall) * magnitude;
        return FloatLanes::whereGreater (magnitude, level, rising, falling);
    }

    using SampleSteps::drySplitFor;

    using SilentStretch::advancePhase;

    // Either sign of zero is silence: read back through the interpolation, both give +0.
    inline bool isSound (float sample) noexcept
    {
        return sample != 0.0f;
    }
}

/** The follower's level and the LFO's phase as a run's reading carries them from sample to sample. */
struct PingPongEngine::Follower
{
    FloatLanes level;   // the same in every lane
    float phase, phaseIncrement;
    FloatLanes rise, fall;
};

/** Scratch for one run of samples, on the audio thread's stack. */
struct PingPongEngine::SampleRun
{
    int count = 0;
    bool readsAreContiguous = false;   // index[j] is index[0] + j and next[j] is index[j] + 1 throughout
    float envelopeLevelAfter = 0.0f, lfoPhaseAfter = 0.0f;

    void keepStateAfterReading (const Follower& follower) noexcept
    {
        envelopeLevelAfter = follower.level.lane0();
        lfoPhaseAfter = follower.phase;
    }

    alignas (32) int index[runLength];
    alignas (32) int next[runLength];
    alignas (32) float fraction[runLength];
    alignas (32) float dry[2][runLength];
    alignas (32) float wet[2][runLength];
    alignas (32) float filtered[2][runLength];
    alignas (32) float tone[2][runLength];
    alignas (32) float envelope[runLength];
    alignas (32) float lfoArgument[runLength];
    alignas (32) float centre[runLength];
    alignas (32) float b0[runLength];
    alignas (32) float a1[runLength];
    alignas (32) float a2[runLength];
};

/** The run path compiled once per instruction set (see InstructionSets.h); every stage of a run
    is inlined into each, the sample-by-sample path is shared. */
struct PingPongEngine::RunPaths
{
    template <int numChannels>
    static void process (PingPongEngine& engine, float* const* io, int numSamples, const BlockSettings& settings,
                         float delaySamples) noexcept
    {
       #if TREVASK_HAS_WIDE_VARIANTS
        switch (engine.instructionSet)
        {
            case InstructionSet::avx512:  return withAvx512<numChannels> (engine, io, numSamples, settings, delaySamples);
            case InstructionSet::avx2:    return withAvx2<numChannels> (engine, io, numSamples, settings, delaySamples);
            case InstructionSet::baseline: break;
        }
       #endif

        engine.processRuns<numChannels> (io, numSamples, settings, delaySamples);
    }

   #if TREVASK_HAS_WIDE_VARIANTS
    template <int numChannels>
    TREVASK_AVX2_VARIANT static void withAvx2 (PingPongEngine& engine, float* const* io, int numSamples,
                                               const BlockSettings& settings, float delaySamples) noexcept
    {
        engine.processRuns<numChannels> (io, numSamples, settings, delaySamples);
    }

    template <int numChannels>
    TREVASK_AVX512_VARIANT static void withAvx512 (PingPongEngine& engine, float* const* io, int numSamples,
                                                   const BlockSettings& settings, float delaySamples) noexcept
    {
        engine.processRuns<numChannels> (io, numSamples, settings, delaySamples);
    }
   #endif
};

//==============================================================================
void PingPongEngine::resetToneStage() noexcept
{
    for (auto& filter : filters)
        filter.reset();

    updateFilters();

    lfoPhase = 0.0f;
    inverseSampleRate = 1.0f / (float) preparedSampleRate;
    riseCoefficient = envelopeCoefficient (riseTimeSeconds);
    fallCoefficient = envelopeCoefficient (fallTimeSeconds);
}

float PingPongEngine::envelopeCoefficient (float timeSeconds) const noexcept
{
    return timeSeconds == 0.0f ? 0.0f : std::pow (envelopeBase, inverseSampleRate / timeSeconds);
}

void PingPongEngine::updateFilters() noexcept
{
    if (preparedSampleRate <= 0.0)
        return;

    const auto coefficients = ToneCoefficients::makeBandPassAtAngle (filterFrequency * radiansPerHertz);

    for (auto& filter : filters)
        coefficients.applyTo (filter);
}

void PingPongEngine::recoverFromOverflow() noexcept
{
    for (auto& filter : filters)
        filter.resetIfNotFinite();

    if (! std::isfinite (envelopeLevel))
        envelopeLevel = 0.0f;
}

//==============================================================================
void PingPongEngine::prepare (double sampleRate, int numLinesToUse)
{
    preparedSampleRate = sampleRate;
    radiansPerHertz = ToneCoefficients::twoPi / preparedSampleRate;   // saves a division per sample
    delayBufferLength = (int) (lineSeconds * (float) preparedSampleRate) + 1;
    numLines = std::clamp (numLinesToUse, 0, 2);

    for (size_t line = 0; line < lineStorage.size(); ++line)
    {
        lineStorage[line].assign ((int) line < numLines ? (size_t) delayBufferLength : 0, 0.0f);
        linePointers[line] = (int) line < numLines ? lineStorage[line].data() : nullptr;
    }

    delayWritePosition = 0;
    zeroWritesInARow.fill (delayBufferLength);
    silentSamplesTaken = 0;
    resetToneStage();
    hasLastSettings = false;
}

float PingPongEngine::delaySamplesFor (float delaySeconds) const noexcept
{
    // A synced delay at a slow tempo can outgrow the line; it stops one sample short of the end.
    const auto samples = (float) preparedSampleRate * delaySeconds;
    const auto longest = (float) std::max (0, delayBufferLength - 1);
    return samples >= 0.0f ? std::min (samples, longest) : 0.0f;
}

void PingPongEngine::process (float* const* channels, int numChannels, int numSamples,
                              const BlockSettings& settings, float delaySamples) noexcept
{
    const auto linesUsed = std::min (numChannels, numLines);

    if (numSamples <= 0 || delayBufferLength <= 0 || linesUsed < 1)
        return;

    noteLinesLeftOut (linesUsed);
    const auto silent = leadingSilence (channels, linesUsed, numSamples, delaySamples);

    if (silent > 0)
        passSilence (channels, linesUsed, silent, settings);

    if (silent == numSamples)
        return;

    float* const rest[2] { channels[0] + silent, linesUsed >= 2 ? channels[1] + silent : nullptr };

    if (linesUsed >= 2)
        RunPaths::process<2> (*this, rest, numSamples - silent, settings, delaySamples);
    else
        RunPaths::process<1> (*this, rest, numSamples - silent, settings, delaySamples);
}

bool PingPongEngine::holdsNoSound() const noexcept
{
    const auto filterIsQuiet = [] (const ToneFilter& f) { return f.v1 == 0.0f && f.v2 == 0.0f; };
    const auto lineIsQuiet = [this] (int zeroWrites) { return zeroWrites >= delayBufferLength; };

    return delayBufferLength > 0 && std::all_of (zeroWritesInARow.begin(), zeroWritesInARow.begin() + numLines, lineIsQuiet)
            && filterIsQuiet (filters[0]) && filterIsQuiet (filters[1]);
}

//==============================================================================
// The silent path. With nothing in the lines or the filters and nothing coming in, every output
// and every line write is zero and the filters stay at rest, whatever the coefficients; what
// still moves is the LFO's phase, the follower (falling towards zero) and the write position.
// A delay under one sample skips the samples whose read meets the write, so it keeps the full path.

int PingPongEngine::leadingSilence (float* const* channels, int numChannels, int numSamples, float delaySamples) const noexcept
{
    if (alwaysRunFullPath || ! (delaySamples >= 1.0f) || ! holdsNoSound() || ! std::isfinite (envelopeLevel))
        return 0;

    auto silent = numSamples;

    for (int channel = 0; channel < numChannels; ++channel)
        silent = SilentStretch::firstSound (channels[channel], silent);

    return silent;
}

void PingPongEngine::passSilence (float* const* channels, int numChannels, int numSamples, const BlockSettings& settings) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        std::fill_n (channels[channel], numSamples, 0.0f);

    // All but the last sample in closed form; the last as the sample-by-sample path takes it, so
    // that the centre and the coefficients are left as every sample would leave them.
    envelopeLevel = SilentStretch::levelAfter (envelopeLevel, fallCoefficient, numSamples - 1);
    lfoPhase = SilentStretch::phaseAfter (lfoPhase, inverseSampleRate * settings.frequency, numSamples - 1);
    advanceModulation (0.0f, settings.lfo, settings.frequency);

    delayWritePosition = (int) (((std::int64_t) delayWritePosition + numSamples) % delayBufferLength);

    for (int line = 0; line < numChannels; ++line)
        noteLineWrites (line, false, numSamples);

    silentSamplesTaken += numSamples;
}

void PingPongEngine::noteLineWrites (int line, bool sound, int count) noexcept
{
    auto& zeroWrites = zeroWritesInARow[(size_t) line];
    zeroWrites = sound ? 0 : (int) std::min ((std::int64_t) delayBufferLength, (std::int64_t) zeroWrites + count);
}

void PingPongEngine::noteLinesLeftOut (int linesUsed) noexcept
{
    // A line the block leaves out keeps what it held while the write position moves on: a line
    // of zeros stays one, but any other's zeros no longer reach up to the write position.
    for (auto line = (size_t) linesUsed; line < (size_t) numLines; ++line)
        if (zeroWritesInARow[line] < delayBufferLength)
            zeroWritesInARow[line] = 0;
}

void PingPongEngine::useInstructionSet (InstructionSet set) noexcept
{
    instructionSet = InstructionSets::atMost (set);
}

//==============================================================================
// The sample-by-sample path: each sample reads, sweeps the filters, filters and writes in turn.

void PingPongEngine::advanceModulation (float leftWet, float lfo, float frequency) noexcept
{
    envelopeLevel = followEnvelope (FloatLanes::all (envelopeLevel), FloatLanes::all (std::abs (leftWet)),
                                    FloatLanes::all (riseCoefficient), FloatLanes::all (fallCoefficient)).lane0();

    const auto sine = 0.5f + 0.5f * FastMath::sinOfTurn (ToneSweep::lfoTwoPi * lfoPhase);
    filterFrequency = ToneSweep::centreFrequency (sine, envelopeLevel, lfo);

    lfoPhase = advancePhase (lfoPhase, inverseSampleRate * frequency);
    updateFilters();
}

template <int numChannels>
void PingPongEngine::processSamples (float* const* buffer, int start, int count,
                                                  const BlockSettings& settings, float delaySamples) noexcept
{
    float* io[2] {};
    float* lines[2] {};

    for (int channel = 0; channel < numChannels; ++channel)
    {
        io[channel] = buffer[channel];
        lines[channel] = linePointers[(size_t) channel];
    }

    const auto drySplit = drySplitFor<numChannels> (settings.balance);
    const auto length = delayBufferLength;
    const auto lengthAsFloat = (float) length;
    auto w = delayWritePosition;

    for (int i = start; i < start + count; ++i)
    {
        const auto readPosition = readPositionFor (w, delaySamples, lengthAsFloat);
        const auto r = (int) readPosition;

        if (r != w)
        {
            const auto fraction = readPosition - (float) r;
            const auto n = nextPosition (r, length);
            float dry[2] {}, wet[2] {}, tone[2] {};

            for (int channel = 0; channel < numChannels; ++channel)
            {
                dry[channel] = finiteOrSilence (io[channel][i]) * drySplit[(size_t) channel];
                const auto delayed = interpolate (lines[channel], r, n, fraction);
                wet[channel] = crossfade (dry[channel], delayed, settings.mix);
            }

            // The follower listens to the left line (the only one in mono).
            advanceModulation (wet[0], settings.lfo, settings.frequency);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto filtered = filters[(size_t) channel].processSample (wet[channel]);
                tone[channel] = crossfade (wet[channel], filtered, toneBlend);
                io[channel][i] = tone[channel] * outputGain;
            }

            // Each line takes its own dry input and the other side's tone: the ping-pong. A mono
            // line feeds back into itself.
            for (int channel = 0; channel < numChannels; ++channel)
            {
                lines[channel][w] = finiteOrSilence (tone[numChannels - 1 - channel] * settings.feedback + dry[channel]);
                noteLineWrites (channel, isSound (lines[channel][w]), 1);
            }
        }
        else
        {
            // The slot keeps what it held, which may be sound.
            for (int channel = 0; channel < numChannels; ++channel)
                noteLineWrites (channel, true, 1);
        }

        w = nextPosition (w, length);
    }

    delayWritePosition = w;
}

//==============================================================================
// The run path: the same arithmetic in the same order for each sample, but pass by pass over a
// run of samples, so that everything except the follower, the LFO phase and the filters'
// recursions runs as vector code. The filters of one run are also interleaved with the reading
// of the next, so that the follower's chain and the filters' chains overlap. A run the fast
// passes cannot take (a read that meets the write position, a sweep outside their ranges)
// changes nothing and is handed to the sample-by-sample path.

template <int numChannels>
TREVASK_ALWAYS_INLINE void PingPongEngine::processRuns (float* const* buffer, int numSamples, const BlockSettings& settings, float delaySamples) noexcept
{
    // A run is read while the run before it is filtered, before that one writes: a delay longer
    // than two runs keeps every read clear of those writes.
    if (delaySamples < (float) (2 * runLength + 2))
    {
        processSamples<numChannels> (buffer, 0, numSamples, settings, delaySamples);
        return;
    }

    SampleRun runs[2];
    auto* current = &runs[0];
    auto* next = &runs[1];
    auto currentIsRead = false;

    for (int start = 0; start < numSamples;)
    {
        const auto count = std::min (runLength, numSamples - start);

        if (! currentIsRead)
        {
            currentIsRead = findReadPositions (*current, count, delayWritePosition, delaySamples);

            if (currentIsRead)
                readRun<numChannels> (*current, buffer, start, settings);
        }

        if (! (currentIsRead && designRun (*current, settings)))
        {
            processSamples<numChannels> (buffer, start, count, settings, delaySamples);
            currentIsRead = false;
            start += count;
            continue;
        }

        const auto nextStart = start + count;
        const auto nextWrite = (delayWritePosition + count) % delayBufferLength;
        const auto nextIsRead = nextStart < numSamples
                                  && findReadPositions (*next, std::min (runLength, numSamples - nextStart), nextWrite, delaySamples);

        if (nextIsRead)
        {
            readDry<numChannels> (*next, buffer, nextStart, settings);
            readWet<numChannels> (*next, settings);
        }

        filterRun<numChannels> (*current, nextIsRead ? next : nullptr, settings);
        writeRun<numChannels> (*current, buffer, start, settings.feedback);

        std::swap (current, next);
        currentIsRead = nextIsRead;
        start = nextStart;
    }
}

TREVASK_ALWAYS_INLINE bool PingPongEngine::findReadPositions (SampleRun& run, int count, int firstWrite, float delaySamples) const noexcept
{
    const auto length = delayBufferLength;
    const auto lengthAsFloat = (float) length;
    auto readsMeetingTheWrite = 0;
    run.count = count;

    for (int j = 0; j < count; ++j)
    {
        const auto unwrapped = firstWrite + j;   // a run is far shorter than the line: one wrap at most
        const auto w = unwrapped >= length ? unwrapped - length : unwrapped;
        const auto readPosition = readPositionFor (w, delaySamples, lengthAsFloat);
        const auto r = (int) readPosition;

        run.index[j] = r;
        run.next[j] = nextPosition (r, length);
        run.fraction[j] = readPosition - (float) r;
        readsMeetingTheWrite += r == w ? 1 : 0;
    }

    // The float read position can round one step short or long next to an integer, and the read
    // wraps once a line length, so contiguity is checked rather than assumed.
    auto breaks = 0;

    for (int j = 0; j < count; ++j)
        breaks += (run.index[j] != run.index[0] + j ? 1 : 0) + (run.next[j] != run.index[j] + 1 ? 1 : 0);

    run.readsAreContiguous = breaks == 0;
    return readsMeetingTheWrite == 0;
}

template <int numChannels>
TREVASK_ALWAYS_INLINE void PingPongEngine::readDry (SampleRun& run, const float* const* buffer, int start,
                                           const BlockSettings& settings) const noexcept
{
    const auto drySplit = drySplitFor<numChannels> (settings.balance);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = buffer[channel] + start;
        auto* dry = run.dry[channel];

        for (int j = 0; j < run.count; ++j)
            dry[j] = finiteOrSilence (in[j]) * drySplit[(size_t) channel];
    }
}

template <int numChannels>
TREVASK_ALWAYS_INLINE void PingPongEngine::readWet (SampleRun& run, const BlockSettings& settings) const noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* line = linePointers[(size_t) channel];
        const auto* dry = run.dry[channel];
        auto* wet = run.wet[channel];

        // Reads in one unbroken stretch of the line load as vectors; any other run gathers.
        if (run.readsAreContiguous)
        {
            const auto* stretch = line + run.index[0];

            for (int j = 0; j < run.count; ++j)
                wet[j] = crossfade (dry[j], interpolate (stretch, j, j + 1, run.fraction[j]), settings.mix);
        }
        else
        {
            for (int j = 0; j < run.count; ++j)
                wet[j] = crossfade (dry[j], interpolate (line, run.index[j], run.next[j], run.fraction[j]), settings.mix);
        }
    }
}

/** One sample of the follower and the LFO phase, the part of reading that waits on the sample before. */
TREVASK_ALWAYS_INLINE void PingPongEngine::followSample (SampleRun& run, Follower& follower, int j) noexcept
{
    // The follower listens to the left line.
    follower.level = followEnvelope (follower.level, FloatLanes::all (run.wet[0][j]).magnitude(), follower.rise, follower.fall);
    follower.level.storeLane0 (&run.envelope[j]);
    run.lfoArgument[j] = ToneSweep::lfoTwoPi * follower.phase;
    follower.phase = advancePhase (follower.phase, follower.phaseIncrement);
}

TREVASK_ALWAYS_INLINE PingPongEngine::Follower PingPongEngine::followerFrom (float level, float phase,
                                                                                const BlockSettings& settings) const noexcept
{
    return { FloatLanes::all (level), phase, inverseSampleRate * settings.frequency,
             FloatLanes::all (riseCoefficient), FloatLanes::all (fallCoefficient) };
}

template <int numChannels>
TREVASK_ALWAYS_INLINE void PingPongEngine::readRun (SampleRun& run, const float* const* buffer, int start, const BlockSettings& settings) const noexcept
{
    readDry<numChannels> (run, buffer, start, settings);
    readWet<numChannels> (run, settings);

    auto follower = followerFrom (envelopeLevel, lfoPhase, settings);

    for (int j = 0; j < run.count; ++j)
        followSample (run, follower, j);

    run.keepStateAfterReading (follower);
}

TREVASK_ALWAYS_INLINE bool PingPongEngine::designRun (SampleRun& run, const BlockSettings& settings) noexcept
{
    if (! ToneSweep::designRun (instructionSet, run.envelope, run.lfoArgument, run.count, settings.lfo, radiansPerHertz,
                                run.centre, run.b0, run.a1, run.a2))
        return false;

    // The filters keep the last sample's coefficients, which the run has just designed: the
    // same numbers updateFilters would give, without designing them again.
    const auto last = run.count - 1;
    const ToneCoefficients lastCoefficients { run.b0[last], 0.0f, -run.b0[last], run.a1[last], run.a2[last] };

    for (auto& filter : filters)
        lastCoefficients.applyTo (filter);

    envelopeLevel = run.envelopeLevelAfter;
    lfoPhase = run.lfoPhaseAfter;
    filterFrequency = run.centre[last];
    return true;
}

template <int numChannels>
TREVASK_ALWAYS_INLINE void PingPongEngine::filterRun (SampleRun& run, SampleRun* runToRead, const BlockSettings& settings) noexcept
{
    // Both channels' states stay in one register for the run (in mono the second lane repeats
    // the first and is dropped).
    ToneFilterPair pair (filters[0], filters[numChannels - 1]);

    const auto filterSample = [&] (int j)
    {
        // The design rounds b1 to 0 and b2 to -b0 exactly. A wet sample that overflowed leaves
        // this form and the general one both non-finite, until the block's overflow recovery.
        const auto out = pair.process (FloatLanes::pairFrom (&run.wet[0][j], &run.wet[numChannels - 1][j]),
                                       run.b0[j], run.a1[j], run.a2[j]);
        out.storeLane0 (&run.filtered[0][j]);

        if constexpr (numChannels == 2)
            out.storeLane1 (&run.filtered[1][j]);
    };

    int j = 0;

    if (runToRead != nullptr)
    {
        // The next run's follower shares this loop: its chain overlaps the filters'.
        auto follower = followerFrom (run.envelopeLevelAfter, run.lfoPhaseAfter, settings);

        for (; j < runToRead->count; ++j)
        {
            filterSample (j);
            followSample (*runToRead, follower, j);
        }

        runToRead->keepStateAfterReading (follower);
    }

    for (; j < run.count; ++j)
        filterSample (j);

    pair.storeTo (filters[0], numChannels == 2 ? &filters[1] : nullptr);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* wet = run.wet[channel];
        const auto* filtered = run.filtered[channel];
        auto* tone = run.tone[channel];

        for (int k = 0; k < run.count; ++k)
            tone[k] = crossfade (wet[k], filtered[k], toneBlend);
    }
}

template <int numChannels>
TREVASK_ALWAYS_INLINE void PingPongEngine::writeRun (const SampleRun& run, float* const* buffer, int start,
                                            float feedback) noexcept
{
    const auto length = delayBufferLength;
    const auto firstWrite = delayWritePosition;
    const auto beforeWrap = std::min (run.count, length - firstWrite);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = buffer[channel] + start;

        for (int j = 0; j < run.count; ++j)
            out[j] = run.tone[channel][j] * outputGain;

        // Each line takes its own dry input and the other side's tone: the ping-pong. A mono
        // line feeds back into itself. Written in the two stretches either side of the wrap.
        auto* line = linePointers[(size_t) channel];
        const auto* crossedTone = run.tone[numChannels - 1 - channel];
        const auto* dry = run.dry[channel];

        for (int j = 0; j < beforeWrap; ++j)
            line[firstWrite + j] = finiteOrSilence (crossedTone[j] * feedback + dry[j]);

        for (int j = beforeWrap; j < run.count; ++j)
            line[j - beforeWrap] = finiteOrSilence (crossedTone[j] * feedback + dry[j]);

        // Read back from the first-level cache, and only until the first sound, which while
        // anything plays is the first sample.
        const auto soundWritten = SilentStretch::firstSound (line + firstWrite, beforeWrap) < beforeWrap
                                   || SilentStretch::firstSound (line, run.count - beforeWrap) < run.count - beforeWrap;
        noteLineWrites (channel, soundWritten, run.count);
    }

    const auto w = firstWrite + run.count;
    delayWritePosition = w >= length ? w - length : w;
}
