#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's bold caption face.

    The artwork was laid out for Arial. Some systems (most Linux installs) lack it, and a family
    that is not installed draws no glyphs at all there, so the face falls back to the
    metric-compatible Liberation Sans, and failing that to the system's default sans-serif.
*/
namespace EditorFonts
{
    inline juce::String findTypefaceName()
    {
        const auto installed = juce::Font::findAllTypefaceNames();

        for (const auto* candidate : { "Arial", "Liberation Sans" })
            if (installed.contains (candidate))
                return candidate;

        return juce::Font::getDefaultSansSerifFontName();
    }

    /** Looked up once: listing the installed faces is far too slow for every paint. */
    inline const juce::String& getTypefaceName()
    {
        static const juce::String name = findTypefaceName();
        return name;
    }

    inline juce::Font bold (float height)
    {
        return { getTypefaceName(), height, juce::Font::bold };
    }
}
