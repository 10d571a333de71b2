#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "BuiltClap.h"
#include "HostedVst3State.h"
#include "RenderTool.h"
#include "X11ParentWindow.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <set>
#include <thread>

// The built .clap, loaded the way a CLAP host loads it, against the CLAP headers alone. What the
// tests expect of it comes from the VST3 build of the same sources, through the framework's
// hosting, and from the project's renderer, so they hold for any set of parameters.

using namespace BuiltClap;

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::AudioPluginFormat& format)
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, TREVASK_VST3_BUNDLE);

        if (descriptions.isEmpty())
            return {};

        juce::String error;
        return format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    }

    juce::AudioBuffer<float> toBuffer (const Channels& channels)
    {
        juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, channels[(size_t) c].data(), buffer.getNumSamples());

        return buffer;
    }

    /** The same input through the project's renderer, with settings by ID in plain units. */
    Channels renderWithToolAt (const Channels& input, const juce::StringArray& settings, double bpm, uint32_t blockSize)
    {
        juce::StringArray options { "--block", juce::String (blockSize), "--tail", "0", "--bpm", juce::String (bpm) };

        for (const auto& setting : settings)
            options.addArray ({ "--set", setting });

        const auto rendered = renderWithTool (toBuffer (input), options);
        Channels channels;

        for (int c = 0; c < rendered.getNumChannels(); ++c)
            channels.emplace_back (rendered.getReadPointer (c), rendered.getReadPointer (c) + rendered.getNumSamples());

        return channels;
    }

    juce::MemoryBlock toMemoryBlock (const std::vector<uint8_t>& bytes)  { return { bytes.data(), bytes.size() }; }

    /** A parameter's normalised value in the plain units the CLAP build reports. */
    double plainValue (const clap_param_info& info, double normalised)
    {
        return info.min_value + normalised * (info.max_value - info.min_value);
    }
}

/** A CLAP instance and a VST3 instance of the same sources side by side, as the two builds. */
class HostedCLAPBesideVST3  : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (vst3, nullptr);
        ASSERT_NE (clap, nullptr);
    }

    juce::VST3PluginFormat format;
    const std::unique_ptr<juce::AudioPluginInstance> vst3 = loadVst3 (format);
    const std::unique_ptr<ClapInstance> clap = newInstance();
};

TEST_F (HostedCLAPBesideVST3, PortsAreThoseOfTheVST3)
{

    const auto* audioPorts = clap->extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (audioPorts, nullptr);

    for (const auto& [isInput, vst3Channels] : { std::pair { true, vst3->getMainBusNumInputChannels() },
                                                std::pair { false, vst3->getMainBusNumOutputChannels() } })
    {
        SCOPED_TRACE (isInput ? "input" : "output");
        ASSERT_EQ (audioPorts->count (clap->get(), isInput), 1u);
        clap_audio_port_info port {};
        ASSERT_TRUE (audioPorts->get (clap->get(), 0, isInput, &port));
        EXPECT_EQ ((int) port.channel_count, vst3Channels);
        EXPECT_STREQ (port.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (port.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    }

    // Notes pass through as in the VST3: one MIDI port each way.
    const auto* notePorts = clap->extension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notePorts, nullptr);
    EXPECT_EQ (notePorts->count (clap->get(), true), vst3->acceptsMidi() ? 1u : 0u);
    EXPECT_EQ (notePorts->count (clap->get(), false), vst3->producesMidi() ? 1u : 0u);
}

TEST_F (HostedCLAPBesideVST3, EveryParameterReadsAsInTheVST3)
{
    const auto infos = clap->parameters();
    const auto& vst3Parameters = vst3->getParameters();
    ASSERT_EQ (infos.size(), (size_t) vst3Parameters.size());

    for (size_t i = 0; i < infos.size(); ++i)
    {
        const auto& info = infos[i];
        auto* vst3Parameter = vst3Parameters[(int) i];
        SCOPED_TRACE (info.name);

        EXPECT_EQ (juce::String (info.name), vst3Parameter->getName (100));
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, vst3Parameter->isAutomatable());

        // The parameter a VST3 host takes as its bypass is the one a CLAP host merges with its own.
        const auto isHostBypass = vst3Parameter == vst3->getBypassParameter();
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, isHostBypass);

        if (isHostBypass)
        {
            EXPECT_NE (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
            EXPECT_EQ (info.min_value, 0.0);
            EXPECT_EQ (info.max_value, 1.0);
        }
        EXPECT_NEAR (info.default_value, plainValue (info, vst3Parameter->getDefaultValue()), 1.0e-6);
        EXPECT_NEAR (clap->value (info.id), info.default_value, 1.0e-6);

        // Whole-number settings: the same number of them, reported as whole numbers.
        if (vst3Parameter->isDiscrete())
        {
            EXPECT_EQ (info.min_value, std::round (info.min_value));
            EXPECT_EQ ((int) std::lround (info.max_value - info.min_value) + 1, vst3Parameter->getNumSteps());
        }

        for (const auto normalised : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
        {
            const auto text = clap->text (info.id, plainValue (info, normalised));
            EXPECT_EQ (juce::String (text), vst3Parameter->getText (normalised, 1024)) << "at " << normalised;

            const auto read = clap->valueForText (info.id, text);
            ASSERT_TRUE (read.has_value()) << text;
            EXPECT_NEAR (*read, plainValue (info, vst3Parameter->getValueForText (text)), 1.0e-5) << text;
        }
    }
}

TEST_F (HostedCLAPBesideVST3, ReportsTheLatencyAndTailOfTheVST3)
{
    vst3->prepareToPlay (48000.0, 512);

    const auto* latency = clap->extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ ((int) latency->get (clap->get()), vst3->getLatencySamples());

    const auto tail = clap->tailWhileActive (48000.0);
    EXPECT_GT (tail, 0u);
    EXPECT_NEAR ((double) tail, 48000.0 * vst3->getTailLengthSeconds(), 1.0);
    vst3->releaseResources();
}

namespace
{
    struct RenderCase
    {
        const char* what;
        std::vector<std::pair<const char*, double>> settings;   // parameter name, plain value
        double bpm;
    };

    // The sync rows prove the tempo reaches the plug-in through the host's transport: at any
    // other tempo the echoes would land elsewhere.
    const RenderCase renderCases[]
    {
        { "defaults", {}, 120.0 },
        { "short delay, both sides", { { "Delay", 0.1 }, { "Feedback", 0.45 }, { "Balance", 0.5 } }, 120.0 },
        { "swept tone, wet", { { "Delay", 0.23 }, { "Lfo", 0.3 }, { "Frequency", 4.5 }, { "Mix", 0.9 } }, 120.0 },
        { "sync at 90 BPM", { { "Sync", 1.0 }, { "Delay", 0.3 } }, 90.0 },
        { "sync at 150 BPM", { { "Sync", 1.0 }, { "Delay", 0.3 } }, 150.0 },
    };
}

TEST (HostedCLAP, RendersClicksAndNoiseAsTheRendererDoes)
{
    constexpr uint32_t blockSize = 256;
    const auto input = clicksAndNoise (30000);

    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (c.what);
        const auto clap = newInstance();
        ASSERT_NE (clap, nullptr);

        std::vector<ParameterChange> changes;
        juce::StringArray toolSettings;

        for (const auto& [name, value] : c.settings)
        {
            changes.push_back ({ idOf (*clap, name), value });
            toolSettings.add (juce::String (name).toLowerCase() + "=" + juce::String (value));
        }

        clap->flush (changes);
        const auto hosted = clap->render (input, {}, { 48000.0, blockSize, c.bpm });
        const auto expected = renderWithToolAt (input, toolSettings, c.bpm, blockSize);
        ASSERT_EQ (hosted.size(), expected.size());
        ASSERT_EQ (hosted.front().size(), expected.front().size());

        EXPECT_LT (largestDifference (hosted, expected), 1.0e-5f);
        EXPECT_GT (largestDifference (hosted, input), 0.05f);   // the effect is heard, not passed through
    }
}

// A project saved with the VST3 opens in the CLAP build with the same values and bytes, and
// the other way round.
TEST (HostedCLAP, SavedStateIsTheVST3sBlockBothWays)
{
    juce::VST3PluginFormat format;
    const auto first = newInstance();
    ASSERT_NE (first, nullptr);
    first->flush ({ { idOf (*first, "Delay"), 1.25 }, { idOf (*first, "Sync"), 1.0 }, { idOf (*first, "Presets"), 4.0 } });
    const auto saved = first->save();
    ASSERT_FALSE (saved.empty());

    // VST3 to CLAP, every parameter at a value of its own.
    const auto vst3 = loadVst3 (format);
    ASSERT_NE (vst3, nullptr);
    const auto& vst3Parameters = vst3->getParameters();
    juce::Random random (11);

    for (auto* parameter : vst3Parameters)
        parameter->setValueNotifyingHost (random.nextFloat());

    const auto vst3Block = HostedVst3State::pluginBlockOf (*vst3);
    ASSERT_GT (vst3Block.getSize(), 0u);
    const auto fromVst3 = newInstance();
    ASSERT_NE (fromVst3, nullptr);
    ASSERT_TRUE (fromVst3->load ({ static_cast<const uint8_t*> (vst3Block.getData()),
                                   static_cast<const uint8_t*> (vst3Block.getData()) + vst3Block.getSize() }));
    EXPECT_EQ (toMemoryBlock (fromVst3->save()), vst3Block);

    const auto infos = fromVst3->parameters();
    ASSERT_EQ (infos.size(), (size_t) vst3Parameters.size());

    // Each setting reads as it does in the VST3 (the switches and presets as the whole numbers saved).
    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_EQ (juce::String (fromVst3->text (infos[i].id, fromVst3->value (infos[i].id))),
                   vst3Parameters[(int) i]->getCurrentValueAsText()) << infos[i].name;

    // And back: the CLAP's block restores in the VST3.
    const auto backInVst3 = loadVst3 (format);
    ASSERT_NE (backInVst3, nullptr);
    HostedVst3State::restoreFrom (*backInVst3, toMemoryBlock (saved));
    EXPECT_EQ (HostedVst3State::pluginBlockOf (*backInVst3), toMemoryBlock (saved));
}

// The editor in a host window under the X server: the wrapper runs the framework's messages,
// and so the window's animation, from the host's timer.
TEST (HostedCLAP, EditorOpensAtItsSizeAndAnimatesOnTheHostsTimer)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (the tests run under xvfb-run)";

    const auto clap = newInstance();
    ASSERT_NE (clap, nullptr);
    EXPECT_EQ (clap->host().numTimers(), 1);
    EXPECT_GT (clap->host().timerPeriodMs(), 0);

    const auto* gui = clap->extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    ASSERT_TRUE (gui->is_api_supported (clap->get(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->create (clap->get(), CLAP_WINDOW_API_X11, false));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (clap->get(), &width, &height));
    EXPECT_EQ (width, 640u);
    EXPECT_EQ (height, 480u);

    {
        const X11ParentWindow parent ((int) width, (int) height);
        ASSERT_TRUE (parent.isOpen());
        clap_window window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent.id();
        ASSERT_TRUE (gui->set_parent (clap->get(), &window));
        ASSERT_TRUE (gui->show (clap->get()));

        clap->host().runMainThreadFor (std::chrono::milliseconds (1500));
        const auto before = parent.capture();
        clap->host().runMainThreadFor (std::chrono::milliseconds (600));
        const auto after = parent.capture();

        ASSERT_EQ (before.size(), (size_t) (width * height));
        const auto changed = std::inner_product (before.begin(), before.end(), after.begin(), size_t { 0 }, std::plus<>(), std::not_equal_to<>());
        EXPECT_GT (changed, before.size() / 100) << "pixels that changed in 0.6 s";
        EXPECT_GT (std::set<uint32_t> (after.begin(), after.end()).size(), 16u) << "colours shown";

        gui->hide (clap->get());
        gui->destroy (clap->get());
    }

    EXPECT_EQ (clap->host().errorsLogged(), std::vector<std::string> {});
}
