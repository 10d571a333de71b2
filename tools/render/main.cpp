/*
 * Renders one audio file offline from the command line. The arguments become RenderOptions, with
 * parameterRange giving the parser each ID's range from the parameter table, and OfflineRenderer
 * does the work. Standard output carries only the help text or the rendered file's path, while
 * errors and progress go to standard error. A parse failure or a non-empty error string from the
 * renderer ends in status 2.
 */
#include "OfflineRenderer.h"
#include "ParameterTable.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    constexpr int badInputStatus = 2;

    std::optional<juce::Range<float>> parameterRange (const juce::String& id)
    {
        if (const auto* row = findParameterRow (id.toRawUTF8()))
            return juce::Range<float> (row->minimum, row->maximum);

        return std::nullopt;
    }

    int fail (const juce::String& message)
    {
        std::cerr << "trevask-render: " << message << std::endl;
        return badInputStatus;
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << renderUsage() << std::endl;
        return 0;
    }

    const auto parsed = parseRenderOptions (arguments, parameterRange);

    if (! parsed.options.has_value())
        return fail (parsed.error);

    // Starts at -1, and -1 / 10 is 0, so nothing shows below 10%. After 37 is shown, 38 and 39
    // stay silent and 40 prints.
    int lastShownPercent = -1;
    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    const auto error = OfflineRenderer::render (*parsed.options, [&] (double proportion)
    {
        const auto percent = (int) (proportion * 100.0);
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;

        // Only renders that take a while talk; a quick one prints nothing but its result.
        if (elapsed > 1.0 && percent / 10 != lastShownPercent / 10)
        {
            std::cerr << "\rrendering " << percent << "%" << std::flush;
            lastShownPercent = percent;
        }
    });

    // Ends the line that "\r" kept rewriting, so an error message starts on its own line.
    if (lastShownPercent >= 0)
        std::cerr << std::endl;

    if (error.isNotEmpty())
        return fail (error);

    std::cout << parsed.options->output.getFullPathName() << std::endl;
    return 0;
}
