#pragma once

#include <gtest/gtest.h>

#include "WavFiles.h"

/** A 48 kHz signal through the project's own renderer (TREVASK_RENDER_TOOL), block by block as
    a host runs the processor: the reference the hosted builds are held to.
    options: the renderer's options after its two files (--block, --tail, --bpm, --set ID=VALUE). */
inline juce::AudioBuffer<float> renderWithTool (const juce::AudioBuffer<float>& input, const juce::StringArray& options)
{
    const juce::TemporaryFile in (".wav"), out (".wav");
    EXPECT_TRUE (writeFloatWav (in.getFile(), input, 48000.0));

    juce::StringArray command { TREVASK_RENDER_TOOL, in.getFile().getFullPathName(), out.getFile().getFullPathName() };
    command.addArray (options);

    juce::ChildProcess renderer;
    EXPECT_TRUE (renderer.start (command));
    const auto output = renderer.readAllProcessOutput();
    // The exit code reads 0 while the process still runs: wait for it first.
    EXPECT_TRUE (renderer.waitForProcessToFinish (60000));
    EXPECT_EQ (renderer.getExitCode(), 0u) << output;
    return readWav (out.getFile());
}
