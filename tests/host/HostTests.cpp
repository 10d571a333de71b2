#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    const juce::StringArray parameterIds { "balance", "delay", "feedback", "lfo", "frequency", "mix", "sync", "bypass", "presets" };

    struct TempoPlayHead  : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            return info;
        }
    };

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

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        for (auto* parameter : plugin.getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (withId->getParameterID() == id)
                    return parameter;

        return nullptr;
    }

    void setRealValue (juce::AudioPluginInstance& plugin, const juce::String& id, float normalised)
    {
        auto* parameter = findParameter (plugin, id);
        ASSERT_NE (parameter, nullptr) << id;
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

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        file.deleteFile();
        std::unique_ptr<juce::FileOutputStream> stream (file.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0) : nullptr);

        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> buffer;

        if (reader != nullptr)
        {
            buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        }

        return buffer;
    }

    /** The same signal through the processor driven directly, by the project's own renderer. */
    juce::AudioBuffer<float> renderDirectly (const juce::AudioBuffer<float>& input, const juce::StringArray& settings, int blockSize)
    {
        const juce::TemporaryFile in (".wav"), out (".wav");
        EXPECT_TRUE (writeWav (in.getFile(), input, 48000.0));

        juce::StringArray command { TREVASK_RENDER_TOOL, in.getFile().getFullPathName(), out.getFile().getFullPathName(),
                                    "--block", juce::String (blockSize), "--tail", "0" };

        for (const auto& setting : settings)
            command.addArray ({ "--set", setting });

        juce::ChildProcess renderer;
        EXPECT_TRUE (renderer.start (command));
        const auto output = renderer.readAllProcessOutput();
        EXPECT_EQ (renderer.getExitCode(), 0u) << output;
        return readWav (out.getFile());
    }

    void expectIdentity (juce::AudioPluginInstance& plugin)
    {
        const auto description = plugin.getPluginDescription();
        EXPECT_EQ (description.name, "Trevask Ping Pong");
        EXPECT_EQ (description.manufacturerName, "Nolvane");
        EXPECT_EQ (description.version, "1.0.0");
        EXPECT_FALSE (description.isInstrument);
        EXPECT_EQ (plugin.getMainBusNumInputChannels(), 2);
        EXPECT_EQ (plugin.getMainBusNumOutputChannels(), 2);

        for (const auto& id : parameterIds)
            EXPECT_NE (findParameter (plugin, id), nullptr) << id;
    }

    void expectStateRoundTrip (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
    {
        auto first = loadPlugin (format, fileOrIdentifier);
        ASSERT_NE (first, nullptr);
        setRealValue (*first, "delay", 0.625f);
        setRealValue (*first, "mix", 0.25f);
        setRealValue (*first, "bypass", 1.0f);

        juce::MemoryBlock saved;
        first->getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 0u);

        auto second = loadPlugin (format, fileOrIdentifier);
        ASSERT_NE (second, nullptr);
        second->setStateInformation (saved.getData(), (int) saved.getSize());

        EXPECT_NEAR (findParameter (*second, "delay")->getValue(), 0.625f, 1.0e-6f);
        EXPECT_NEAR (findParameter (*second, "mix")->getValue(), 0.25f, 1.0e-6f);
        EXPECT_NEAR (findParameter (*second, "bypass")->getValue(), 1.0f, 1.0e-6f);

        juce::MemoryBlock savedAgain;
        second->getStateInformation (savedAgain);
        EXPECT_EQ (savedAgain, saved);
    }

    void expectSameAudioAsDirect (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
    {
        constexpr int blockSize = 256;
        auto plugin = loadPlugin (format, fileOrIdentifier, 48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);

        TempoPlayHead playHead;
        plugin->setPlayHead (&playHead);
        setRealValue (*plugin, "delay", 0.05f);      // 0.1 s
        setRealValue (*plugin, "feedback", 0.5f);    // 0.45
        setRealValue (*plugin, "balance", 0.5f);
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
}

//==============================================================================
TEST (HostedVST3, ReportsIdentityAndParameters)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);
    expectIdentity (*plugin);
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
    expectStateRoundTrip (format, TREVASK_VST3_BUNDLE);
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
    juce::LV2PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    expectIdentity (*plugin);
}

TEST (HostedLV2, ProcessesLikeTheProcessorDrivenDirectly)
{
    juce::LV2PluginFormat format;
    expectSameAudioAsDirect (format, TREVASK_LV2_URI);
}

TEST (HostedLV2, StateRoundTrip)
{
    juce::LV2PluginFormat format;
    expectStateRoundTrip (format, TREVASK_LV2_URI);
}
