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

    juce::File input, output;
    std::vector<ParameterSetting> settings;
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

/** Parses "IN.wav OUT.wav [--set ID=VALUE]... [--bpm N] [--block N] [--tail SECONDS]".
    Parameter IDs and ranges are checked against the given layout of IDs and ranges. */
ParsedOptions parseRenderOptions (const juce::StringArray& arguments,
                                  const std::function<std::optional<juce::Range<float>> (const juce::String& id)>& rangeOfParameter);

const char* renderUsage();
