#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes a 32-bit float WAV, the format the renderer writes too. Returns false if it cannot. */
inline bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream (file.createOutputStream());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0)
                                                                       : nullptr);

    if (writer == nullptr)
        return false;

    stream.release();   // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** A WAV file's samples and sample rate; no samples and a rate of 0 if it cannot be read. */
struct WavContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

inline WavContents readWavContents (const juce::File& file)
{
    WavContents contents;
    auto stream = file.createInputStream();

    // The framework's reader takes a missing stream for a stream.
    if (stream == nullptr)
        return contents;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader != nullptr)
    {
        contents.sampleRate = reader->sampleRate;
        contents.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&contents.samples, 0, contents.samples.getNumSamples(), 0, true, true);
    }

    return contents;
}

/** The whole of a WAV file, or an empty buffer if it cannot be read. */
inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    return readWavContents (file).samples;
}
