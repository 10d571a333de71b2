#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What the command line asked for. */
struct RenderOptions
{
    struct ParameterSetting
    {
        juce::String id;
        float value = 0.0f;
    };

    /** A parameter moved in a straight line from one value at 0 s to another, as a host's
        automation lane moves it: set before each block to its value at the block's start. */
    struct ParameterRamp
    {
        juce::String id;
        float from = 0.0f, to = 0.0f;
        double seconds = 0.0;

        float valueAt (double time) const noexcept
        {
            return from + (to - from) * (float) juce::jlimit (0.0, 1.0, seconds > 0.0 ? time / seconds : 1.0);
        }
    };

    juce::File input, output;
    std::vector<ParameterSetting> settings;
    std::vector<ParameterRamp> ramps;
    double bpm = 120.0;
    int blockSize = 512;
    std::optional<double> tailSeconds;   // none: the plug-in's own tail length, capped
};

/** The outcome of parsing: options, or a one-line reason why not. */
struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error;
};

/** Parses "IN.wav OUT.wav [--set ID=VALUE]... [--ramp ID=FROM:TO:SECONDS]... [--bpm N] [--block N] [--tail SECONDS]".
    Parameter IDs and ranges are checked against the given layout of IDs and ranges. */
ParsedOptions parseRenderOptions (const juce::StringArray& arguments,
                                  const std::function<std::optional<juce::Range<float>> (const juce::String& id)>& rangeOfParameter);

const char* renderUsage();
