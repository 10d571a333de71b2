/*
 * Measures WAV files and generates test signals, one function per command. Each command checks its
 * argument count, turns text into numbers with parseNumber, and reads files through readWavData; a
 * failed check goes to fail, which writes to standard error and yields status 2. Measurements go
 * to standard output, so scripts can read them apart from errors. peak and highband share
 * readWindow, while noise and sine share writeTestSignal. The commands keep no state between
 * calls.
 */
#include "WavCommands.h"

#include "ClickTest.h"
#include "WavFiles.h"

#include <iostream>

namespace
{
    constexpr int successStatus = 0;
    // Returned only by compare, so a script can tell a failed comparison from arguments or files
    // that could not be used.
    constexpr int mismatchStatus = 1;
    constexpr int badInputStatus = 2;
    constexpr double defaultSampleRate = 48000.0;

    // A gap this long below the level separates two onsets: longer than a click's ring in the
    // tone stage, far shorter than the shortest echo spacing a check looks for.
    constexpr double onsetQuietSeconds = 0.020;

    // Returns the status as well as printing, so a command can report and leave in one statement.
    // readWindow ignores the value, because its callers return the status themselves.
    int fail (const juce::String& message)
    {
        std::cerr << "trevask-wav: " << message << std::endl;
        return badInputStatus;
    }

    /** A WAV file's samples and rate, or nothing if it cannot be read. */
    std::optional<WavContents> readWavData (const juce::String& path)
    {
        // A relative path is resolved against the working directory, and an absolute one is taken
        // as it is.
        auto contents = readWavContents (juce::File::getCurrentWorkingDirectory().getChildFile (path));

        // A rate of 0 or less marks a file that could not be read. The commands divide by the rate
        // to print times, so they rely on it being positive here.
        if (contents.sampleRate <= 0.0)
            return std::nullopt;

        return contents;
    }

    // Gives nothing for empty text, for text with characters that cannot belong to a decimal
    // number, and for values that are not finite. Callers must test the result before using it,
    // and they check the range themselves.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        // Without this filter, getDoubleValue would read "abc" as 0 and "5s" as 5, and a mistyped
        // argument would pass for a number.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
            return std::nullopt;

        const auto value = trimmed.getDoubleValue();
        // Infinity must not get through: as a tolerance it would let compare accept any
        // difference, even the infinity it records for a NaN.
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    juce::String formatSeconds (double seconds)
    {
        return juce::String (seconds, 6);
    }

    bool writeSignal (const juce::String& path, const juce::AudioBuffer<float>& signal, double sampleRate)
    {
        return writeFloatWav (juce::File::getCurrentWorkingDirectory().getChildFile (path), signal, sampleRate);
    }

    /** Length and rate arguments shared by the signal generators. */
    struct SignalSize
    {
        int numSamples = 0;
        double sampleRate = defaultSampleRate;
    };

    // Rounds the length up to whole samples, so any accepted length gives at least one: 0.5 s at
    // 48000 Hz is 24000 samples, and 0.00001 s, which is 0.48 of a sample, becomes 1. An empty
    // rate text means the default rate, which is how callers pass on an optional argument that was
    // left out.
    std::optional<SignalSize> parseSignalSize (const juce::String& lengthText, const juce::String& rateText)
    {
        const auto length = parseNumber (lengthText);
        const auto rate = rateText.isEmpty() ? std::optional<double> (defaultSampleRate) : parseNumber (rateText);

        if (! length || ! rate || *length <= 0.0 || *length > 3600.0 || *rate < 8000.0 || *rate > 768000.0)
            return std::nullopt;

        return SignalSize { (int) std::ceil (*length * *rate), *rate };
    }
}

namespace WavCommands
{
    // Finds the largest absolute sample difference over the stretch both files share, then judges
    // it together with the lengths. The result line is printed whether or not the comparison
    // passes; only the exit status tells the two apart.
    int compare (const juce::StringArray& arguments)
    {
        // The optional tail: a host's export may carry the input's length plus a stretch after it
        // that another check looks at; the default asks for the same length.
        auto operands = arguments;
        // Zero stands for no --tail, while an empty optional means its value could not be parsed.
        // The two must stay distinct for the check further down.
        std::optional<double> tail = 0.0;

        if (const auto at = operands.indexOf ("--tail"); at >= 0)
        {
            // If --tail is the last argument, indexing past the end gives an empty string, which
            // parseNumber turns down. Removing the flag and its value together lets the option
            // stand anywhere among the operands.
            tail = parseNumber (operands[at + 1]);
            operands.removeRange (at, 2);
        }

        if (operands.size() != 3)
            return fail ("compare needs A.wav B.wav TOLERANCE [--tail SECONDS]");

        const auto a = readWavData (operands[0]);
        const auto b = readWavData (operands[1]);
        const auto tolerance = parseNumber (operands[2]);

        // When neither file can be read, the message names the first.
        if (! a || ! b)
            return fail ("cannot read " + (a ? operands[1] : operands[0]));

        if (! tolerance || *tolerance < 0.0)
            return fail ("the tolerance must be a number of at least 0");

        if (! tail || *tail < 0.0)
            return fail ("--tail must be a number of seconds of at least 0");

        // The loop below takes its channel count from A and reads B with the same index, and a
        // sample index means the same time in both only at equal rates. Both must therefore match
        // before any sample is compared.
        if (a->samples.getNumChannels() != b->samples.getNumChannels() || a->sampleRate != b->sampleRate)
            return fail ("the files differ in channels or rate: " + juce::String (a->samples.getNumChannels()) + " at "
                         + juce::String (a->sampleRate) + " Hz and " + juce::String (b->samples.getNumChannels()) + " at "
                         + juce::String (b->sampleRate) + " Hz");

        const auto length = b->samples.getNumSamples();
        // Negative when A is the shorter file. With --tail 0.5 at 48000 Hz, A may have from 0 to
        // 24000 samples more than B.
        const auto extra = a->samples.getNumSamples() - length;
        const auto allowedExtra = (int) std::round (*tail * a->sampleRate);
        // Stops at the shorter file, so neither buffer is read past its end. A length mismatch is
        // judged separately, after the loop.
        const auto compared = juce::jmin (length, a->samples.getNumSamples());
        double largest = 0.0;
        int largestSample = 0, largestChannel = 0;

        for (int channel = 0; channel < a->samples.getNumChannels(); ++channel)
        {
            const auto* left = a->samples.getReadPointer (channel);
            const auto* right = b->samples.getReadPointer (channel);

            for (int i = 0; i < compared; ++i)
            {
                // Subtracting as doubles keeps float rounding out of the difference that is held
                // against the tolerance.
                const auto difference = std::abs ((double) left[i] - (double) right[i]);

                // A NaN on either side is the largest difference there is.
                if (difference > largest || std::isnan (difference))
                {
                    // A NaN compares false with everything, so storing it would hide later
                    // differences. Infinity exceeds every tolerance parseNumber can return, so the
                    // comparison is sure to fail.
                    largest = std::isnan (difference) ? std::numeric_limits<double>::infinity() : difference;
                    largestSample = i;
                    largestChannel = channel;
                }
            }
        }

        const auto lengthsAgree = extra >= 0 && extra <= allowedExtra;
        juce::String lengthProblem;

        if (! lengthsAgree)
            lengthProblem << ", but the first should be as long as the second"
                          << (allowedExtra > 0 ? " or up to " + formatSeconds (*tail) + " s longer" : juce::String());

        std::cout << "largest difference " << juce::String (largest, 9) << " at "
                  << formatSeconds (largestSample / a->sampleRate) << " s, channel " << largestChannel
                  << " (lengths " << formatSeconds (a->samples.getNumSamples() / a->sampleRate) << " and "
                  << formatSeconds (length / b->sampleRate) << " s" << lengthProblem << ")" << std::endl;

        // The tolerance is inclusive: a difference of 0.25 passes at 0.25. An empty B leaves the
        // largest difference at 0, so without the length test comparing nothing would count as a
        // match.
        return largest <= *tolerance && length > 0 && lengthsAgree ? successStatus : mismatchStatus;
    }

    // Prints one time per line for each sample above the level that follows a long enough quiet
    // stretch. quietRun counts the samples at or below the level since the last loud one, so a
    // ringing click is reported once, at its first loud sample. A file with no onset prints
    // nothing and still succeeds.
    int onsets (const juce::StringArray& arguments)
    {
        if (arguments.size() != 3)
            return fail ("onsets needs FILE.wav CHANNEL LEVEL");

        const auto data = readWavData (arguments[0]);
        const auto channel = parseNumber (arguments[1]);
        const auto level = parseNumber (arguments[2]);

        if (! data)
            return fail ("cannot read " + arguments[0]);

        // A fractional channel such as 0.5 is turned down here, because the cast to int further
        // down would silently make it 0.
        if (! channel || *channel < 0.0 || *channel >= data->samples.getNumChannels() || *channel != std::floor (*channel))
            return fail ("the channel must be one of the file's, counted from 0");

        if (! level || *level <= 0.0)
            return fail ("the level must be a positive number");

        // At 48000 Hz this is 960 samples. A loud sample after 959 quiet ones still belongs to the
        // previous onset; after 960 it starts a new one.
        const auto quietSamples = (int) std::ceil (onsetQuietSeconds * data->sampleRate);
        const auto* samples = data->samples.getReadPointer ((int) *channel);
        int quietRun = quietSamples;   // the file's start counts as quiet before it

        for (int i = 0; i < data->samples.getNumSamples(); ++i)
        {
            if (std::abs (samples[i]) > *level)
            {
                if (quietRun >= quietSamples)
                    std::cout << formatSeconds (i / data->sampleRate) << "\n";

                // Every loud sample restarts the count, not only the first of an onset, so the
                // quiet stretch is measured from the end of the sound.
                quietRun = 0;
            }
            else
            {
                ++quietRun;
            }
        }

        std::cout << std::flush;
        return successStatus;
    }

    /** A stretch of a file between two times, as peak and highband take it. */
    struct Window
    {
        WavContents data;
        int start = 0, end = 0;
    };

    // Parses and checks the arguments of peak and highband, and prints the reason itself when it
    // returns nothing. The window is half-open: 0.5 to 1.0 s at 48000 Hz gives samples 24000 up to
    // but not including 48000, so adjoining windows share no sample.
    std::optional<Window> readWindow (const juce::StringArray& arguments, const char* command)
    {
        if (arguments.size() != 3)
        {
            fail (juce::String (command) + " needs FILE.wav FROM_S TO_S");
            return {};
        }

        auto data = readWavData (arguments[0]);
        const auto from = parseNumber (arguments[1]);
        const auto to = parseNumber (arguments[2]);

        if (! data)
        {
            fail ("cannot read " + arguments[0]);
            return {};
        }

        if (! from || ! to || *from < 0.0 || *to <= *from)
        {
            fail ("FROM_S and TO_S must be times in seconds with FROM_S < TO_S");
            return {};
        }

        const auto total = data->samples.getNumSamples();
        const auto start = (int) std::round (*from * data->sampleRate);
        const auto end = (int) std::round (*to * data->sampleRate);

        // Two different times can round to the same sample: at 48000 Hz, 0.1 s and 0.100005 s both
        // give 4800. Past this check the window has at least one sample.
        if (end <= start)
        {
            fail ("the window " + formatSeconds (*from) + " to " + formatSeconds (*to) + " s holds no whole sample");
            return {};
        }

        // A window that runs past the end would measure the missing part as silence, so a cut-off
        // file would pass a check for a quiet tail.
        if (end > total)
        {
            fail ("the window " + formatSeconds (*from) + " to " + formatSeconds (*to) + " s reaches past the file's end at "
                  + formatSeconds (total / data->sampleRate) + " s");
            return {};
        }

        // Moves the samples into the window, which then owns them, so pointers into its buffer
        // hold only as long as the window does.
        return Window { std::move (*data), start, end };
    }

    // Prints the largest absolute sample of each channel on one line, in channel order and
    // separated by spaces.
    int peak (const juce::StringArray& arguments)
    {
        const auto window = readWindow (arguments, "peak");

        // readWindow has already printed what was wrong, so only the status is left to return.
        if (! window)
            return badInputStatus;

        juce::StringArray peaks;

        for (int channel = 0; channel < window->data.samples.getNumChannels(); ++channel)
            peaks.add (juce::String (window->data.samples.getMagnitude (channel, window->start, window->end - window->start), 6));

        std::cout << peaks.joinIntoString (" ") << std::endl;
        return successStatus;
    }

    int highband (const juce::StringArray& arguments)
    {
        const auto window = readWindow (arguments, "highband");

        if (! window)
            return badInputStatus;

        const auto& samples = window->data.samples;
        std::vector<const float*> channels;

        // The pointers start at the window's first sample, so the length passed below is the
        // window's and not the file's. They point into window's buffer, which outlives the call.
        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
            channels.push_back (samples.getReadPointer (channel, window->start));

        std::cout << juce::String (highFrequencyShare (channels.data(), (int) channels.size(), window->end - window->start,
                                                       window->data.sampleRate), 1)
                  << std::endl;
        return successStatus;
    }

    // Writes a silent stereo file with a single sample of 1.0 in both channels, at the sample
    // nearest to AT_S.
    int click (const juce::StringArray& arguments)
    {
        if (arguments.size() != 3 && arguments.size() != 4)
            return fail ("click needs OUT.wav LENGTH_S AT_S [RATE]");

        // Without RATE, arguments[3] lies past the end and reads as an empty string, which selects
        // the default rate.
        const auto size = parseSignalSize (arguments[1], arguments[3]);
        const auto at = parseNumber (arguments[2]);

        if (! size)
            return fail ("the length must be up to 3600 s and the rate 8000 to 768000 Hz");

        // A time that did not parse becomes -1, so the range check below catches it along with
        // times outside the file. In a 1 s file at 48000 Hz, 0.5 s gives sample 24000, while 1.0 s
        // gives 48000, one past the last, and is turned down.
        const auto clickSample = at ? (int) std::round (*at * size->sampleRate) : -1;

        if (clickSample < 0 || clickSample >= size->numSamples)
            return fail ("the click must lie inside the file");

        juce::AudioBuffer<float> signal (2, size->numSamples);
        // A new AudioBuffer's contents are undefined, so the silence around the click has to be
        // written.
        signal.clear();

        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            signal.setSample (channel, clickSample, 1.0f);

        return writeSignal (arguments[0], signal, size->sampleRate) ? successStatus : fail ("cannot write " + arguments[0]);
    }

    // Multiplies every channel by the same factor. Zero and negative factors are accepted: 0 gives
    // silence and -1 flips the polarity.
    int scale (const juce::StringArray& arguments)
    {
        if (arguments.size() != 3)
            return fail ("scale needs IN.wav OUT.wav FACTOR");

        auto data = readWavData (arguments[0]);
        const auto factor = parseNumber (arguments[2]);

        if (! data)
            return fail ("cannot read " + arguments[0]);

        if (! factor)
            return fail ("the factor must be a number");

        data->samples.applyGain ((float) *factor);
        return writeSignal (arguments[1], data->samples, data->sampleRate) ? successStatus : fail ("cannot write " + arguments[1]);
    }

    /** The test signals' shared start: OUT.wav LENGTH_S [RATE], and a stereo signal of that
        size that fill writes sample by sample, as fill (channel, index, rate). */
    template <typename Fill>
    int writeTestSignal (const juce::StringArray& arguments, const char* command, Fill&& fill)
    {
        if (arguments.size() != 2 && arguments.size() != 3)
            return fail (juce::String (command) + " needs OUT.wav LENGTH_S [RATE]");

        const auto size = parseSignalSize (arguments[1], arguments[2]);

        if (! size)
            return fail ("the length must be up to 3600 s and the rate 8000 to 768000 Hz");

        juce::AudioBuffer<float> signal (2, size->numSamples);

        // Visits every sample of channel 0 before channel 1. A fill that keeps state, like the
        // generator in noise, depends on this order for its output. Every sample is written, so
        // the buffer needs no clearing first.
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                signal.setSample (channel, i, fill (channel, i, size->sampleRate));

        return writeSignal (arguments[0], signal, size->sampleRate) ? successStatus : fail ("cannot write " + arguments[0]);
    }

    int noise (const juce::StringArray& arguments)
    {
        // A fixed seed, so every run writes the same file and a failing comparison can be repeated.
        juce::Random random (20261217);
        const auto amplitude = juce::Decibels::decibelsToGain (-12.0f);
        // nextFloat gives values from 0 up to but not including 1, which 2x - 1 spreads over -1 to
        // 1; the gain of about 0.251 then sets the peak level. One generator serves both channels
        // in turn, so they carry different noise.
        return writeTestSignal (arguments, "noise", [&] (int, int, double) { return amplitude * (2.0f * random.nextFloat() - 1.0f); });
    }

    // The channel argument is ignored, so both sides are computed from the same index and rate.
    int sine (const juce::StringArray& arguments)
    {
        return writeTestSignal (arguments, "sine", [] (int, int i, double rate) { return clickTestSine (i, rate); });
    }

    // The text repeats values set elsewhere, such as the 20 ms of onsetQuietSeconds and the
    // default tail of 0, so they have to change together. It ends with its own newline, and main
    // prints it as it is.
    const char* usage()
    {
        return "usage: trevask-wav COMMAND ARGUMENTS\n"
               "  compare A.wav B.wav TOLERANCE [--tail SECONDS]\n"
               "                                  largest |a - b| over B's length; exit 1 above TOLERANCE, or when A is\n"
               "                                  shorter than B or longer by more than SECONDS (default 0)\n"
               "  onsets FILE.wav CHANNEL LEVEL   the times where |sample| rises above LEVEL after 20 ms at or below it\n"
               "  peak FILE.wav FROM_S TO_S       the largest |sample| of each channel in [FROM_S, TO_S); exit 2 when\n"
               "                                  the window reaches past the file's end\n"
               "  highband FILE.wav FROM_S TO_S   the energy above 2 kHz against the whole in [FROM_S, TO_S), in dB\n"
               "                                  over every channel: with a 220 Hz sine going in, what clicks added\n"
               "  scale IN.wav OUT.wav FACTOR     every sample times FACTOR, as 32-bit float\n"
               "  click OUT.wav LENGTH_S AT_S [RATE]   a stereo file with one full-scale sample at AT_S\n"
               "  noise OUT.wav LENGTH_S [RATE]        stereo white noise at -12 dBFS, the same on every run\n"
               "  sine OUT.wav LENGTH_S [RATE]         a 220 Hz sine at -6 dBFS on both sides, faded in over 50 ms\n";
    }
}
