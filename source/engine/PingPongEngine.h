#pragma once

#include "ChangeMode.h"
#include "DelayGlide.h"
#include "InstructionSets.h"
#include "ToneFilter.h"

#include <array>
#include <cstdint>
#include <vector>

/** The values one block runs with, read once from the host's parameters. */
struct BlockSettings
{
    float balance, delay, feedback, mix, lfo, frequency;

    bool operator== (const BlockSettings& other) const noexcept
    {
        return balance == other.balance && delay == other.delay && feedback == other.feedback
            && mix == other.mix && lfo == other.lfo && frequency == other.frequency;
    }
};

/** The audio path: two delay lines fed crosswise, a follower and an LFO sweeping a band-pass tone
    stage, and the output gain. Plain C++ with no framework: it knows sample rates, channel
    pointers and block settings, nothing of hosts or parameters. Not thread-safe: one audio
    thread processes, and prepare runs while it does not. */
class PingPongEngine
{
public:
    static constexpr float outputGain = 6.0f;
    static constexpr float lineSeconds = 5.0f;

    /** Sizes and clears the lines for the rate (already checked by the caller) and one or two
        lines, and resets the tone stage. Allocates. */
    void prepare (double sampleRate, int numLines);

    /** The delay in samples for a time in seconds, kept inside the line. */
    float delaySamplesFor (float delaySeconds) const noexcept;

    /** Processes numSamples in place on the first min (numChannels, lines) channels. Once the
        lines and the filters hold nothing, silent input takes a path that only moves the LFO,
        the follower and the write position on, to exactly where every sample would have taken
        them, and writes silence; the first sound takes the full path again at its own sample. */
    void process (float* const* channels, int numChannels, int numSamples, const BlockSettings& settings,
                  float delaySamples) noexcept;

    /** One block as the mode carries changes. Step is process() itself. Smooth and Tape are
        process() too while the settings and the delay equal the last block's and no fade or slew is
        under way, so they give the same samples as Step when nothing moves; otherwise every
        setting glides from the last block's value to this block's across the block, sample by
        sample, and the delay fades in (Smooth) or slews (Tape) as DelayGlide describes. */
    void processChanging (float* const* channels, int numChannels, int numSamples, const BlockSettings& settings,
                          float delaySamples, ChangeMode mode) noexcept;

    /** Recomputes the filters' coefficients from filterFrequency and the prepared rate. */
    void updateFilters() noexcept;

    /** A filter or a follower whose state overflowed starts again from silence. */
    void recoverFromOverflow() noexcept;

    /** Runs the code built for set, or for the widest set this processor runs if set is wider;
        every set gives the same output bit for bit. The widest is the default. */
    void useInstructionSet (InstructionSet set) noexcept;

    /** True when the lines and the filters hold nothing, so that silent input gives silent output. */
    bool holdsNoSound() const noexcept;

    bool isPrepared() const noexcept   { return delayBufferLength > 0; }
    int getNumLines() const noexcept   { return numLines; }
    float* const* getLines() noexcept  { return linePointers.data(); }
    const float* const* getLines() const noexcept  { return linePointers.data(); }

    // The state, named as the processor shows it to its tests and tools.
    int delayBufferLength = 0;
    int delayWritePosition = 0;
    std::array<ToneFilter, 2> filters;
    float filterFrequency = 0.0f;
    float lfoPhase = 0.0f;
    float inverseSampleRate = 0.0f;
    float envelopeLevel = 0.0f;

    // For the tests and benchmarks that hold the silent path against the full one: the full path
    // for every block, and how many samples the silent path has taken since prepare.
    bool alwaysRunFullPath = false;
    std::int64_t silentSamplesTaken = 0;

private:
    struct SampleRun;
    struct Follower;
    struct RunPaths;

    void resetToneStage() noexcept;
    float envelopeCoefficient (float timeSeconds) const noexcept;
    void advanceModulation (float leftWet, float lfo, float frequency) noexcept;
    int leadingSilence (float* const* channels, int numChannels, int numSamples, float delaySamples) const noexcept;
    void passSilence (float* const* channels, int numChannels, int numSamples, const BlockSettings& settings) noexcept;
    void noteLineWrites (int line, bool sound, int count) noexcept;
    void noteLinesLeftOut (int linesUsed) noexcept;

    template <int numChannels>
    void processGliding (float* const* io, int numSamples, const BlockSettings& settings, float delaySamples,
                         ChangeMode mode) noexcept;

    template <int numChannels>
    void processSamples (float* const* io, int start, int count, const BlockSettings& settings, float delaySamples) noexcept;
    template <int numChannels>
    void processRuns (float* const* io, int numSamples, const BlockSettings& settings, float delaySamples) noexcept;
    bool findReadPositions (SampleRun& run, int count, int firstWrite, float delaySamples) const noexcept;
    template <int numChannels>
    void readDry (SampleRun& run, const float* const* io, int start, const BlockSettings& settings) const noexcept;
    template <int numChannels>
    void readWet (SampleRun& run, const BlockSettings& settings) const noexcept;
    Follower followerFrom (float level, float phase, const BlockSettings& settings) const noexcept;
    static void followSample (SampleRun& run, Follower& follower, int j) noexcept;
    template <int numChannels>
    void readRun (SampleRun& run, const float* const* io, int start, const BlockSettings& settings) const noexcept;
    bool designRun (SampleRun& run, const BlockSettings& settings) noexcept;
    template <int numChannels>
    void filterRun (SampleRun& run, SampleRun* runToRead, const BlockSettings& settings) noexcept;
    template <int numChannels>
    void writeRun (const SampleRun& run, float* const* io, int start, float feedback) noexcept;

    int numLines = 0;
    InstructionSet instructionSet = InstructionSets::widest();
    std::array<std::vector<float>, 2> lineStorage;
    std::array<float*, 2> linePointers {};

    // Where the last block left the settings and the delay, for the next to glide from.
    BlockSettings lastSettings {};
    bool hasLastSettings = false;
    DelayGlide delayGlide;

    double preparedSampleRate = 0.0, radiansPerHertz = 0.0;
    float riseCoefficient = 0.0f, fallCoefficient = 0.0f;

    // For each line, how many of the latest writes, at consecutive positions up to the write
    // position, put zero into it, up to the line's length: at the length, its every slot holds zero.
    std::array<int, 2> zeroWritesInARow {};
};
