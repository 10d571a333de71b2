#pragma once

#include "ResourceSet.h"

namespace trevask::resgen
{

/** Writes PNG contact sheets of every generated picture into docsDir (resources-*.png).
    Returns an error text, or empty. */
juce::String writeContactSheets (const GeneratedResources& resources, const juce::File& docsDir);

/** Writes docsDir/resources.md: the contact sheets and one line per generated file. */
juce::String writeResourceDoc (const GeneratedResources& resources, const juce::File& docsDir);

} // namespace trevask::resgen
