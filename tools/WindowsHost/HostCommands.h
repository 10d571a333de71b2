#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host's commands. Each takes the arguments after the command name and returns the
    process exit status; messages go to stdout, failures to stderr. */
namespace HostCommands
{
    int info (const juce::StringArray& arguments);
    int process (const juce::StringArray& arguments);
    int save (const juce::StringArray& arguments);
    int restore (const juce::StringArray& arguments);
    int editor (const juce::StringArray& arguments);
    int impulse (const juce::StringArray& arguments);
    int compare (const juce::StringArray& arguments);

    const char* usage();
}
