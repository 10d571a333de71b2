#include "BareDelayLine.h"
#include "ProcessorHarness.h"
#include "ReferencePingPong.h"

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <map>

namespace
{
    constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
    constexpr int blockSizes[] = { 32, 256, 1024 };

    enum class Mode { defaults, sync, bypass, mono, automatedDelay };

    const char* nameOf (Mode mode)
    {
        switch (mode)
        {
            case Mode::defaults:       return "Default";
            case Mode::sync:           return "Sync";
            case Mode::bypass:         return "Bypass";
            case Mode::mono:           return "Mono";
            case Mode::automatedDelay: return "AutomatedDelay";
        }

        return "";
    }

    // Music-like input: quiet noise, so the follower and the filters see real signal.
    void fillWithNoise (juce::AudioBuffer<float>& buffer)
    {
        juce::Random random (1);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, (random.nextFloat() - 0.5f) * 0.2f);
    }

    void processorBenchmark (benchmark::State& state, Mode mode, double sampleRate, int blockSize)
    {
        const auto numChannels = mode == Mode::mono ? 1 : 2;
        PreparedProcessor p (sampleRate, numChannels, blockSize);
        p.set ("sync", mode == Mode::sync ? 1.0f : 0.0f);
        p.set ("bypass", mode == Mode::bypass ? 1.0f : 0.0f);

        juce::AudioBuffer<float> source (numChannels, blockSize), block (numChannels, blockSize);
        fillWithNoise (source);
        juce::MidiBuffer midi;
        auto* delay = p.processor.treeState.getParameter ("delay");
        int iteration = 0;

        // Every iteration starts from a fresh copy of the input (a small memcpy, timed alike for the
        // bare line), so the echoes stay at a musical level instead of building up.
        for (auto _ : state)
        {
            block.makeCopyOf (source, true);

            if (mode == Mode::automatedDelay)
                delay->setValueNotifyingHost ((float) (++iteration % 100) / 100.0f);

            p.processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    // The straightforward per-sample recipe that the engine is checked against, with the default
    // settings: the full path as it was before it was made fast.
    void recipeBenchmark (benchmark::State& state, double sampleRate, int blockSize)
    {
        ReferencePingPong recipe;
        recipe.prepare (sampleRate, 2);
        const ReferencePingPong::Settings defaults;
        juce::AudioBuffer<float> source (2, blockSize), block (2, blockSize);
        fillWithNoise (source);

        for (auto _ : state)
        {
            block.makeCopyOf (source, true);
            recipe.process (block, defaults);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    void bareLineBenchmark (benchmark::State& state, double sampleRate, int blockSize)
    {
        BareDelayLine line;
        line.prepare (sampleRate);
        juce::AudioBuffer<float> source (2, blockSize), block (2, blockSize);
        fillWithNoise (source);

        for (auto _ : state)
        {
            block.makeCopyOf (source, true);
            line.process (block.getWritePointer (0), block.getWritePointer (1), blockSize, (float) (0.4 * sampleRate), 0.7f);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    // What a block costs besides its samples (the tempo from the play head, the switches, the
    // parameters' values): a block of no samples runs all of it and no audio.
    void perBlockBenchmark (benchmark::State& state)
    {
        PreparedProcessor p (48000.0, 2, 256);
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            p.processor.processBlock (empty, midi);
            benchmark::ClobberMemory();
        }
    }

    std::string caseName (const char* what, double sampleRate, int blockSize)
    {
        return std::string (what) + "/" + std::to_string ((int) sampleRate) + "/" + std::to_string (blockSize);
    }

    /** Prints, after the usual report, CPU ns per frame and the ratio to the bare line of the same
        rate and block size: ratios within one run hold on a noisy machine, absolute times do not. */
    class RatioReporter  : public benchmark::ConsoleReporter
    {
    public:
        RatioReporter() : ConsoleReporter (OO_Tabular) {}   // plain text: the figures go into a file

        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
                if (isPerFrameCase (run.run_name.function_name)
                    && (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : ! hasAggregates))
                    nsPerFrame[run.run_name.function_name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit)
                                                              * 1.0e9 / framesPerIteration (run.run_name.function_name);
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();
            std::printf ("\n| Case | ns per frame | × bare line |\n|---|---:|---:|\n");

            for (const auto& [name, ns] : nsPerFrame)
            {
                const auto bare = nsPerFrame.find ("Bare" + name.substr (name.find ('/')));
                std::printf ("| %s | %.2f | %.1f |\n", name.c_str(), ns, bare != nsPerFrame.end() ? ns / bare->second : 0.0);
            }
        }

        bool hasAggregates = false;

    private:
        // "Mode/rate/block"; other benchmarks in the binary (the editor's tick) are not per frame.
        static bool isPerFrameCase (const std::string& name)
        {
            return std::count (name.begin(), name.end(), '/') == 2;
        }

        static double framesPerIteration (const std::string& name)
        {
            return std::stod (name.substr (name.rfind ('/') + 1));
        }

        std::map<std::string, double> nsPerFrame;
    };
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    for (const auto rate : sampleRates)
    {
        for (const auto size : blockSizes)
        {
            benchmark::RegisterBenchmark (caseName ("Bare", rate, size).c_str(), bareLineBenchmark, rate, size);
            benchmark::RegisterBenchmark (caseName ("Recipe", rate, size).c_str(), recipeBenchmark, rate, size);

            for (const auto mode : { Mode::defaults, Mode::sync, Mode::bypass, Mode::mono, Mode::automatedDelay })
                benchmark::RegisterBenchmark (caseName (nameOf (mode), rate, size).c_str(), processorBenchmark, mode, rate, size);
        }
    }

    benchmark::RegisterBenchmark ("PerBlockWork", perBlockBenchmark);

    RatioReporter reporter;
    return runBenchmarks (argc, argv, reporter);
}
