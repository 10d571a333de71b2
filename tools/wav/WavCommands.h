#pragma once

#include <juce_core/juce_core.h>

/** The commands of trevask-wav: small measurements and test signals on WAV files, for the checks
    that run the built bundles in real hosts. Each takes the arguments after its name, prints its
    result to standard output and returns the process's exit status: 0 success, 1 a comparison
    that failed, 2 bad input. */
namespace WavCommands
{
    int compare (const juce::StringArray& arguments);
    int onsets (const juce::StringArray& arguments);
    int peak (const juce::StringArray& arguments);
    int highband (const juce::StringArray& arguments);
    int scale (const juce::StringArray& arguments);
    int click (const juce::StringArray& arguments);
    int noise (const juce::StringArray& arguments);
    int sine (const juce::StringArray& arguments);

    const char* usage();
}
