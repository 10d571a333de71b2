/*
 * Checks the processor's parameters as a host meets them. The first test compares order, names,
 * ranges and defaults with a list written out here; the second pushes values beyond both ends of
 * each range by three routes and expects the nearer end. The expected figures stand apart from the
 * parameter table, so a change to a range or default has to be made here as well.
 */
#include "ParameterTable.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

TEST (Parameters, InHostOrderWithRangesAndDefaults)
{
    struct Expected { const char* id; const char* name; float minimum, maximum, defaultValue, normalisedDefault; };
    // The last column is the default's place in its range, (default - minimum) / (maximum -
    // minimum). Delay gives 0.4 / 2 = 0.2 and feedback 0.7 / 0.9, while presets starts at 1, its
    // minimum, and so gives 0.
    const Expected expected[] = {
        { "balance",   "Balance",   0.0f, 1.0f,  1.0f, 1.0f },
        { "delay",     "Delay",     0.0f, 2.0f,  0.4f, 0.2f },
        { "feedback",  "Feedback",  0.0f, 0.9f,  0.7f, 0.7f / 0.9f },
        { "lfo",       "Lfo",       0.0f, 1.0f,  0.8f, 0.8f },
        { "frequency", "Frequency", 0.0f, 5.0f,  2.0f, 0.4f },
        { "mix",       "Mix",       0.0f, 1.0f,  0.5f, 0.5f },
        { "sync",      "Sync",      0.0f, 1.0f,  0.0f, 0.0f },
        { "bypass",    "Bypass",    0.0f, 1.0f,  0.0f, 0.0f },
        { "presets",   "Presets",   1.0f, 10.0f, 1.0f, 0.0f },
        { "changes",   "Changes",   0.0f, 2.0f,  0.0f, 0.0f },   // new ones only at the end: hosts number them in this order
        { "feel",      "Feel",      0.0f, 2.0f,  0.0f, 0.0f },
    };

    PingPongDelayAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must hold before the loop, which indexes the processor's parameters by position in the
    // expected list.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, expected[i].minimum);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, expected[i].maximum);
        // The tree's raw value is in the parameter's own units, whereas getValue() below is
        // normalised to 0 to 1. Both are checked, so a wrong mapping between the two shows up.
        EXPECT_FLOAT_EQ (processor.treeState.getRawParameterValue (expected[i].id)->load(), expected[i].defaultValue);
        EXPECT_NEAR (parameter->getValue(), expected[i].normalisedDefault, 1.0e-6f) << expected[i].id;
        EXPECT_TRUE (parameter->isAutomatable());
    }

    // The processor's own copies must agree with the defaults before any host has set a value or
    // any block has run.
    EXPECT_FALSE (processor.bypassed.load());
    EXPECT_FALSE (processor.syncEnabled.load());
    EXPECT_EQ (processor.presetIndex.load(), 1);
}

TEST (Parameters, ValuesFromOutsideTheirRangesAreClamped)
{
    // Hosts send normalised values outside 0 to 1, with or without telling the listeners, and a
    // foreign or damaged project holds real values outside the ranges: each ends at the nearer end.
    struct Range { const char* id; float minimum, maximum; };
    const Range ranges[] = {
        { "balance", 0.0f, 1.0f }, { "delay", 0.0f, 2.0f }, { "feedback", 0.0f, 0.9f }, { "lfo", 0.0f, 1.0f },
        { "frequency", 0.0f, 5.0f }, { "mix", 0.0f, 1.0f }, { "sync", 0.0f, 1.0f }, { "bypass", 0.0f, 1.0f },
        { "presets", 1.0f, 10.0f }, { "changes", 0.0f, 2.0f }, { "feel", 0.0f, 2.0f },
    };

    enum class Way { notifyingHost, withoutNotifying, savedState };

    // The first two ways use the normalised value and ignore the real one; the saved state uses
    // the real value alone.
    const auto send = [] (PreparedProcessor& p, const char* id, Way way, float normalised, float real)
    {
        auto* parameter = p.processor.treeState.getParameter (id);

        if (way == Way::notifyingHost)
            parameter->setValueNotifyingHost (normalised);
        else if (way == Way::withoutNotifying)
            parameter->setValue (normalised);
        else
        {
            // A state holding a single parameter, packed into the binary form that JUCE hosts
            // store. The root's name and the PARAM child with its id and value must match what the
            // processor looks for, or nothing would be restored.
            juce::XmlElement root ("TrevaskSettingsState");
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", (double) real);
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (root, block);
            p.processor.setStateInformation (block.getData(), (int) block.getSize());
        }
    };

    // What the parameter itself holds, which the audio path reads: a host that does not notify
    // leaves the tree's copy behind until the next notification.
    const auto stored = [] (PreparedProcessor& p, const char* id)
    {
        auto* parameter = p.processor.treeState.getParameter (id);

        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            return floatParameter->get();

        // The cast is to a reference, so a parameter that is neither a float nor an int one throws
        // instead of being read through a null pointer.
        return (float) dynamic_cast<juce::AudioParameterInt&> (*parameter).get();
    };

    for (const auto& range : ranges)
    {
        for (const auto way : { Way::notifyingHost, Way::withoutNotifying, Way::savedState })
        {
            // Each pair holds a normalised value and a real one beyond the same end, one just
            // outside and one very far. For delay, 0 to 2, the near pairs are -1 with -5 and 2
            // with 7.
            const std::pair<float, float> outside[] = { { -1.0f, range.minimum - 5.0f }, { -1.0e9f, -1.0e9f },
                                                        { 2.0f, range.maximum + 5.0f },  { 1.0e9f, 1.0e9f } };

            for (const auto& [normalised, real] : outside)
            {
                // A new processor each time, so a value clamped in an earlier round cannot make
                // this one pass.
                PreparedProcessor p;
                send (p, range.id, way, normalised, real);
                // The sign of the normalised value tells which end is due. Equality is exact,
                // because clamping should give the end itself and not a value near it.
                EXPECT_EQ (stored (p, range.id), normalised < 0.0f ? range.minimum : range.maximum)
                    << range.id << ", way " << (int) way << ", normalised " << normalised << ", real " << real;
            }
        }
    }
}
