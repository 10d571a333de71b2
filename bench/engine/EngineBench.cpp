// The engine alone, fed the way a host feeds it: consecutive 256-sample blocks of a long
// continuous signal, so the echoes build up and the follower sees what music gives it. Quiet
// noise (-20 dBFS), full-scale noise, one quiet block repeated and silence once the echoes of
// noise have died away, each next to a bare stereo delay line, whose cost every figure is also
// given as a multiple of.
//
// TREVASK_BENCH_INSTRUCTION_SET=baseline|avx2|avx512 runs the engine's build for that set (or
// the widest this processor has, if narrower) instead of the one it picks.

#include "../BareDelayLine.h"
#include "../../tests/support/DenormalMode.h"
#include "PingPongEngine.h"

#include "../RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int signalSeconds = 10;
    const BlockSettings defaults { 1.0f, 0.4f, 0.7f, 0.5f, 0.8f, 2.0f };

    enum class Input { quietNoise, fullScaleNoise, repeatedBlock, silenceAfterTheTail };

    struct Signal
    {
        std::vector<float> left, right;
    };

    /** White noise, uniform in [-level, level]; one block long when repeated, ten seconds otherwise. */
    Signal makeSignal (Input input)
    {
        const auto level = input == Input::fullScaleNoise ? 1.0f : 0.1f;
        const auto length = input == Input::repeatedBlock ? blockSize : (int) sampleRate * signalSeconds;
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> noise (-level, level);
        Signal s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };

        if (input == Input::silenceAfterTheTail)
            return s;

        for (int i = 0; i < length; ++i)
        {
            s.left[(size_t) i] = noise (generator);
            s.right[(size_t) i] = noise (generator);
        }

        return s;
    }

    /** Hands out consecutive blocks of the signal, wrapping at its end. */
    struct BlockFeed
    {
        explicit BlockFeed (Input input) : signal (makeSignal (input)), left ((size_t) blockSize), right ((size_t) blockSize) {}

        float* const* next()
        {
            std::copy_n (signal.left.begin() + position, blockSize, left.begin());
            std::copy_n (signal.right.begin() + position, blockSize, right.begin());
            position = (position + blockSize) % (int) signal.left.size();
            return channels;
        }

        Signal signal;
        std::vector<float> left, right;
        float* channels[2] { left.data(), right.data() };
        int position = 0;
    };

    InstructionSet instructionSetAsked()
    {
        const auto* asked = std::getenv ("TREVASK_BENCH_INSTRUCTION_SET");

        if (asked == nullptr)
            return InstructionSets::widest();

        return std::strcmp (asked, "avx512") == 0 ? InstructionSet::avx512
             : std::strcmp (asked, "avx2") == 0   ? InstructionSet::avx2
                                                  : InstructionSet::baseline;
    }

    void engineBenchmark (benchmark::State& state, Input input)
    {
        PingPongEngine engine;
        engine.prepare (sampleRate, 2);
        engine.useInstructionSet (instructionSetAsked());
        BlockFeed feed (input);
        const auto delaySamples = engine.delaySamplesFor (defaults.delay);

        // Two seconds first, so the lines are full and the echoes have built up before timing.
        BlockFeed warmUp (input == Input::silenceAfterTheTail ? Input::fullScaleNoise : input);

        for (int i = 0; i < (int) sampleRate * 2 / blockSize; ++i)
            engine.process (warmUp.next(), 2, blockSize, defaults, delaySamples);

        // Silence is timed only once the echoes have died away (with flushing to zero, as the
        // audio thread runs, they end; the figure is what silence costs from then on).
        if (input == Input::silenceAfterTheTail)
        {
            const DenormalMode flushToZero (true);

            for (int i = 0; i < (int) sampleRate * 600 / blockSize && ! engine.holdsNoSound(); ++i)
            {
                engine.process (feed.next(), 2, blockSize, defaults, delaySamples);
                engine.recoverFromOverflow();
            }

            if (! engine.holdsNoSound())
                state.SkipWithError ("the echoes did not die away");
        }

        for (auto _ : state)
        {
            auto* const* block = feed.next();
            engine.process (block, 2, blockSize, defaults, delaySamples);
            engine.recoverFromOverflow();
            benchmark::DoNotOptimize (block[0][0]);
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    /** The engine through processChanging on quiet noise, each mode with its settings still, or
        with the delay swept between 0.2 s and 0.6 s and back, a step every block, as automation moves it. */
    void changeBenchmark (benchmark::State& state, ChangeMode mode, bool delayMoves)
    {
        PingPongEngine engine;
        engine.prepare (sampleRate, 2);
        engine.useInstructionSet (instructionSetAsked());
        BlockFeed feed (Input::quietNoise);
        auto settings = defaults;
        const auto stepSeconds = 0.2f * (float) blockSize / (float) sampleRate;   // 0.2 s of delay per second
        auto direction = 1.0f;

        for (int i = 0; i < (int) sampleRate * 2 / blockSize; ++i)
            engine.processChanging (feed.next(), 2, blockSize, settings, engine.delaySamplesFor (settings.delay), mode);

        for (auto _ : state)
        {
            if (delayMoves)
            {
                if (settings.delay + direction * stepSeconds > 0.6f || settings.delay + direction * stepSeconds < 0.2f)
                    direction = -direction;

                settings.delay += direction * stepSeconds;
            }

            auto* const* block = feed.next();
            engine.processChanging (block, 2, blockSize, settings, engine.delaySamplesFor (settings.delay), mode);
            engine.recoverFromOverflow();
            benchmark::DoNotOptimize (block[0][0]);
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    void bareLineBenchmark (benchmark::State& state, Input input)
    {
        BareDelayLine line;
        line.prepare (sampleRate);
        BlockFeed feed (input);

        for (auto _ : state)
        {
            auto* const* block = feed.next();
            line.process (block[0], block[1], blockSize, (float) (0.4 * sampleRate), 0.7f);
            benchmark::DoNotOptimize (block[0][0]);
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    /** After the usual report: ns per stereo frame and the ratio to the bare line on the same input. */
    class RatioReporter  : public benchmark::ConsoleReporter
    {
    public:
        RatioReporter() : ConsoleReporter (OO_Tabular) {}

        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
                if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : ! hasAggregates)
                    nsPerFrame[run.run_name.function_name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit)
                                                              * 1.0e9 / blockSize;
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            std::printf ("\n| Engine, 48 kHz, 256-sample blocks | ns per frame | × bare line |\n|---|---:|---:|\n");

            for (const auto& [name, ns] : nsPerFrame)
            {
                if (name.rfind ("Engine/", 0) != 0)
                    continue;

                const auto bare = nsPerFrame.find ("Bare/" + name.substr (name.find ('/') + 1));
                std::printf ("| %s | %.2f | %.1f |\n", name.c_str(), ns, bare != nsPerFrame.end() ? ns / bare->second : 0.0);
            }
        }

        bool hasAggregates = false;

    private:
        std::map<std::string, double> nsPerFrame;
    };
}

int main (int argc, char** argv)
{
    const std::pair<const char*, Input> inputs[] { { "QuietNoise", Input::quietNoise },
                                                   { "FullScaleNoise", Input::fullScaleNoise },
                                                   { "RepeatedQuietBlock", Input::repeatedBlock },
                                                   { "SilenceAfterTheTail", Input::silenceAfterTheTail } };

    for (const auto& [name, input] : inputs)
    {
        benchmark::RegisterBenchmark ((std::string ("Engine/") + name).c_str(), engineBenchmark, input);
        benchmark::RegisterBenchmark ((std::string ("Bare/") + name).c_str(), bareLineBenchmark, input);
    }

    const std::pair<const char*, ChangeMode> modes[] { { "Step", ChangeMode::step }, { "Smooth", ChangeMode::smooth },
                                                       { "Tape", ChangeMode::tape } };

    for (const auto& [name, mode] : modes)
    {
        benchmark::RegisterBenchmark ((std::string ("Changes/") + name + "/Still").c_str(), changeBenchmark, mode, false);
        benchmark::RegisterBenchmark ((std::string ("Changes/") + name + "/DelayMoving").c_str(), changeBenchmark, mode, true);
    }

    RatioReporter reporter;
    return runBenchmarks (argc, argv, reporter);
}
