#include <gtest/gtest.h>

#include "BuiltClap.h"

#include <string>
#include <thread>
#include <vector>

// The cases that need nothing but the built .clap and the CLAP headers: they run on Linux with
// the hosted tests and, cross-built, against the Windows .clap under Wine.

using namespace BuiltClap;

TEST (HostedCLAP, FactoryDescribesOneStereoDelayUnderItsFixedId)
{
    const auto* factory = module().factory();
    ASSERT_NE (factory, nullptr) << module().error();
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, id);
    EXPECT_STREQ (descriptor->name, "Trevask Ping Pong");
    EXPECT_STREQ (descriptor->vendor, "Nolvane");
    EXPECT_STREQ (descriptor->version, "1.0.0");
    EXPECT_EQ (std::string (descriptor->url).rfind ("https://", 0), 0u) << descriptor->url;

    std::vector<std::string> features;

    for (auto* const* feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "delay", "stereo" }));
}

// Automation lands on its sample, inside a block: the bypass switched on at frame 1200 of a
// 256-sample block stream, inside a burst of noise, passes the input untouched from that frame
// on, and not before.
TEST (HostedCLAP, AParameterEventTakesEffectAtItsFrame)
{
    const auto clap = newInstance();
    ASSERT_NE (clap, nullptr);
    constexpr uint32_t switchFrame = 1200;

    const auto input = clicksAndNoise (4000);
    const auto output = clap->render (input, { { idOf (*clap, "Bypass"), 1.0, switchFrame } }, {});
    ASSERT_EQ (output.size(), 2u);

    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_NE (output[c][switchFrame - 1], input[c][switchFrame - 1]) << "channel " << c;

        for (auto i = switchFrame; i < input[c].size(); ++i)
            ASSERT_EQ (output[c][i], input[c][i]) << "channel " << c << ", frame " << i;
    }
}

// What a project saves for an instance restores every value, and saves again to the same bytes.
TEST (HostedCLAP, SavedStateRoundTrips)
{
    const auto first = newInstance();
    ASSERT_NE (first, nullptr);
    const std::pair<const char*, double> settings[] { { "Delay", 1.25 }, { "Mix", 0.25 }, { "Sync", 1.0 }, { "Presets", 4.0 } };
    std::vector<ParameterChange> changes;

    for (const auto& [name, value] : settings)
        changes.push_back ({ idOf (*first, name), value });

    first->flush (changes);
    const auto saved = first->save();
    ASSERT_FALSE (saved.empty());

    const auto second = newInstance();
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (second->load (saved));
    EXPECT_EQ (second->save(), saved);

    for (const auto& [name, value] : settings)
        EXPECT_NEAR (second->value (idOf (*second, name)), value, 1.0e-6) << name;
}

// Two instances in one process, each on an audio thread of its own at the same time, sound as
// an instance of each does alone.
TEST (HostedCLAP, TwoInstancesPlayTogetherAsEachAlone)
{
    const auto input = clicksAndNoise (20000);
    const std::pair<const char*, double> delays[] { { "short", 0.1 }, { "long", 0.25 } };

    const auto newInstanceWithDelay = [] (double delay)
    {
        auto instance = newInstance();

        if (instance != nullptr)
            instance->flush ({ { idOf (*instance, "Delay"), delay } });

        return instance;
    };

    std::vector<Channels> alone;
    std::vector<std::unique_ptr<ClapInstance>> instances;

    for (const auto& [what, delay] : delays)
    {
        const auto soloist = newInstanceWithDelay (delay);
        ASSERT_NE (soloist, nullptr);
        alone.push_back (soloist->render (input, {}, {}));
        instances.push_back (newInstanceWithDelay (delay));
        ASSERT_NE (instances.back(), nullptr);
    }

    std::vector<Channels> together (instances.size());
    {
        std::vector<std::thread> tracks;

        for (size_t i = 0; i < instances.size(); ++i)
            tracks.emplace_back ([&, i] { together[i] = instances[i]->render (input, {}, {}); });

        for (auto& track : tracks)
            track.join();
    }

    for (size_t i = 0; i < instances.size(); ++i)
        EXPECT_EQ (together[i], alone[i]) << delays[i].first;

    EXPECT_NE (alone[0], alone[1]);
}
