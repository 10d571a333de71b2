#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The saved block's rules for the parameters that earlier builds did not have (those whose row
    says savedAtDefault is false).

    Saving leaves such a parameter out while it is at its default, so a project that does not use
    it saves the very bytes earlier builds saved. Restoring reads a block that lacks it by what the
    block is: one that holds every parameter earlier builds always saved is a whole project, saved
    either before the parameter existed (and so heard with its default) or while it was at its
    default, so the parameter takes its default; any other block (a factory preset, which leaves
    the switches out so that loading it keeps them) keeps it as it is, as it keeps every
    parameter the block lacks. */
namespace NewerParameters
{
    /** Removes the children of newer parameters that are at their defaults. */
    void leaveOutThoseAtDefault (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& treeState);

    /** In a whole project's tree, adds a child at its default for each newer parameter it lacks. */
    void defaultThoseMissingFromAWholeProject (juce::ValueTree& restored);
}
