/*
 * Reads six font files from one folder into a process-wide map of typefaces and hands out sized
 * fonts from it. The path and package lookups serve both the loading errors and the file listing.
 * load must have returned an empty string before get is called, and unload empties the map again.
 */
#include "Fonts.h"

#include <map>

namespace trevask::resgen
{

namespace
{
    // Built on the first call and kept until the program exits, so without unload the typefaces
    // would outlive JUCE.
    std::map<Fonts::Face, juce::Typeface::Ptr>& typefaces()
    {
        static std::map<Fonts::Face, juce::Typeface::Ptr> faces;
        return faces;
    }

    // load and listFiles walk this array in order. A face added to the enum but left out here
    // would not be loaded, and get would stop at its assertion.
    const Fonts::Face allFaces[] = { Fonts::Face::sans, Fonts::Face::sansBold, Fonts::Face::sansNarrowBold,
                                     Fonts::Face::dejaVuSans, Fonts::Face::dejaVuSansBold, Fonts::Face::dejaVuCondensedBold };
}

juce::String Fonts::relativePath (Face face)
{
    switch (face)
    {
        case Face::sans:                return "liberation/LiberationSans-Regular.ttf";
        case Face::sansBold:            return "liberation/LiberationSans-Bold.ttf";
        case Face::sansNarrowBold:      return "liberation/LiberationSansNarrow-Bold.ttf";
        case Face::dejaVuSans:          return "dejavu/DejaVuSans.ttf";
        case Face::dejaVuSansBold:      return "dejavu/DejaVuSans-Bold.ttf";
        case Face::dejaVuCondensedBold: return "dejavu/DejaVuSansCondensed-Bold.ttf";
    }
    return {};
}

juce::String Fonts::debianPackage (Face face)
{
    switch (face)
    {
        case Face::sans:
        case Face::sansBold:
        case Face::sansNarrowBold:      return "fonts-liberation";
        case Face::dejaVuSans:
        case Face::dejaVuSansBold:      return "fonts-dejavu-core";
        case Face::dejaVuCondensedBold: return "fonts-dejavu-extra";
    }
    return {};
}

juce::String Fonts::load (const juce::File& fontDir)
{
    for (auto face : allFaces)
    {
        const auto file = fontDir.getChildFile (relativePath (face));
        juce::MemoryBlock bytes;

        // An empty file counts as unreadable, so createSystemTypefaceFor is not handed zero bytes.
        if (! file.loadFileAsData (bytes) || bytes.getSize() == 0)
            return "cannot read the font file " + file.getFullPathName()
                   + " (it comes with the Debian package " + debianPackage (face) + ")";

        auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
        if (typeface == nullptr)
            return "cannot load the font file " + file.getFullPathName();

        // Faces stored before a later one fails stay in the map; loading again replaces them.
        typefaces()[face] = typeface;
    }

    return {};
}

juce::String Fonts::listFiles (const juce::File& fontDir)
{
    juce::String lines;

    // Only builds paths and opens no file, so it works before load and for fonts that are absent.
    for (auto face : allFaces)
        lines << fontDir.getChildFile (relativePath (face)).getFullPathName() << "\t" << debianPackage (face) << "\n";

    return lines;
}

void Fonts::unload()
{
    typefaces().clear();
}

juce::Font Fonts::get (Face face, float heightInPixels)
{
    const auto found = typefaces().find (face);
    jassert (found != typefaces().end()); // call load() first
    return juce::Font (found->second).withHeight (heightInPixels);
}

} // namespace trevask::resgen
