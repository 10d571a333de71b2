#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

/** What a command-line tool printed (standard output and error together) and its exit status. */
struct ToolRun
{
    int exitCode;
    juce::String output;
};

inline ToolRun runTool (const juce::File& tool, const juce::StringArray& arguments)
{
    juce::StringArray command { tool.getFullPathName() };
    command.addArray (arguments);

    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
    const auto output = process.readAllProcessOutput();
    // The exit code reads 0 while the process still runs: a tool that hangs must not pass.
    EXPECT_TRUE (process.waitForProcessToFinish (60000)) << "still running: " << command.joinIntoString (" ");
    return { (int) process.getExitCode(), output };
}
