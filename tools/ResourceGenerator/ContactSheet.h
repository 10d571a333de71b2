#pragma once

#include "ResourceSet.h"

namespace trevask::resgen
{

/** Writes PNG contact sheets of every generated picture into docsDir (resources-*.png).
    Returns an error text, or empty. */
juce::String writeContactSheets (const GeneratedResources& resources, const juce::File& docsDir);

} // namespace trevask::resgen
