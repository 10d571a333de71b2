#include <gtest/gtest.h>
#include "ToolProcess.h"
#include "WavFiles.h"

namespace
{
    const juce::File wavTool { TREVASK_BINARY_DIR "/tools/trevask-wav" };
    constexpr double rate = 48000.0;

    /** One second of stereo sound with a known spike on each side, and copies of it cut short,
        with a silent tail, and with one sample changed. */
    class WavToolFixture  : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (wavTool.existsAsFile()) << wavTool.getFullPathName();
            folder = juce::File::createTempFile ("trevask-wav-test");
            ASSERT_TRUE (folder.createDirectory());

            juce::AudioBuffer<float> sound (2, (int) rate);
            juce::Random random (7);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < sound.getNumSamples(); ++i)
                    sound.setSample (channel, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

            sound.setSample (0, (int) (0.3 * rate), 0.75f);
            sound.setSample (1, (int) (0.4 * rate), -0.5f);
            ASSERT_TRUE (writeFloatWav (file ("full"), sound, rate));

            juce::AudioBuffer<float> cut (2, sound.getNumSamples() / 2);
            for (int channel = 0; channel < 2; ++channel)
                cut.copyFrom (channel, 0, sound, channel, 0, cut.getNumSamples());
            ASSERT_TRUE (writeFloatWav (file ("cut"), cut, rate));

            juce::AudioBuffer<float> tailed (2, sound.getNumSamples() + (int) (0.25 * rate));
            tailed.clear();
            for (int channel = 0; channel < 2; ++channel)
                tailed.copyFrom (channel, 0, sound, channel, 0, sound.getNumSamples());
            ASSERT_TRUE (writeFloatWav (file ("tailed"), tailed, rate));

            sound.setSample (1, 100, sound.getSample (1, 100) + 1.0e-3f);
            ASSERT_TRUE (writeFloatWav (file ("changed"), sound, rate));
        }

        void TearDown() override  { folder.deleteRecursively(); }

        juce::String file (const juce::String& name) const  { return folder.getChildFile (name + ".wav").getFullPathName(); }

        juce::File folder;
    };
}

// A host's export cut short must not pass for the whole of it, whichever side of the comparison
// it is on; a tail is allowed only where the caller says how long it may be.
TEST_F (WavToolFixture, CompareFailsWhenTheLengthsDisagree)
{
    struct Case { const char* name; const char* a; const char* b; juce::StringArray options; int exitCode; };
    const Case cases[] = {
        { "the same sound",                     "full",    "full",   {},                   0 },
        { "the first cut short",                "cut",     "full",   {},                   1 },
        { "the second cut short",               "full",    "cut",    {},                   1 },
        { "the first cut short despite a tail", "cut",     "full",   { "--tail", "1" },    1 },
        { "a tail within the allowance",        "tailed",  "full",   { "--tail", "0.25" }, 0 },
        { "a tail with no allowance",           "tailed",  "full",   {},                   1 },
        { "a tail longer than the allowance",   "tailed",  "full",   { "--tail", "0.2" },  1 },
        { "the tail on the second file",        "full",    "tailed", { "--tail", "0.25" }, 1 },
        { "one sample beyond the tolerance",    "changed", "full",   {},                   1 },
        { "an allowance that is not a number",  "tailed",  "full",   { "--tail", "long" }, 2 },
        { "an allowance below 0",               "tailed",  "full",   { "--tail", "-1" },   2 },
    };

    for (const auto& c : cases)
    {
        juce::StringArray arguments { "compare", file (c.a), file (c.b), "1e-5" };
        arguments.addArray (c.options);
        const auto result = runTool (wavTool, arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.name << ": " << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << c.name << ": " << result.output;
    }
}

// A window past the end would read the missing part as silence, so a file cut short would pass
// a check for a quiet tail, or dilute a click in a sweep.
TEST_F (WavToolFixture, PeakAndHighbandMeasureOnlyWindowsInsideTheFile)
{
    struct Case { const char* name; const char* file; const char* from; const char* to; bool inside; };
    const Case cases[] = {
        { "both spikes",                  "full", "0.25", "0.5",     true },
        { "up to the file's end",         "full", "0.5",  "1",       true },
        { "past the end",                 "full", "0.5",  "1.5",     false },
        { "wholly after the end",         "full", "2",    "3",       false },
        { "the tail of a file cut short", "cut",  "0.5",  "1",       false },
        { "shorter than a sample",        "full", "0.5",  "0.50001", false },
    };

    struct Command { const char* name; int numbersPrinted; };

    for (const auto command : { Command { "peak", 2 }, Command { "highband", 1 } })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (command.name);
        const auto result = runTool (wavTool, { command.name, file (c.file), c.from, c.to });
        const auto printed = result.output.trim();

        if (c.inside)
        {
            EXPECT_EQ (result.exitCode, 0) << c.name << ": " << printed;
            EXPECT_EQ (juce::StringArray::fromTokens (printed, " ", "").size(), command.numbersPrinted) << c.name << ": " << printed;
        }
        else
        {
            // Only the one-line message: no peaks for a script to read.
            EXPECT_EQ (result.exitCode, 2) << c.name << ": " << printed;
            EXPECT_TRUE (printed.startsWith ("trevask-wav: ")) << c.name << ": " << printed;
            EXPECT_EQ (printed.indexOfChar ('\n'), -1) << c.name << ": " << printed;
        }
    }

    // The spikes stand above the noise, so the window's peaks are theirs.
    EXPECT_EQ (runTool (wavTool, { "peak", file ("full"), "0.25", "0.5" }).output.trim(), "0.750000 0.500000");
}

// The click measure of the host checks: the tool's own sine has nothing above 2 kHz, and one
// sample out of place by a tenth of its height stands above the 70 dB a clean change must stay under.
TEST_F (WavToolFixture, HighbandFindsOneClickInTheSine)
{
    ASSERT_EQ (runTool (wavTool, { "sine", file ("sine"), "1" }).exitCode, 0);
    auto clicked = readWav (juce::File (file ("sine")));
    ASSERT_EQ (clicked.getNumSamples(), (int) rate);
    ASSERT_NEAR (clicked.getMagnitude (0, 0, clicked.getNumSamples()), 0.5f, 1.0e-3f);

    clicked.setSample (0, 30000, clicked.getSample (0, 30000) + 0.05f);
    ASSERT_TRUE (writeFloatWav (file ("clicked"), clicked, rate));

    const auto measure = [this] (const char* name)
    {
        const auto result = runTool (wavTool, { "highband", file (name), "0", "1" });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return result.output.trim().getDoubleValue();
    };

    EXPECT_LT (measure ("sine"), -120.0);
    EXPECT_GT (measure ("clicked"), -70.0);
}

// The sound pictures draw outputs that go past full scale through scale, since sox clips on reading.
TEST_F (WavToolFixture, ScaleTakesSamplesPastFullScaleDownWhole)
{
    auto loud = readWav (juce::File (file ("full")));
    loud.applyGain (4.0f);
    ASSERT_TRUE (writeFloatWav (file ("loud"), loud, rate));

    ASSERT_EQ (runTool (wavTool, { "scale", file ("loud"), file ("down"), "0.25" }).exitCode, 0);
    EXPECT_EQ (runTool (wavTool, { "peak", file ("down"), "0.25", "0.5" }).output.trim(), "0.750000 0.500000");
    EXPECT_EQ (runTool (wavTool, { "compare", file ("down"), file ("full"), "1e-6" }).exitCode, 0);
    EXPECT_EQ (runTool (wavTool, { "scale", file ("loud"), file ("down"), "half" }).exitCode, 2);
}
