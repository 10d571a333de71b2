#include "RestoreChecks.h"

#include "SavedStateBlock.h"

#include <cmath>

bool hasRepeatedAttributes (const juce::XmlElement& element)
{
    // Not well-formed XML, though the framework's parser takes it: the tree would hold one "id"
    // and the next save write another, so such a block is refused like any other damaged one.
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    names.removeDuplicates (false);

    if (names.size() != element.getNumAttributes())
        return true;

    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttributes (*child))
            return true;

    return false;
}

void dropUnreadableValues (juce::ValueTree& restored)
{
    // "nan" or "inf" would reach the switches' integer conversion; such a value counts as absent,
    // so the parameter takes its default, as it does for a child without a value. An exponent
    // too long for the framework's parser is checked first, before anything parses it.
    for (auto child : restored)
    {
        if (! child.hasProperty ("value"))
            continue;

        const auto text = child["value"].toString();

        if (! (hasReadableExponent (text) && std::isfinite (text.getDoubleValue())))
            child.removeProperty ("value", nullptr);
    }
}

void keepParametersMissingFrom (juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& treeState)
{
    // A block from an older or foreign version may lack some parameters. The framework would
    // reset those to their defaults; they keep their current values instead, written after the
    // restored children in ID order, so the next save lists them too.
    juce::StringArray missing;

    for (auto* parameter : treeState.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! restored.getChildWithProperty ("id", ranged->getParameterID()).isValid())
                missing.add (ranged->getParameterID());

    missing.sort (false);

    for (const auto& id : missing)
    {
        const auto* parameter = treeState.getParameter (id);
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", (double) parameter->convertFrom0to1 (parameter->getValue()), nullptr);
        restored.appendChild (child, nullptr);
    }
}
