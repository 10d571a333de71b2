#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** Drives the plug-in as a host does: prepare, a play head with the tempo, parameters by ID,
    then the input and the echo tail block by block. */
class OfflineRenderer
{
public:
    using ProgressCallback = std::function<void (double proportion)>;

    /** Renders options.input to options.output. Returns an empty string on success, else why not. */
    static juce::String render (const RenderOptions& options, const ProgressCallback& progress);
};
