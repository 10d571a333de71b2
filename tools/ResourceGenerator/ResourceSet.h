#pragma once

#include "GifEncoder.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace trevask::resgen
{

/** One file the generator writes. */
struct GeneratedFile
{
    juce::String relativePath;  // below the output folder, e.g. "logo.png" or "au/Trevask Filler.png"
    juce::String format;        // for listings: "PNG, RGBA", "PNG, grey + alpha", "GIF89a, animated"
    juce::MemoryBlock bytes;    // the file's contents
    juce::Image preview;        // the picture (first frame as the editor shows it, for the GIF)
    juce::String appearance;    // one line for docs/resources.md
};

/** The BinaryData identifier JUCE derives from a file name name: spaces and the dot before the
    extension become underscores, hyphens are dropped, letters keep their case. */
juce::String binaryDataIdentifier (const juce::String& fileName);

struct GeneratedResources
{
    std::vector<GeneratedFile> files;   // sorted by file name, then the app icon and the Audio Unit filler
    GifAnimation animation;             // the animation's frames, for the contact sheets
    juce::String error;                 // empty on success

    const GeneratedFile* find (const juce::String& relativePath) const;
};

/** Draws every picture and encodes every file. Fonts must have been loaded. */
GeneratedResources generateResources();

} // namespace trevask::resgen
