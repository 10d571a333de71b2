/*
 * Trims newer parameters from a state tree before saving and fills them in after restoring, both
 * driven by savedAtDefault in parameterTable. Both functions change the caller's tree in place,
 * without undo.
 */
#include "NewerParameters.h"

#include "ParameterTable.h"

namespace NewerParameters
{
namespace
{
    bool holds (const juce::ValueTree& tree, const char* id)
    {
        return tree.getChildWithProperty ("id", juce::String (id)).isValid();
    }

    bool isWholeProject (const juce::ValueTree& restored)
    {
        for (const auto& row : parameterTable)
            if (row.savedAtDefault && ! holds (restored, row.id))
                return false;

        return true;
    }
}

void leaveOutThoseAtDefault (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& treeState)
{
    // Walking the table rather than the children lets a child be removed without upsetting the
    // loop.
    for (const auto& row : parameterTable)
    {
        if (row.savedAtDefault)
            continue;

        const auto* parameter = treeState.getParameter (row.id);
        auto child = state.getChildWithProperty ("id", juce::String (row.id));

        // The live parameter is compared, not the child's stored value, and exactly: a value just
        // off the default stays saved.
        if (child.isValid() && parameter != nullptr && parameter->getValue() == parameter->getDefaultValue())
            state.removeChild (child, nullptr);
    }
}

void defaultThoseMissingFromAWholeProject (juce::ValueTree& restored)
{
    if (! isWholeProject (restored))
        return;

    for (const auto& row : parameterTable)
    {
        if (row.savedAtDefault || holds (restored, row.id))
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", juce::String (row.id), nullptr);
        // The plain value is stored, not the normalised one.
        child.setProperty ("value", (double) row.defaultValue, nullptr);
        restored.appendChild (child, nullptr);
    }
}
}
