/*
 * Sums eight decaying notes into a stereo buffer in memory, then writes it as a 24-bit WAV to the
 * path given on the command line. A wrong argument count or a file that cannot be opened for
 * writing ends with exit code 2.
 */
#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

// Writes a short synthesised phrase (plucked notes panned left and right, then silence for the
// echoes), so the main job needs nothing from outside the project.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double beatSeconds = 0.5;   // 120 BPM
    constexpr int notes[] = { 57, 60, 64, 67, 69, 67, 64, 60 };

    float pluck (double time, double frequency)
    {
        if (time < 0.0)
            return 0.0f;

        // The second factor ramps up over the first 2.5 ms (400 times 0.0025 is 1), so a note does
        // not start with a click; the exponential then takes it to about 5% after half a second.
        const auto envelope = std::exp (-time * 6.0) * juce::jmin (1.0, time * 400.0);
        const auto phase = juce::MathConstants<double>::twoPi * frequency * time;
        return (float) (envelope * (0.6 * std::sin (phase) + 0.25 * std::sin (2.0 * phase) + 0.1 * std::sin (3.0 * phase)));
    }

    juce::AudioBuffer<float> synthesise()
    {
        // Two notes a beat: eight notes take 0.5 * 8 / 2 = 2 s, and the added second makes 3 s, or
        // 144000 samples.
        const auto phraseSeconds = beatSeconds * (double) std::size (notes) / 2.0 + 1.0;
        juce::AudioBuffer<float> buffer (2, (int) (phraseSeconds * sampleRate));
        buffer.clear();

        for (size_t n = 0; n < std::size (notes); ++n)
        {
            const auto start = (double) n * beatSeconds / 2.0;
            const auto frequency = juce::MidiMessage::getMidiNoteInHertz (notes[n]);
            const auto pan = n % 2 == 0 ? 0.3f : 0.7f;

            // Each note runs to the end of the buffer and is added to those before it, so earlier
            // notes ring on under later ones.
            for (int i = (int) (start * sampleRate); i < buffer.getNumSamples(); ++i)
            {
                const auto sample = 0.3f * pluck ((double) i / sampleRate - start, frequency);
                buffer.addSample (0, i, sample * (1.0f - pan));
                buffer.addSample (1, i, sample * pan);
            }
        }

        return buffer;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: trevask-demo-phrase OUT.wav" << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto buffer = synthesise();

    // An output stream on an existing file starts at its end, so without this the WAV would be
    // appended to the old content.
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream (file.createOutputStream());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0) : nullptr);

    if (writer == nullptr)
    {
        std::cerr << "trevask-demo-phrase: cannot write " << file.getFullPathName() << std::endl;
        return 2;
    }

    // A writer that was created deletes the stream itself; keeping it here too would delete it
    // twice.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return 0;
}
