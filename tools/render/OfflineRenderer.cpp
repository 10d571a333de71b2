/*
 * Runs an audio file through the plug-in's processor and writes the result as a 32-bit WAV with
 * the input's sample rate and channel count. The processor gets its layout, settings and play head
 * before it is prepared, and only then is the length of the tail worked out. Blocks then go from
 * the reader through the processor to the writer, with silence as input once the file has ended.
 * Failures come back as message text, and the output is replaced only after the last block is
 * written.
 */
#include "OfflineRenderer.h"
#include "PluginProcessor.h"
#include "TempoPlayHead.h"

namespace
{
    // In seconds. It limits only the tail the processor reports, even an infinite one; a tail
    // given in the options may be longer.
    constexpr double longestAutomaticTail = 30.0;

    // Error must be empty on entry, because the last line takes it as the sign of success.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, juce::String& error)
    {
        if (! file.existsAsFile())
        {
            error = "cannot read " + file.getFullPathName() + ": no such file";
            return {};
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            error = file.getFullPathName() + " is not an audio file this tool can read";
        else if (reader->numChannels < 1 || reader->numChannels > 2)
            error = file.getFullPathName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported";
        else if (reader->sampleRate <= 0.0)
            error = file.getFullPathName() + " has no valid sample rate";

        // A reader that opened but failed a check is dropped here, so the caller gets null
        // whenever there is a message.
        return error.isEmpty() ? std::move (reader) : nullptr;
    }

    void applySettings (PingPongDelayAudioProcessor& processor, const RenderOptions& options)
    {
        for (const auto& setting : options.settings)
        {
            // The pointer is used unchecked, so each ID must exist in treeState. Values are in the
            // parameter's own units, while setValueNotifyingHost takes 0 to 1.
            auto* parameter = processor.treeState.getParameter (setting.id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
        }
    }

    // Input and output get the same set, so a mono file is rendered to mono. False means the
    // processor refused it.
    bool configureLayout (PingPongDelayAudioProcessor& processor, int numChannels)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        return processor.setBusesLayout ({ { set }, { set } });
    }
}

juce::String OfflineRenderer::render (const RenderOptions& options, const ProgressCallback& progress)
{
    juce::String error;
    const auto reader = openReader (options.input, error);

    if (reader == nullptr)
        return error;

    const auto numChannels = (int) reader->numChannels;
    const auto sampleRate = reader->sampleRate;

    PingPongDelayAudioProcessor processor;
    TempoPlayHead playHead (options.bpm);

    if (! configureLayout (processor, numChannels))
        return "the plug-in refused a " + juce::String (numChannels) + "-channel layout";

    applySettings (processor, options);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    const auto tail = options.tailSeconds.value_or (juce::jmin (processor.getTailLengthSeconds(), longestAutomaticTail));
    const auto inputLength = reader->lengthInSamples;
    // Rounded up so that a part of a sample still counts: 0.1 s at 11025 Hz is 1102.5, which gives
    // 1103 samples.
    const auto totalLength = inputLength + (juce::int64) std::ceil (tail * sampleRate);

    // Written to a temporary file first, so a failed render never leaves half a file behind.
    juce::TemporaryFile temporary (options.output);
    std::unique_ptr<juce::FileOutputStream> stream (temporary.getFile().createOutputStream());

    if (stream == nullptr)
        return "cannot write " + options.output.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer == nullptr)
        return "cannot create a WAV writer for " + options.output.getFullPathName();

    stream.release();   // the writer owns the stream now

    juce::AudioBuffer<float> block (numChannels, options.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalLength; position += options.blockSize)
    {
        // The last block may be short: 1000 samples in blocks of 512 give 512, then 488.
        const auto length = (int) juce::jmin ((juce::int64) options.blockSize, totalLength - position);
        // The buffer was made at full block size, so with the last flag set, shrinking it reuses
        // the same memory.
        block.setSize (numChannels, length, false, false, true);
        // The block still holds the previous output. Without clearing, that would be fed in again
        // after the input ends, or behind its last samples.
        block.clear();

        if (position < inputLength)
            reader->read (&block, 0, (int) juce::jmin ((juce::int64) length, inputLength - position), position, true, numChannels > 1);

        // Ramps move once per block, to their value at its first sample, so a smaller block size
        // gives finer steps: 512 samples at 48 kHz is about 10.7 ms. Coming after applySettings, a
        // ramp overrides a setting with the same ID.
        for (const auto& ramp : options.ramps)
        {
            auto* parameter = processor.treeState.getParameter (ramp.id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (ramp.valueAt ((double) position / sampleRate)));
        }

        processor.processBlock (block, midi);

        if (! writer->writeFromAudioSampleBuffer (block, 0, length))
            return "writing " + options.output.getFullPathName() + " failed";

        if (progress)
            progress ((double) (position + length) / (double) totalLength);
    }

    // Deleting the writer completes the WAV header and closes the file, which has to happen before
    // the file is moved.
    writer.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the rendered file to " + options.output.getFullPathName();

    return {};
}
