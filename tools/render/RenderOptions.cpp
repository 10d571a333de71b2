/*
 * Turns the command line into RenderOptions in one pass from left to right, stopping with a
 * message at the first argument it cannot accept. Numbers are checked against their limits as they
 * are read, with parameter ranges coming from the caller's callback. The two file paths may stand
 * anywhere among the options, so they are collected on the way and checked after the loop.
 */
#include "RenderOptions.h"

#include <filesystem>

namespace
{
    // A whole number or a decimal with an optional exponent, and nothing else.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        // The character check keeps out forms that strtod would accept, such as "inf", "nan" and
        // hexadecimal.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
            return std::nullopt;

        const auto utf8 = trimmed.toStdString();
        char* end = nullptr;
        const auto value = std::strtod (utf8.c_str(), &end);

        // The whole text must be used up: "1e" stops before the "e" and is refused. "1e999" is
        // read to its end but overflows to infinity, so it is refused too.
        if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    ParsedOptions failure (const juce::String& message)
    {
        return { std::nullopt, message };
    }
}

const char* renderUsage()
{
    return "usage: trevask-render IN.wav OUT.wav [--set ID=VALUE]... [--ramp ID=FROM:TO:SECONDS]... [--bpm N] [--block N] [--tail SECONDS]";
}

// The callback gives no range for an unknown ID. A repeated --bpm, --block or --tail replaces the
// earlier value, while repeated --set and --ramp entries are all kept in order.
ParsedOptions parseRenderOptions (const juce::StringArray& arguments,
                                  const std::function<std::optional<juce::Range<float>> (const juce::String&)>& rangeOfParameter)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // A new option that takes a value needs its name here and a branch of its own below;
        // without the branch it would be read as --tail.
        const auto needsValue = argument == "--set" || argument == "--ramp" || argument == "--bpm" || argument == "--block" || argument == "--tail";

        if (! needsValue)
        {
            // Only a double dash marks an option, so a name such as "-take.wav" counts as a path.
            if (argument.startsWith ("--"))
                return failure ("unknown option " + argument);

            positional.add (argument);
            continue;
        }

        if (i + 1 >= arguments.size())
            return failure (argument + " needs a value");

        // Moving i on here keeps the loop from reading the value as an argument of its own.
        const auto value = arguments[++i];

        if (argument == "--set" || argument == "--ramp")
        {
            const auto id = value.upToFirstOccurrenceOf ("=", false, false);
            const auto isRamp = argument == "--ramp";

            if (! value.contains ("="))
                return failure (argument + (isRamp ? " expects ID=FROM:TO:SECONDS, got " : " expects ID=VALUE, got ") + value);

            const auto range = rangeOfParameter (id);

            if (! range.has_value())
                return failure ("unknown parameter " + id);

            // "ID=0:1:5" gives three numbers and "ID=0.5" one. "ID=" gives none, so it fails the
            // count below.
            const auto numbers = juce::StringArray::fromTokens (value.fromFirstOccurrenceOf ("=", false, false), ":", {});

            if (numbers.size() != (isRamp ? 3 : 1))
                return failure (argument + (isRamp ? " expects ID=FROM:TO:SECONDS, got " : " expects ID=VALUE, got ") + value);

            std::vector<double> read;

            for (const auto& text : numbers)
            {
                const auto number = parseNumber (text);

                if (! number.has_value())
                    return failure ("malformed number for " + id + ": " + text);

                read.push_back (*number);
            }

            // Only FROM and TO are parameter values; the third number of a ramp is a time and has
            // its own limits below.
            for (int k = 0; k < (isRamp ? 2 : 1); ++k)
                if (read[(size_t) k] < range->getStart() || read[(size_t) k] > range->getEnd())
                    return failure (id + " must be between " + juce::String (range->getStart()) + " and " + juce::String (range->getEnd()));

            if (! isRamp)
                options.settings.push_back ({ id, (float) read[0] });
            else if (read[2] < 0.0 || read[2] > 600.0)
                return failure ("a ramp lasts between 0 and 600 seconds");
            else
                options.ramps.push_back ({ id, (float) read[0], (float) read[1], read[2] });
        }
        else
        {
            const auto number = parseNumber (value);

            if (! number.has_value())
                return failure ("malformed number for " + argument + ": " + value);

            if (argument == "--bpm")
            {
                if (*number < 1.0 || *number > 999.0)
                    return failure ("--bpm must be between 1 and 999");

                options.bpm = *number;
            }
            else if (argument == "--block")
            {
                // The limits are checked before the cast, so the value fits an int; comparing with
                // floor refuses 256.5.
                if (*number < 1.0 || *number > 65536.0 || *number != std::floor (*number))
                    return failure ("--block must be a whole number between 1 and 65536");

                options.blockSize = (int) *number;
            }
            else
            {
                if (*number < 0.0 || *number > 600.0)
                    return failure ("--tail must be between 0 and 600 seconds");

                // Zero is still a given value, so --tail 0 ends the render with the input instead
                // of using the automatic tail.
                options.tailSeconds = *number;
            }
        }
    }

    if (positional.size() != 2)
        return failure (renderUsage());

    // Relative paths start from the working directory; getChildFile takes an absolute path as it
    // is.
    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);

    std::error_code ignored;

    // Comparing the paths catches equal names even when no such file exists; equivalent also finds
    // one file reached by two names, such as a link. With an error code passed it returns false
    // instead of throwing when OUT does not exist yet, so a new output is accepted.
    if (options.input == options.output
        || std::filesystem::equivalent (options.input.getFullPathName().toStdString(), options.output.getFullPathName().toStdString(), ignored))
        return failure ("OUT must not be the same file as IN");

    return { options, {} };
}
