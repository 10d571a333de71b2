// Our built VST3 and another stereo delay's LV2, loaded through the framework's hosting classes
// as a DAW loads them, fed the same continuous full-scale white noise at 48 kHz in 256-sample
// blocks, with the process CPU time each spends per stereo frame. The two take turns within one
// run, round after round, so a machine that is busier at one moment charges both alike; each
// round's ratio, the median of those and the ratio of the medians are printed, next to a bare
// stereo delay line, our plug-in bypassed and our plug-in on silence once its echoes have died
// away, each measured the same way.
//
//     TrevaskHostComparison <our .vst3 bundle> <the other's LV2 URI> [rounds]

#include "../BareDelayLine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int signalSeconds = 10;
    constexpr int warmUpSeconds = 2;   // the lines fill and the echoes build up before timing

    // Silence is timed after this long without input: far longer than any factory preset's echoes
    // take to die away with denormals flushed to zero, as a host's audio thread runs.
    constexpr int echoesDieAwaySeconds = 240;

    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    /** Ten seconds of uniform white noise at full scale on both channels, always the same. */
    juce::AudioBuffer<float> makeNoise()
    {
        const auto length = (int) sampleRate * signalSeconds;
        juce::AudioBuffer<float> noise (2, length);
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

        for (int i = 0; i < length; ++i)
            for (int channel = 0; channel < 2; ++channel)
                noise.setSample (channel, i, uniform (generator));

        return noise;
    }

    /** Something that processes a stereo block in place. */
    using BlockProcessor = std::function<void (juce::AudioBuffer<float>&)>;

    /** Feeds consecutive blocks of the noise, wrapping at its end, and returns the CPU time per frame. */
    class Feed
    {
    public:
        explicit Feed (const juce::AudioBuffer<float>& noiseToUse) : noise (noiseToUse), block (2, blockSize) {}

        void run (const BlockProcessor& process, int seconds)
        {
            for (int i = 0; i < seconds * (int) sampleRate / blockSize; ++i)
                process (nextBlock());
        }

        double nanosecondsPerFrame (const BlockProcessor& process)
        {
            const auto numBlocks = signalSeconds * (int) sampleRate / blockSize;
            const auto start = threadSeconds();

            for (int i = 0; i < numBlocks; ++i)
                process (nextBlock());

            return (threadSeconds() - start) * 1.0e9 / ((double) numBlocks * blockSize);
        }

    private:
        juce::AudioBuffer<float>& nextBlock()
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, noise, channel, position, blockSize);

            position = (position + blockSize) % noise.getNumSamples();
            return block;
        }

        const juce::AudioBuffer<float>& noise;
        juce::AudioBuffer<float> block;
        int position = 0;
    };

    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, fileOrIdentifier);

        if (descriptions.isEmpty())
        {
            std::fprintf (stderr, "%s finds nothing at %s\n", format.getName().toRawUTF8(), fileOrIdentifier.toRawUTF8());
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot load %s: %s\n", fileOrIdentifier.toRawUTF8(), error.toRawUTF8());
            return {};
        }

        const auto stereo = juce::AudioChannelSet::stereo();
        instance->enableAllBuses();

        if (! instance->setChannelLayoutOfBus (true, 0, stereo) || ! instance->setChannelLayoutOfBus (false, 0, stereo))
            std::fprintf (stderr, "%s did not take a stereo layout\n", instance->getName().toRawUTF8());

        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    /** Lists a plug-in's parameters with their values as the host shows them. */
    void describe (juce::AudioPluginInstance& instance)
    {
        std::printf ("%s (%s):", instance.getName().toRawUTF8(), instance.getPluginDescription().pluginFormatName.toRawUTF8());

        // The framework's VST3 host adds a parameter per MIDI controller and channel; they say nothing here.
        for (auto* parameter : instance.getParameters())
            if (! parameter->getName (40).startsWith ("MIDI CC"))
                std::printf (" %s=%s;", parameter->getName (40).toRawUTF8(), parameter->getCurrentValueAsText().toRawUTF8());

        std::printf ("\n");
    }

    /** A ping-pong delay that offers other modes is put into its ping-pong mode. */
    void choosePingPongMode (juce::AudioPluginInstance& instance)
    {
        for (auto* parameter : instance.getParameters())
        {
            if (! parameter->getName (40).containsIgnoreCase ("mode"))
                continue;

            const auto steps = juce::jmax (2, parameter->getNumSteps());

            for (int step = 0; step < steps; ++step)
            {
                const auto normalised = (float) step / (float) (steps - 1);

                if (parameter->getText (normalised, 40).containsIgnoreCase ("ping"))
                {
                    parameter->setValueNotifyingHost (normalised);
                    return;
                }
            }
        }
    }

    /** Switches a plug-in's own bypass parameter on, so what remains is the format's wrapper and the hosting. */
    bool bypass (juce::AudioPluginInstance& instance)
    {
        for (auto* parameter : instance.getParameters())
        {
            if (parameter->getName (40) == "Bypass")
            {
                parameter->setValueNotifyingHost (1.0f);
                return true;
            }
        }

        return false;
    }

    BlockProcessor processorFor (juce::AudioPluginInstance& instance)
    {
        return [&instance, midi = juce::MidiBuffer()] (juce::AudioBuffer<float>& block) mutable
        {
            midi.clear();
            instance.processBlock (block, midi);
        };
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    juce::String loadAverage()
    {
        // The first three fields: the averages over 1, 5 and 15 minutes.
        auto fields = juce::StringArray::fromTokens (juce::File ("/proc/loadavg").loadFileAsString(), true);
        fields.removeRange (3, fields.size());
        return fields.isEmpty() ? juce::String ("unknown") : fields.joinIntoString (" ");
    }

    int compare (const juce::String& ourBundle, const juce::String& otherUri, int rounds)
    {
        juce::VST3PluginFormat vst3;
        juce::LV2PluginFormat lv2;
        auto ours = load (vst3, ourBundle);
        auto oursBypassed = load (vst3, ourBundle);
        auto oursOnSilence = load (vst3, ourBundle);
        auto other = load (lv2, otherUri);

        if (ours == nullptr || oursBypassed == nullptr || oursOnSilence == nullptr || other == nullptr || ! bypass (*oursBypassed))
            return 1;

        choosePingPongMode (*other);
        describe (*ours);
        describe (*other);

        BareDelayLine bare;
        bare.prepare (sampleRate);
        const BlockProcessor bareLine = [&bare] (juce::AudioBuffer<float>& block)
        {
            bare.process (block.getWritePointer (0), block.getWritePointer (1), blockSize, (float) (0.4 * sampleRate), 0.7f);
        };

        const auto noise = makeNoise();
        juce::AudioBuffer<float> silence (2, noise.getNumSamples());
        silence.clear();
        Feed oursFeed (noise), otherFeed (noise), bareFeed (noise), bypassedFeed (noise), silenceFeed (silence);
        const auto processOurs = processorFor (*ours);
        const auto processOther = processorFor (*other);
        const auto processBypassed = processorFor (*oursBypassed);
        const auto processOursOnSilence = processorFor (*oursOnSilence);

        oursFeed.run (processOurs, warmUpSeconds);
        otherFeed.run (processOther, warmUpSeconds);
        bareFeed.run (bareLine, warmUpSeconds);
        bypassedFeed.run (processBypassed, warmUpSeconds);
        Feed (noise).run (processOursOnSilence, warmUpSeconds);
        silenceFeed.run (processOursOnSilence, echoesDieAwaySeconds);

        std::vector<double> oursTimes, otherTimes, bareTimes, bypassedTimes, silenceTimes, roundRatios;
        std::printf ("\nround  ours  %s  ratio  bare line  ours bypassed  ours on silence after the tail   (ns per stereo frame)\n",
                     other->getName().toRawUTF8());

        for (int round = 0; round < rounds; ++round)
        {
            // Alternate who goes first, so neither always follows the other's cache footprint.
            if (round % 2 == 0)
            {
                oursTimes.push_back (oursFeed.nanosecondsPerFrame (processOurs));
                otherTimes.push_back (otherFeed.nanosecondsPerFrame (processOther));
            }
            else
            {
                otherTimes.push_back (otherFeed.nanosecondsPerFrame (processOther));
                oursTimes.push_back (oursFeed.nanosecondsPerFrame (processOurs));
            }

            bareTimes.push_back (bareFeed.nanosecondsPerFrame (bareLine));
            bypassedTimes.push_back (bypassedFeed.nanosecondsPerFrame (processBypassed));
            silenceTimes.push_back (silenceFeed.nanosecondsPerFrame (processOursOnSilence));
            roundRatios.push_back (oursTimes.back() / otherTimes.back());
            std::printf ("%5d  %.2f  %.2f  %.3f  %.2f  %.2f  %.2f\n", round + 1, oursTimes.back(), otherTimes.back(), roundRatios.back(),
                         bareTimes.back(), bypassedTimes.back(), silenceTimes.back());
        }

        const auto oursMedian = median (oursTimes), otherMedian = median (otherTimes);
        std::printf ("\nours (VST3): %.2f ns per stereo frame, median of %d rounds of %d s\n", oursMedian, rounds, signalSeconds);
        std::printf ("%s (LV2): %.2f ns per stereo frame\n", other->getName().toRawUTF8(), otherMedian);
        std::printf ("bare stereo line: %.2f ns per stereo frame\n", median (bareTimes));
        std::printf ("ours bypassed (the VST3 wrapper and the hosting alone): %.2f ns per stereo frame\n", median (bypassedTimes));
        std::printf ("ours on silence after the tail: %.2f ns per stereo frame\n", median (silenceTimes));
        std::printf ("ratio ours / %s: %.3f (of the medians), %.3f (median of the rounds' ratios)\n", other->getName().toRawUTF8(),
                     oursMedian / otherMedian, median (roundRatios));
        std::printf ("load average at the end: %s\n", loadAverage().toRawUTF8());

        ours->releaseResources();
        oursBypassed->releaseResources();
        oursOnSilence->releaseResources();
        other->releaseResources();
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <our .vst3 bundle> <the other's LV2 URI> [rounds]\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return compare (argv[1], argv[2], argc > 3 ? juce::jmax (1, std::atoi (argv[3])) : 5);
}
