/*
 * Runs the built command-line renderer as a separate process and judges it by its exit status, its
 * printed text and the WAV file it writes. The fixture gives each test a fresh folder holding a
 * short stereo impulse, so an echo's delay can be read straight from its sample index. Two tests
 * check echo timing, and the third checks that bad arguments are refused without touching any
 * audio file.
 */
#include <gtest/gtest.h>
#include "ToolProcess.h"
#include "WavFiles.h"

namespace
{
    const juce::File renderer { TREVASK_BINARY_DIR "/tools/trevask-render" };

    ToolRun runRenderer (const juce::StringArray& arguments)
    {
        return runTool (renderer, arguments);
    }

    class RendererFixture  : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (renderer.existsAsFile()) << renderer.getFullPathName();
            // createTempFile only picks an unused name, so the folder still has to be created.
            folder = juce::File::createTempFile ("trevask-render-test");
            ASSERT_TRUE (folder.createDirectory());

            juce::AudioBuffer<float> impulse (2, 4800);
            impulse.clear();
            // With a single sample on the right, sound on the left or at a later position has to
            // come from the effect.
            impulse.setSample (1, 0, 1.0f);
            ASSERT_TRUE (writeFloatWav (input(), impulse, 48000.0));
            inputBytes.reset();
            input().loadFileAsData (inputBytes);
        }

        void TearDown() override  { folder.deleteRecursively(); }

        juce::File input() const   { return folder.getChildFile ("in.wav"); }
        juce::File output() const  { return folder.getChildFile ("out.wav"); }

        juce::File folder;
        juce::MemoryBlock inputBytes;
    };
}

TEST_F (RendererFixture, RendersEchoesWithTheGivenSettings)
{
    // At 48000 Hz the delay is 2400 samples and the tail 9600. The second echo falls at index
    // 4800, just past the last input sample, so only the tail can hold it.
    const auto result = runRenderer ({ input().getFullPathName(), output().getFullPathName(),
                                       "--set", "delay=0.05", "--set", "mix=1", "--tail", "0.2" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readWav (output());
    ASSERT_EQ (rendered.getNumSamples(), 4800 + 9600);
    EXPECT_EQ (rendered.getSample (1, 0), 0.0f);
    EXPECT_GT (std::abs (rendered.getSample (1, 2400)), 1.0f);   // the first echo, on the right, with the gain of 6
    EXPECT_GT (std::abs (rendered.getSample (0, 4800)), 0.1f);   // the second, on the left
}

TEST_F (RendererFixture, SyncFollowsTheGivenTempo)
{
    // Without sync the echo would come at 0.4 x 48000 = 19200 and break the silence expected
    // before 24000. The input ends at 4800, so the tail is needed to reach the echo.
    const auto result = runRenderer ({ input().getFullPathName(), output().getFullPathName(),
                                       "--set", "sync=1", "--set", "mix=1", "--set", "delay=0.4", "--bpm", "240", "--tail", "1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // "1/2" at 240 BPM lasts half a second.
    const auto rendered = readWav (output());
    EXPECT_EQ (rendered.getMagnitude (1, 0, 24000), 0.0f);
    EXPECT_GT (std::abs (rendered.getSample (1, 24000)), 1.0f);
}

TEST_F (RendererFixture, BadInputGetsOneLineAndStatusTwo)
{
    struct Case { const char* name; juce::StringArray arguments; };
    const auto in = input().getFullPathName();
    const auto out = output().getFullPathName();
    // The .wav name leaves only the content to give this file away.
    const auto notAudio = folder.getChildFile ("text.wav");
    notAudio.replaceWithText ("not a wav file");
    const auto link = folder.getChildFile ("link.wav");
    // Writing through the link would overwrite the input, although the two paths differ as text.
    ASSERT_TRUE (input().createSymbolicLink (link, true));

    const Case cases[] = {
        { "missing file",         { folder.getChildFile ("nothing.wav").getFullPathName(), out } },
        { "not audio",            { notAudio.getFullPathName(), out } },
        { "unknown parameter",    { in, out, "--set", "wobble=1" } },
        { "value out of range",   { in, out, "--set", "feedback=0.95" } },
        { "malformed number",     { in, out, "--set", "delay=0.4s" } },
        { "ramp without its time", { in, out, "--ramp", "delay=0.2:0.6" } },
        { "ramp out of range",    { in, out, "--ramp", "mix=0:2:1" } },
        { "ramp set as a value",  { in, out, "--set", "mix=0:1:1" } },
        { "malformed tempo",      { in, out, "--bpm", "fast" } },
        { "missing value",        { in, out, "--set" } },
        { "unknown option",       { in, out, "--louder" } },
        { "output equals input",  { in, in } },
        { "output links to input", { in, link.getFullPathName() } },
        { "missing output",       { in } },
    };

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.name;
        // trim drops the closing line break, so one that remains means a second line was printed.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << c.name << ": " << result.output;
        EXPECT_TRUE (result.output.startsWith ("trevask-render: ")) << c.name << ": " << result.output;
    }

    // The cases share one input, so a single check after the loop covers them all: its bytes must
    // be unchanged, and no refused run may leave an output file.
    juce::MemoryBlock after;
    input().loadFileAsData (after);
    EXPECT_EQ (after, inputBytes);
    EXPECT_FALSE (output().exists());
}
