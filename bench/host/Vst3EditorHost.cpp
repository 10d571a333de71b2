// TrevaskVst3EditorHost: loads the built VST3 through the framework's hosting classes, as a DAW built
// on JUCE does, keeps it processing quiet audio on a thread of its own at the pace of a real-time
// audio callback, opens its editor in a window for a while, and prints the share of a core the
// whole process took once settled (bench/host/EditorWindow.h).
//
//   TrevaskVst3EditorHost VST3_PATH SECONDS [HOST_SCALE]
//
// HOST_SCALE is what the host passes for its display: through the hosted editor's setScaleFactor,
// which the framework hands to the plug-in as IPlugViewContentScaleSupport::setContentScaleFactor
// (default 1).

#include "EditorWindow.h"

#include <cmath>
#include <iostream>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::String& path)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, path);

        if (descriptions.isEmpty())
        {
            std::cerr << "no VST3 plug-in found at " << path << std::endl;
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

        if (instance == nullptr)
            std::cerr << "cannot load " << path << ": " << error << std::endl;

        return instance;
    }

    /** A host's audio callback: one block of quiet noise every block's worth of time, so the plug-in
        and its window see the processing a playing track gives them. */
    class AudioCallbackThread  : public juce::Thread
    {
    public:
        explicit AudioCallbackThread (juce::AudioProcessor& processorToRun)
            : juce::Thread ("audio callback"), processor (processorToRun)
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            startThread (juce::Thread::Priority::highest);
        }

        ~AudioCallbackThread() override
        {
            stopThread (1000);
            processor.releaseResources();
        }

    private:
        void run() override
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);
            const auto blockMs = 1000.0 * blockSize / sampleRate;
            auto due = juce::Time::getMillisecondCounterHiRes();

            while (! threadShouldExit())
            {
                fillWithQuietNoise (block, random);
                processor.processBlock (block, midi);
                midi.clear();

                due += blockMs;
                const auto wait = due - juce::Time::getMillisecondCounterHiRes();

                if (wait > 0.0)
                    juce::Thread::wait ((int) std::ceil (wait));
            }
        }

        static void fillWithQuietNoise (juce::AudioBuffer<float>& block, juce::Random& random)
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, (random.nextFloat() - 0.5f) * 0.02f);   // about -40 dBFS
        }

        juce::AudioProcessor& processor;
    };
}

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: TrevaskVst3EditorHost VST3_PATH SECONDS [HOST_SCALE]" << std::endl;
        return 2;
    }

    const auto path = juce::String (argv[1]);
    const auto seconds = juce::String (argv[2]).getDoubleValue();
    const auto hostScale = argc > 3 ? juce::String (argv[3]).getFloatValue() : 1.0f;

    EditorWindow::actAsAnApplication();
    const juce::ScopedJuceInitialiser_GUI juceLifetime;

    auto instance = loadVst3 (path);

    if (instance == nullptr)
        return 1;

    {
        const AudioCallbackThread audio (*instance);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

        if (editor == nullptr)
        {
            std::cerr << "the plug-in opened no editor" << std::endl;
            return 1;
        }

        editor->setScaleFactor (hostScale);
        EditorWindow (*editor, "Trevask VST3 editor host").showFor (seconds);
    }

    instance.reset();
    return 0;
}
