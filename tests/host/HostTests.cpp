#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "TempoPlayHead.h"
#include "WavFiles.h"

namespace
{
    // Hosts see the parameters by name; VST3 turns the string IDs into numbers.
    const juce::StringArray parameterNames { "Balance", "Delay", "Feedback", "Lfo", "Frequency", "Mix", "Sync", "Bypass", "Presets" };

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                          double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, fileOrIdentifier);

        if (descriptions.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    float normalisedValue (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        const auto* parameter = findParameter (plugin, name);
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    void setNormalised (juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
    {
        auto* parameter = findParameter (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalised);
    }

    juce::AudioBuffer<float> makeTestSignal (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::Random random (5);

        for (int i = 0; i < numSamples; ++i)
            if (i % 4000 < 300)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

        return buffer;
    }

    void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
            plugin.processBlock (block, midi);
        }
    }

    /** The same signal through the processor driven directly, by the project's own renderer. */
    juce::AudioBuffer<float> renderDirectly (const juce::AudioBuffer<float>& input, const juce::StringArray& settings, int blockSize)
    {
        const juce::TemporaryFile in (".wav"), out (".wav");
        EXPECT_TRUE (writeFloatWav (in.getFile(), input, 48000.0));

        juce::StringArray command { TREVASK_RENDER_TOOL, in.getFile().getFullPathName(), out.getFile().getFullPathName(),
                                    "--block", juce::String (blockSize), "--tail", "0" };

        for (const auto& setting : settings)
            command.addArray ({ "--set", setting });

        juce::ChildProcess renderer;
        EXPECT_TRUE (renderer.start (command));
        const auto output = renderer.readAllProcessOutput();
        // The exit code reads 0 while the process still runs: wait for it first.
        EXPECT_TRUE (renderer.waitForProcessToFinish (60000));
        EXPECT_EQ (renderer.getExitCode(), 0u) << output;
        return readWav (out.getFile());
    }

    void expectIdentity (juce::AudioPluginInstance& plugin)
    {
        const auto description = plugin.getPluginDescription();
        EXPECT_EQ (description.name, "Trevask Ping Pong");
        EXPECT_EQ (description.manufacturerName, "Nolvane");
        EXPECT_FALSE (description.isInstrument);
        EXPECT_EQ (plugin.getMainBusNumInputChannels(), 2);
        EXPECT_EQ (plugin.getMainBusNumOutputChannels(), 2);

        for (const auto& name : parameterNames)
            EXPECT_NE (findParameter (plugin, name), nullptr) << name;
    }

    void expectStateRoundTrip (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier, bool hostSeesRestoredValues)
    {
        auto first = loadPlugin (format, fileOrIdentifier);
        ASSERT_NE (first, nullptr);
        setNormalised (*first, "Delay", 0.625f);
        setNormalised (*first, "Mix", 0.25f);
        setNormalised (*first, "Bypass", 1.0f);

        juce::MemoryBlock saved;
        first->getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 0u);

        auto second = loadPlugin (format, fileOrIdentifier);
        ASSERT_NE (second, nullptr);
        second->setStateInformation (saved.getData(), (int) saved.getSize());

        juce::MemoryBlock savedAgain;
        second->getStateInformation (savedAgain);
        EXPECT_EQ (savedAgain, saved);

        // An LV2 host keeps its own copy of the control ports and writes it back on every run, so
        // JUCE's LV2 host would undo the restored values as soon as it processes; real LV2 hosts
        // save and restore the port values alongside the state. There only the bytes are compared.
        if (! hostSeesRestoredValues)
            return;

        EXPECT_NEAR (normalisedValue (*second, "Delay"), 0.625f, 1.0e-6f);
        EXPECT_NEAR (normalisedValue (*second, "Mix"), 0.25f, 1.0e-6f);
        EXPECT_NEAR (normalisedValue (*second, "Bypass"), 1.0f, 1.0e-6f);

        // The restored plug-in is bypassed: audio passes untouched.
        const auto input = makeTestSignal (4096);
        auto output = input;
        second->prepareToPlay (48000.0, 256);
        process (*second, output, 256);
        second->releaseResources();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << "channel " << c << " sample " << i;
    }

    void expectSameAudioAsDirect (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
    {
        constexpr int blockSize = 256;
        auto plugin = loadPlugin (format, fileOrIdentifier, 48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);

        TempoPlayHead playHead;
        plugin->setPlayHead (&playHead);
        setNormalised (*plugin, "Delay", 0.05f);      // 0.1 s
        setNormalised (*plugin, "Feedback", 0.5f);    // 0.45
        setNormalised (*plugin, "Balance", 0.5f);
        plugin->prepareToPlay (48000.0, blockSize);

        const auto input = makeTestSignal (24000);
        auto hosted = input;
        process (*plugin, hosted, blockSize);
        plugin->releaseResources();

        const auto direct = renderDirectly (input, { "delay=0.1", "feedback=0.45", "balance=0.5" }, blockSize);
        ASSERT_EQ (direct.getNumSamples(), hosted.getNumSamples());

        float largestDifference = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < hosted.getNumSamples(); ++i)
                largestDifference = std::max (largestDifference, std::abs (hosted.getSample (c, i) - direct.getSample (c, i)));

        EXPECT_LT (largestDifference, 1.0e-6f);
        EXPECT_GT (hosted.getMagnitude (0, hosted.getNumSamples()), 0.1f);
    }


    void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    void processSilence (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize = 256)
    {
        juce::AudioBuffer<float> buffer (2, blockSize * numBlocks);
        buffer.clear();
        process (plugin, buffer, blockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> restoredCopy (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                            juce::AudioPluginInstance& source)
    {
        juce::MemoryBlock saved;
        source.getStateInformation (saved);
        auto copy = loadPlugin (format, fileOrIdentifier);

        if (copy != nullptr)
            copy->setStateInformation (saved.getData(), (int) saved.getSize());

        return copy;
    }

    /** An LV2 host that knows the freshly built bundle, not whatever is installed under ~/.lv2. */
    struct BuiltLV2Format  : public juce::LV2PluginFormat
    {
        BuiltLV2Format()
        {
            searchPathsForPlugins (juce::FileSearchPath (TREVASK_LV2_DIR), true, false);
        }
    };
}

//==============================================================================
TEST (HostedVST3, ReportsIdentityAndParameters)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);
    expectIdentity (*plugin);
    EXPECT_EQ (plugin->getPluginDescription().version, "1.0.0");   // LV2 hosts do not report one
    EXPECT_EQ (plugin->getPluginDescription().category, "Fx");
    EXPECT_TRUE (plugin->hasEditor());
}

TEST (HostedVST3, ProcessesLikeTheProcessorDrivenDirectly)
{
    juce::VST3PluginFormat format;
    expectSameAudioAsDirect (format, TREVASK_VST3_BUNDLE);
}

TEST (HostedVST3, StateRoundTrip)
{
    juce::VST3PluginFormat format;
    expectStateRoundTrip (format, TREVASK_VST3_BUNDLE, true);
}

TEST (HostedVST3, SwitchesSetBeforeTheFirstBlockSurviveASave)
{
    // A user touches the switches, the transport runs a block, the project is saved and reopened.
    juce::VST3PluginFormat format;
    auto first = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (first, nullptr);
    setNormalised (*first, "Sync", 1.0f);
    setNormalised (*first, "Bypass", 1.0f);
    setNormalised (*first, "Presets", 0.5556f);   // preset 6
    setNormalised (*first, "Delay", 0.625f);
    first->prepareToPlay (48000.0, 256);
    processSilence (*first, 1);

    const auto second = restoredCopy (format, TREVASK_VST3_BUNDLE, *first);
    ASSERT_NE (second, nullptr);
    EXPECT_NEAR (normalisedValue (*second, "Sync"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*second, "Bypass"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*second, "Presets"), 5.0f / 9.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*second, "Delay"), 0.625f, 1.0e-6f);

    // A change the host makes after a save is not reverted by anything the save queued.
    setNormalised (*first, "Sync", 0.0f);
    setNormalised (*first, "Presets", 0.0f);
    processSilence (*first, 4);
    pumpMessages();
    processSilence (*first, 4);
    EXPECT_NEAR (normalisedValue (*first, "Sync"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*first, "Presets"), 0.0f, 1.0e-6f);

    const auto third = restoredCopy (format, TREVASK_VST3_BUNDLE, *first);
    ASSERT_NE (third, nullptr);
    EXPECT_NEAR (normalisedValue (*third, "Sync"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*third, "Presets"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*third, "Bypass"), 1.0f, 1.0e-6f);
    first->releaseResources();
}

TEST (HostedVST3, OneBypassAndItIsTheHostsBypassButton)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);

    int bypassCount = 0;
    for (auto* parameter : plugin->getParameters())
        bypassCount += parameter->getName (100) == "Bypass" ? 1 : 0;

    EXPECT_EQ (bypassCount, 1);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter(), findParameter (*plugin, "Bypass"));
}

TEST (HostedVST3, ParametersReadAsValuesWithUnits)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);

    const std::pair<const char*, const char*> defaults[] {
        { "Balance", "1.00" }, { "Delay", "0.40 s" }, { "Feedback", "70.0 %" }, { "Lfo", "80.0 %" },
        { "Frequency", "2.00 Hz" }, { "Mix", "50.0 %" }, { "Sync", "Off" }, { "Bypass", "Off" }, { "Presets", "Default" },
    };

    for (const auto& [name, text] : defaults)
    {
        auto* parameter = findParameter (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getCurrentValueAsText(), text) << name;
    }

    auto* presets = findParameter (*plugin, "Presets");
    EXPECT_EQ (presets->getText (presets->getValueForText ("Slapback"), 100), "Slapback");
    auto* delay = findParameter (*plugin, "Delay");
    EXPECT_NEAR (delay->getValueForText ("250 ms"), 0.125f, 1.0e-6f);
}

TEST (HostedLV2, ManifestCarriesTheAbsoluteUri)
{
    const auto manifest = juce::File (TREVASK_LV2_DIR).getChildFile ("Trevask Ping Pong.lv2/manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains (juce::String ("<") + TREVASK_LV2_URI + ">")) << manifest;
    EXPECT_TRUE (juce::URL (TREVASK_LV2_URI).isWellFormed());
    EXPECT_TRUE (juce::String (TREVASK_LV2_URI).startsWith ("https://"));
}

TEST (HostedLV2, ReportsIdentityAndParameters)
{
    BuiltLV2Format format;
    auto plugin = loadPlugin (format, TREVASK_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    expectIdentity (*plugin);
}

TEST (HostedLV2, ProcessesLikeTheProcessorDrivenDirectly)
{
    BuiltLV2Format format;
    expectSameAudioAsDirect (format, TREVASK_LV2_URI);
}

TEST (HostedLV2, StateRoundTrip)
{
    BuiltLV2Format format;
    expectStateRoundTrip (format, TREVASK_LV2_URI, false);
}

// A shorter version of the processor's torture test, through the bundle a DAW loads: rates, odd
// block sizes, automation far outside the normalised range, and a re-preparation mid-stream.
TEST (HostedVST3, SurvivesAHostileHost)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE, 44100.0, 4096);
    ASSERT_NE (plugin, nullptr);

    TempoPlayHead playHead;
    plugin->setPlayHead (&playHead);

    juce::Random random (23);
    const double rates[] = { 8000.0, 44100.0, 96000.0, 384000.0 };
    const int sizes[] = { 1, 2, 3, 17, 256, 1021, 4096 };
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;

    for (const auto rate : rates)
    {
        plugin->setRateAndBufferSizeDetails (rate, 4096);
        plugin->prepareToPlay (rate, 4096);

        for (int block = 0; block < 150; ++block)
        {
            auto* parameter = plugin->getParameters()[random.nextInt (plugin->getParameters().size())];
            const float choices[] = { 0.0f, 1.0f, random.nextFloat(), -5.0f, 7.0f };
            parameter->setValueNotifyingHost (choices[random.nextInt ((int) std::size (choices))]);

            const auto size = sizes[random.nextInt ((int) std::size (sizes))];
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, size);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    view.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            plugin->processBlock (view, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (view.getSample (c, i))) << rate << " Hz, block " << block;
        }

        plugin->releaseResources();
    }
}
