#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Checks and repairs of a restored parameter tree, between reading the block and handing the
    tree to the framework. A host hands us whatever its project file holds. */

/** True when an element repeats an attribute: not well-formed, though the framework's parser
    takes it, and it would not survive a save. Such a block is refused. */
bool hasRepeatedAttributes (const juce::XmlElement& element);

/** Removes values that cannot be read ("nan", "inf", an exponent too long for the framework's
    number parser), so those parameters take their defaults as if the value were absent. */
void dropUnreadableValues (juce::ValueTree& restored);

/** Adds a child, with its current value, for every parameter the tree lacks, after the restored
    children in ID order: the framework would otherwise reset those to their defaults. */
void keepParametersMissingFrom (juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& treeState);
