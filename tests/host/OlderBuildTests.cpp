#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugins.h"
#include "HostedVst3State.h"
#include "PresetFileParts.h"
#include "TempoPlayHead.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

/*  A project saved by this build, opened in a build from before Changes and Feel (what many
    musicians still run), the way a DAW built on the framework hands it over. That build must
    take the nine parameters it knows, play as it always did, and keep the two choices it does not
    know, so the project comes back whole when it is opened here again.

    The older bundle is built from the repository's history by tests/hosts/older.sh, which names
    it in TREVASK_OLDER_VST3_BUNDLE; without it these cases are skipped. */
namespace
{
    using namespace HostedPlugins;

    const juce::StringArray parametersOfEveryBuild { "Balance", "Delay", "Feedback", "Lfo", "Frequency", "Mix", "Sync", "Bypass", "Presets" };

    struct Setting
    {
        const char* name;
        float normalised;
    };

    // Sync on at 120 BPM, so the feel lengthens or shortens the echoes' spacing and is heard.
    const std::initializer_list<Setting> knobsAndSync { { "Balance", 0.5f }, { "Delay", 0.3f }, { "Feedback", 0.6f }, { "Lfo", 0.25f },
                                                        { "Frequency", 0.4f }, { "Mix", 0.7f }, { "Sync", 1.0f }, { "Presets", 5.0f / 9.0f } };

    const std::initializer_list<Setting> choicesAtDefault { { "Changes", 0.0f }, { "Feel", 0.0f } };

    struct Choices
    {
        const char* what;
        float changes, feel;                 // normalised, as the host sets them
        double savedChanges, savedFeel;      // as the block stores them
    };

    void PrintTo (const Choices& choices, std::ostream* stream) { *stream << choices.what; }

    void apply (juce::AudioPluginInstance& plugin, std::initializer_list<Setting> settings)
    {
        for (const auto& setting : settings)
            setNormalised (plugin, setting.name, setting.normalised);
    }

    juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& hostState)
    {
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin)
    {
        constexpr int blockSize = 256;
        TempoPlayHead playHead (120.0);
        plugin.setPlayHead (&playHead);
        plugin.prepareToPlay (48000.0, blockSize);
        auto buffer = makeTestSignal (72000);
        process (plugin, buffer, blockSize);
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
        return buffer;
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return largest;
    }

    juce::String olderBundle()
    {
        return juce::SystemStats::getEnvironmentVariable ("TREVASK_OLDER_VST3_BUNDLE", {});
    }

    /** A project saved here with the choices set, and the older build that has restored it. */
    class OlderBuild  : public ::testing::TestWithParam<Choices>
    {
    protected:
        void SetUp() override
        {
            if (olderBundle().isEmpty())
                GTEST_SKIP() << "TREVASK_OLDER_VST3_BUNDLE names no bundle; tests/hosts/older.sh builds one from the repository's history";

            older = loadPlugin (format, olderBundle());
            ASSERT_NE (older, nullptr) << olderBundle().toStdString();
            // Against a build that knows the choices, every case here would prove nothing.
            ASSERT_EQ (findParameter (*older, "Changes"), nullptr) << olderBundle().toStdString() << " is not from before the choices";
            ASSERT_EQ (findParameter (*older, "Feel"), nullptr) << olderBundle().toStdString() << " is not from before the choices";

            today = loadPlugin (format, TREVASK_VST3_BUNDLE);
            ASSERT_NE (today, nullptr);
            apply (*today, knobsAndSync);
            apply (*today, { { "Changes", GetParam().changes }, { "Feel", GetParam().feel } });

            savedToday = hostStateOf (*today);
            restore (*older, savedToday);
        }

        juce::VST3PluginFormat format;
        std::unique_ptr<juce::AudioPluginInstance> today, older;
        juce::MemoryBlock savedToday;
    };
}

TEST_P (OlderBuild, ReadsTheNineParametersItKnows)
{
    for (const auto& name : parametersOfEveryBuild)
        EXPECT_NEAR (normalisedValue (*older, name), normalisedValue (*today, name), 1.0e-6f) << name;
}

TEST_P (OlderBuild, PlaysAsStepAndStraight)
{
    const auto fromOlder = render (*older);

    auto asBefore = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (asBefore, nullptr);
    apply (*asBefore, knobsAndSync);
    apply (*asBefore, choicesAtDefault);

    EXPECT_EQ (largestDifference (fromOlder, render (*asBefore)), 0.0f);
    // The choices are heard here, so a build that took them would not pass the line above.
    EXPECT_GT (largestDifference (fromOlder, render (*today)), 0.01f);
}

TEST_P (OlderBuild, KeepsTheChoicesItDoesNotKnowForTheNextSave)
{
    const auto savedByOlder = hostStateOf (*older);
    const auto blockOfOlder = HostedVst3State::pluginBlockOf (*older);
    // Nothing is lost or rewritten on the way through: the block is the one saved here.
    EXPECT_EQ (blockOfOlder, HostedVst3State::pluginBlockOf (*today))
        << blockOfOlder.toString() << "\nagainst\n" << HostedVst3State::pluginBlockOf (*today).toString();

    const auto values = PresetFileParts::parameterValuesOf (blockOfOlder);
    EXPECT_EQ (values.count ("changes"), 1u);
    EXPECT_EQ (values.count ("feel"), 1u);

    if (values.count ("changes") == 1 && values.count ("feel") == 1)
    {
        EXPECT_EQ (values.at ("changes"), GetParam().savedChanges);
        EXPECT_EQ (values.at ("feel"), GetParam().savedFeel);
    }

    // Opened here again, the project has its choices back.
    auto reopened = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (reopened, nullptr);
    restore (*reopened, savedByOlder);

    for (const auto& name : parametersOfEveryBuild)
        EXPECT_NEAR (normalisedValue (*reopened, name), normalisedValue (*today, name), 1.0e-6f) << name;

    EXPECT_EQ (normalisedValue (*reopened, "Changes"), GetParam().changes);
    EXPECT_EQ (normalisedValue (*reopened, "Feel"), GetParam().feel);
}

INSTANTIATE_TEST_SUITE_P (ChoicesSetToday, OlderBuild,
                          ::testing::Values (Choices { "Smooth, dotted", 0.5f, 0.5f, 1.0, 1.0 },
                                             Choices { "Tape, triplet", 1.0f, 1.0f, 2.0, 2.0 }),
                          [] (const auto& instantiation) { return juce::String (instantiation.param.what).removeCharacters (", ").toStdString(); });
