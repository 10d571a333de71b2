#pragma once

#include <juce_graphics/juce_graphics.h>

namespace trevask::resgen
{

/** The typefaces the artwork uses, loaded from the font files of Debian's fonts-liberation,
    fonts-dejavu-core and fonts-dejavu-extra packages (never looked up among the machine's installed
    fonts, and never replaced by another face), so the pictures come out the same on every machine
    that has those packages. */
class Fonts
{
public:
    enum class Face
    {
        sans,               // Liberation Sans Regular
        sansBold,           // Liberation Sans Bold
        sansNarrowBold,     // Liberation Sans Narrow Bold
        dejaVuSans,         // DejaVu Sans
        dejaVuSansBold,     // DejaVu Sans Bold
        dejaVuCondensedBold // DejaVu Sans Condensed Bold
    };

    /** Loads every face from fontDir (holding liberation/ and dejavu/). Returns an error text, or empty. */
    static juce::String load (const juce::File& fontDir);

    /** Releases the typefaces (before JUCE shuts down). */
    static void unload();

    /** A font of the given face whose height (ascent + descent) is heightInPixels. */
    static juce::Font get (Face face, float heightInPixels);

    /** The font path relative to fontDir, for error messages and the README. */
    static juce::String relativePath (Face face);

    /** The Debian package that installs the face's file. */
    static juce::String debianPackage (Face face);

    /** One line per face: its file under fontDir, a tab, and its Debian package. */
    static juce::String listFiles (const juce::File& fontDir);
};

} // namespace trevask::resgen
