#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugins.h"
#include "HostedVst3State.h"
#include "PresetFileParts.h"
#include "RenderTool.h"
#include "TempoPlayHead.h"
#include "WavFiles.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using namespace HostedPlugins;

    // Hosts see the parameters by name; VST3 turns the string IDs into numbers.
    const juce::StringArray parameterNames { "Balance", "Delay", "Feedback", "Lfo", "Frequency", "Mix", "Sync", "Bypass", "Presets", "Changes", "Feel" };

    /** The same signal through the processor driven directly, by the project's own renderer. */
    juce::AudioBuffer<float> renderDirectly (const juce::AudioBuffer<float>& input, const juce::StringArray& settings, int blockSize)
    {
        juce::StringArray options { "--block", juce::String (blockSize), "--tail", "0" };

        for (const auto& setting : settings)
            options.addArray ({ "--set", setting });

        return renderWithTool (input, options);
    }

    void expectIdentity (juce::AudioPluginInstance& plugin)
    {
        const auto description = plugin.getPluginDescription();
        EXPECT_EQ (description.name, "Trevask Ping Pong");
        EXPECT_EQ (description.manufacturerName, "Nolvane");
        EXPECT_FALSE (description.isInstrument);
        EXPECT_EQ (plugin.getMainBusNumInputChannels(), 2);
        EXPECT_EQ (plugin.getMainBusNumOutputChannels(), 2);

        for (const auto& name : parameterNames)
            EXPECT_NE (findParameter (plugin, name), nullptr) << name;
    }

    void expectStateRoundTrip (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier, bool hostSeesRestoredValues)
    {
        auto first = loadPlugin (format, fileOrIdentifier);
        ASSERT_NE (first, nullptr);
        setNormalised (*first, "Delay", 0.625f);
        setNormalised (*first, "Mix", 0.25f);
        setNormalised (*first, "Bypass", 1.0f);

        juce::MemoryBlock saved;
        first->getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 0u);

        auto second = loadPlugin (format, fileOrIdentifier);
        ASSERT_NE (second, nullptr);
        second->setStateInformation (saved.getData(), (int) saved.getSize());

        juce::MemoryBlock savedAgain;
        second->getStateInformation (savedAgain);
        EXPECT_EQ (savedAgain, saved);

        // An LV2 host keeps its own copy of the control ports and writes it back on every run, so
        // JUCE's LV2 host would undo the restored values as soon as it processes; real LV2 hosts
        // save and restore the port values alongside the state. There only the bytes are compared.
        if (! hostSeesRestoredValues)
            return;

        EXPECT_NEAR (normalisedValue (*second, "Delay"), 0.625f, 1.0e-6f);
        EXPECT_NEAR (normalisedValue (*second, "Mix"), 0.25f, 1.0e-6f);
        EXPECT_NEAR (normalisedValue (*second, "Bypass"), 1.0f, 1.0e-6f);

        // The restored plug-in is bypassed: audio passes untouched.
        const auto input = makeTestSignal (4096);
        auto output = input;
        second->prepareToPlay (48000.0, 256);
        process (*second, output, 256);
        second->releaseResources();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << "channel " << c << " sample " << i;
    }

    /** The renderer takes its layout from the file: a mono file is rendered through a mono bus. */
    void expectSameAudioAsDirect (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier, int numChannels = 2)
    {
        constexpr int blockSize = 256;
        auto plugin = loadPlugin (format, fileOrIdentifier, 48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);

        if (numChannels == 1)
        {
            ASSERT_TRUE (plugin->setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
            ASSERT_EQ (plugin->getTotalNumInputChannels(), 1);
            ASSERT_EQ (plugin->getTotalNumOutputChannels(), 1);
        }

        TempoPlayHead playHead;
        plugin->setPlayHead (&playHead);
        setNormalised (*plugin, "Delay", 0.05f);      // 0.1 s
        setNormalised (*plugin, "Feedback", 0.5f);    // 0.45
        setNormalised (*plugin, "Balance", 0.5f);
        plugin->prepareToPlay (48000.0, blockSize);

        const auto input = makeTestSignal (24000, numChannels);
        auto hosted = input;
        process (*plugin, hosted, blockSize);
        plugin->releaseResources();

        const auto direct = renderDirectly (input, { "delay=0.1", "feedback=0.45", "balance=0.5" }, blockSize);
        ASSERT_EQ (direct.getNumSamples(), hosted.getNumSamples());
        ASSERT_EQ (direct.getNumChannels(), numChannels);

        float largestDifference = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < hosted.getNumSamples(); ++i)
                largestDifference = std::max (largestDifference, std::abs (hosted.getSample (c, i) - direct.getSample (c, i)));

        EXPECT_LT (largestDifference, 1.0e-6f);
        EXPECT_GT (hosted.getMagnitude (0, hosted.getNumSamples()), 0.1f);
    }


    void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    void processSilence (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize = 256)
    {
        juce::AudioBuffer<float> buffer (2, blockSize * numBlocks);
        buffer.clear();
        process (plugin, buffer, blockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> restoredCopy (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                                                            juce::AudioPluginInstance& source)
    {
        juce::MemoryBlock saved;
        source.getStateInformation (saved);
        auto copy = loadPlugin (format, fileOrIdentifier);

        if (copy != nullptr)
            copy->setStateInformation (saved.getData(), (int) saved.getSize());

        return copy;
    }

    /** Points HOME at a folder without .lv2 while it lives. */
    struct HomeWithoutLV2
    {
        HomeWithoutLV2()
        {
            if (const auto* home = std::getenv ("HOME"))
                savedHome = home;

            setenv ("HOME", TREVASK_LV2_DIR, 1);   // TREVASK_LV2_DIR/.lv2 does not exist
        }

        void restore()
        {
            if (savedHome.has_value())
                setenv ("HOME", savedHome->c_str(), 1);
            else
                unsetenv ("HOME");
        }

        std::optional<std::string> savedHome;
    };

    /** An LV2 host that knows the freshly built bundle, not whatever is installed under ~/.lv2.
        The framework's LV2 host loads its default folders, ~/.lv2 first, when it is constructed,
        and lilv ignores a second bundle with a URI it already knows: a copy installed by an
        earlier ./build.sh, from another checkout or an older commit, would be the one tested. So
        the default folders are loaded with HOME pointing elsewhere. */
    struct BuiltLV2Format  : private HomeWithoutLV2,
                             public juce::LV2PluginFormat
    {
        BuiltLV2Format()
        {
            restore();
            searchPathsForPlugins (juce::FileSearchPath (TREVASK_LV2_DIR), true, false);
        }
    };

    juce::File builtLV2Bundle()
    {
        return juce::File (TREVASK_LV2_DIR).getChildFile ("Trevask Ping Pong.lv2");
    }

    struct CommandResult
    {
        bool started = false;
        juce::uint32 exitCode = 0;
        juce::String output;
    };

    CommandResult runCommand (const juce::StringArray& command)
    {
        CommandResult result;
        juce::ChildProcess process;
        result.started = process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

        if (result.started)
        {
            result.output = process.readAllProcessOutput();
            // The exit code reads 0 while the process still runs: wait for it first.
            EXPECT_TRUE (process.waitForProcessToFinish (60000)) << "still running: " << command.joinIntoString (" ");
            result.exitCode = process.getExitCode();
        }

        return result;
    }

    /** lilv (through lv2info) reads the built bundle as a host does: the bundle folder and the
        system's LV2 specifications, which hold the class labels, but not ~/.lv2, where an older
        installed copy with the same URI could answer instead. */
    const juce::String lilvPath = juce::String (TREVASK_LV2_DIR) + ":/usr/local/lib/lv2:/usr/lib/lv2";

    /** The value of a "Key:   value" line of lv2info's summary, before the ports. */
    juce::String lv2infoField (const juce::String& output, const juce::String& key)
    {
        for (const auto& line : juce::StringArray::fromLines (output))
        {
            const auto trimmed = line.trim();

            if (trimmed.startsWith ("Port "))
                break;

            if (trimmed.startsWith (key + ":"))
                return trimmed.fromFirstOccurrenceOf (":", false, false).trim();
        }

        return {};
    }

    /** The description lv2info writes with -p: lilv's own re-serialisation of what it parsed, so
        the triples are checked rather than the bytes JUCE and our post-build step wrote. */
    bool descriptionHas (const juce::String& description, const juce::String& predicate, const juce::String& object)
    {
        const auto tokens = juce::StringArray::fromTokens (description.replace (";", " ; ").replace (",", " , "), " \t\r\n", "\"");

        for (int i = 0; i + 1 < tokens.size(); ++i)
            if (tokens[i] == predicate)
                for (int j = i + 1; j < tokens.size() && tokens[j] != ";" && tokens[j] != "." && tokens[j] != "[" && tokens[j] != "]"; ++j)
                    if (tokens[j] == object)
                        return true;

        return false;
    }
}

//==============================================================================
TEST (HostedVST3, ReportsIdentityAndParameters)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);
    expectIdentity (*plugin);
    EXPECT_EQ (plugin->getPluginDescription().version, "1.0.0");   // LV2 hosts do not report one
    EXPECT_EQ (plugin->getPluginDescription().category, "Fx|Delay");   // hosts that sort by sub-category list it under delays
    EXPECT_TRUE (plugin->hasEditor());

    // Hosts list every parameter a VST3 exposes, and hosts built on the framework visit each one's
    // change flag on every block: ours and nothing else, no MIDI-controller stand-ins.
    juce::StringArray namesTheHostSees;

    for (auto* parameter : plugin->getParameters())
        namesTheHostSees.add (parameter->getName (100));

    EXPECT_EQ (namesTheHostSees.joinIntoString (", "), parameterNames.joinIntoString (", "));
}

TEST (HostedVST3, ProcessesLikeTheProcessorDrivenDirectlyInStereoAndMono)
{
    juce::VST3PluginFormat format;

    for (const auto numChannels : { 2, 1 })
    {
        SCOPED_TRACE (numChannels == 1 ? "mono" : "stereo");
        expectSameAudioAsDirect (format, TREVASK_VST3_BUNDLE, numChannels);
    }
}

TEST (HostedVST3, StateRoundTrip)
{
    juce::VST3PluginFormat format;
    expectStateRoundTrip (format, TREVASK_VST3_BUNDLE, true);
}

TEST (HostedVST3, SwitchesSetBeforeTheFirstBlockSurviveASave)
{
    // A user touches the switches, the transport runs a block, the project is saved and reopened.
    juce::VST3PluginFormat format;
    auto first = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (first, nullptr);
    setNormalised (*first, "Sync", 1.0f);
    setNormalised (*first, "Bypass", 1.0f);
    setNormalised (*first, "Presets", 0.5556f);   // preset 6
    setNormalised (*first, "Delay", 0.625f);
    first->prepareToPlay (48000.0, 256);
    processSilence (*first, 1);

    const auto second = restoredCopy (format, TREVASK_VST3_BUNDLE, *first);
    ASSERT_NE (second, nullptr);
    EXPECT_NEAR (normalisedValue (*second, "Sync"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*second, "Bypass"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*second, "Presets"), 5.0f / 9.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*second, "Delay"), 0.625f, 1.0e-6f);

    // A change the host makes after a save is not reverted by anything the save queued.
    setNormalised (*first, "Sync", 0.0f);
    setNormalised (*first, "Presets", 0.0f);
    processSilence (*first, 4);
    pumpMessages();
    processSilence (*first, 4);
    EXPECT_NEAR (normalisedValue (*first, "Sync"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*first, "Presets"), 0.0f, 1.0e-6f);

    const auto third = restoredCopy (format, TREVASK_VST3_BUNDLE, *first);
    ASSERT_NE (third, nullptr);
    EXPECT_NEAR (normalisedValue (*third, "Sync"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*third, "Presets"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (normalisedValue (*third, "Bypass"), 1.0f, 1.0e-6f);
    first->releaseResources();
}

TEST (HostedVST3, NotesPassThroughTheWrapperUnchanged)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 64);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 40);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    plugin->processBlock (buffer, midi);

    std::vector<std::pair<int, juce::String>> events;

    for (const auto metadata : midi)
        events.emplace_back (metadata.samplePosition, metadata.getMessage().getDescription());

    const std::vector<std::pair<int, juce::String>> expected { { 3, "Note on C3 Velocity 100 Channel 1" },
                                                              { 40, "Note off C3 Velocity 0 Channel 1" } };
    EXPECT_EQ (events, expected);
    plugin->releaseResources();
}

TEST (HostedVST3, OneBypassAndItIsTheHostsBypassButton)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);

    int bypassCount = 0;
    for (auto* parameter : plugin->getParameters())
        bypassCount += parameter->getName (100) == "Bypass" ? 1 : 0;

    EXPECT_EQ (bypassCount, 1);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter(), findParameter (*plugin, "Bypass"));
}

TEST (HostedVST3, ParametersReadAsValuesWithUnits)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);

    const std::pair<const char*, const char*> defaults[] {
        { "Balance", "1.00" }, { "Delay", "0.40 s" }, { "Feedback", "70.0 %" }, { "Lfo", "80.0 %" },
        { "Frequency", "2.00 Hz" }, { "Mix", "50.0 %" }, { "Sync", "Off" }, { "Bypass", "Off" }, { "Presets", "Default" },
    };

    for (const auto& [name, text] : defaults)
    {
        auto* parameter = findParameter (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getCurrentValueAsText(), text) << name;
    }

    auto* presets = findParameter (*plugin, "Presets");
    EXPECT_EQ (presets->getText (presets->getValueForText ("Slapback"), 100), "Slapback");
    auto* delay = findParameter (*plugin, "Delay");
    EXPECT_NEAR (delay->getValueForText ("250 ms"), 0.125f, 1.0e-6f);
}

TEST (HostedLV2, ManifestCarriesTheAbsoluteUri)
{
    const auto manifest = juce::File (TREVASK_LV2_DIR).getChildFile ("Trevask Ping Pong.lv2/manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains (juce::String ("<") + TREVASK_LV2_URI + ">")) << manifest;
    EXPECT_TRUE (juce::URL (TREVASK_LV2_URI).isWellFormed());
    EXPECT_TRUE (juce::String (TREVASK_LV2_URI).startsWith ("https://"));
}

// What a musician's host shows in its plug-in list: lilv, the library Ardour, Carla and most LV2
// hosts load bundles with, reads the bundle as built (the one ./build.sh installs) and finds it
// among the delays, by a maintainer with no file:// e-mail, under the project's licence.
TEST (HostedLV2, CatalogueShowsADelayWithItsMakerAndLicence)
{
    const auto info = runCommand ({ "env", "LV2_PATH=" + lilvPath, "lv2info", TREVASK_LV2_URI });
    ASSERT_TRUE (info.started);
    ASSERT_NE (info.exitCode, 127u) << "lv2info not found: install the Debian package lilv-utils (./test.sh does)";
    ASSERT_EQ (info.exitCode, 0u) << info.output;

    // lilv reports syntax errors and bad data on stderr, read here with stdout, naming the file.
    for (const auto& line : juce::StringArray::fromLines (info.output))
    {
        if (line.containsIgnoreCase ("error") || line.containsIgnoreCase ("warning"))
            EXPECT_FALSE (line.contains ("Trevask")) << line;
    }

    EXPECT_EQ (juce::URL (lv2infoField (info.output, "Bundle")).getLocalFile(), builtLV2Bundle()) << info.output;
    EXPECT_EQ (lv2infoField (info.output, "Name"), "Trevask Ping Pong");
    EXPECT_EQ (lv2infoField (info.output, "Class"), "Delay Plugin") << info.output;
    EXPECT_EQ (lv2infoField (info.output, "Author"), "Nolvane");
    EXPECT_EQ (lv2infoField (info.output, "Author Homepage"), TREVASK_MAKER_URL);

    if (juce::String (TREVASK_MAKER_EMAIL).isEmpty())
        EXPECT_FALSE (info.output.contains ("Author Email")) << info.output;
    else
        EXPECT_EQ (lv2infoField (info.output, "Author Email"), juce::String ("mailto:") + TREVASK_MAKER_EMAIL);

    // With -p, lv2info writes lilv's own re-serialisation of the plug-in's data instead.
    const juce::TemporaryFile described (".ttl");
    const auto written = runCommand ({ "env", "LV2_PATH=" + lilvPath, "lv2info", "-p", described.getFile().getFullPathName(), TREVASK_LV2_URI });
    ASSERT_TRUE (written.started);
    ASSERT_EQ (written.exitCode, 0u) << written.output;

    const auto description = described.getFile().loadFileAsString();
    ASSERT_TRUE (description.contains (TREVASK_LV2_URI)) << description;
    EXPECT_TRUE (descriptionHas (description, "a", "lv2:DelayPlugin")) << description;
    EXPECT_TRUE (descriptionHas (description, "a", "lv2:Plugin")) << description;
    EXPECT_TRUE (descriptionHas (description, "doap:license", juce::String ("<") + TREVASK_LICENSE_URI + ">")) << description;
    EXPECT_FALSE (description.contains ("foaf:mbox <file:")) << description;
    EXPECT_FALSE (description.contains ("foaf:mbox <>")) << description;
}

// JUCE's own LV2 host files it under the class's label too.
TEST (HostedLV2, JuceHostSeesTheDelayClass)
{
    BuiltLV2Format format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, TREVASK_LV2_URI);
    ASSERT_EQ (descriptions.size(), 1);
    EXPECT_EQ (descriptions[0]->category, "Delay Plugin");
}

namespace
{
    /** The Turtle files of the built bundle that the post-build step edits. */
    constexpr const char* lv2TurtleFiles[] { "manifest.ttl", "dsp.ttl", "ui.ttl" };

    struct ScratchFolder
    {
        ScratchFolder()  { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
        const juce::File folder = juce::File::createTempFile ({});
    };

    /** Runs the LV2 post-build step, as the build does, over the Turtle files in a folder. */
    CommandResult runMetadataStep (const juce::File& bundle)
    {
        return runCommand ({ TREVASK_CMAKE_COMMAND,
                             "-DBUNDLE=" + bundle.getFullPathName(),
                             juce::String ("-DPLUGIN_URI=") + TREVASK_LV2_URI,
                             juce::String ("-DMAKER_EMAIL=") + TREVASK_MAKER_EMAIL,
                             juce::String ("-DLICENSE_URI=") + TREVASK_LICENSE_URI,
                             "-P", TREVASK_LV2_METADATA_SCRIPT });
    }
}

// The post-build step runs after every link of the LV2 target; run once more over the built files,
// it must leave them byte for byte as they are.
TEST (HostedLV2, MetadataStepIsIdempotent)
{
    ScratchFolder scratch;
    const auto& copy = scratch.folder;
    ASSERT_TRUE (copy.isDirectory());

    for (const auto* name : lv2TurtleFiles)
        ASSERT_TRUE (builtLV2Bundle().getChildFile (name).copyFileTo (copy.getChildFile (name))) << name;

    const auto step = runMetadataStep (copy);
    ASSERT_TRUE (step.started);
    ASSERT_EQ (step.exitCode, 0u) << step.output;

    for (const auto* name : lv2TurtleFiles)
    {
        juce::MemoryBlock built, again;
        ASSERT_TRUE (builtLV2Bundle().getChildFile (name).loadFileAsData (built));
        ASSERT_TRUE (copy.getChildFile (name).loadFileAsData (again));
        EXPECT_TRUE (again == built) << name << " changed on a second run; it now reads:\n" << again.toString();
    }
}

// When the framework's Turtle no longer reads as the step expects, the build must stop and say
// where, rather than ship a bundle the step silently failed to mend.
TEST (HostedLV2, MetadataStepStopsWhenTheFrameworksTextIsMissing)
{
    struct Case
    {
        const char* file;
        const char* framework;   // text of the built file the step relies on
        const char* instead;
    };

    const Case cases[] {
        { "manifest.ttl", "\trdfs:seeAlso <presets.ttl> .\n", "\trdfs:seeAlso <presets.txt> .\n" },
        { "dsp.ttl", "@prefix doap:", "@prefix doapx:" },
        { "dsp.ttl", "\ta lv2:Plugin , lv2:DelayPlugin , doap:Project ;\n", "\ta lv2:Plugin , lv2:InstrumentPlugin ;\n" },
        { "ui.ttl", "\tlv2:extensionData\n", "\tlv2:extensionDatum\n" },
        { "ui.ttl", "\t\topts:options ;\n", "\t\topts:choices ;\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + ": '" + juce::String (c.framework).trim() + "' taken out");
        ScratchFolder scratch;

        for (const auto* name : lv2TurtleFiles)
            ASSERT_TRUE (builtLV2Bundle().getChildFile (name).copyFileTo (scratch.folder.getChildFile (name))) << name;

        const auto edited = scratch.folder.getChildFile (c.file);
        const auto text = edited.loadFileAsString();
        ASSERT_TRUE (text.contains (c.framework)) << "the built " << c.file << " reads:\n" << text;
        ASSERT_TRUE (edited.replaceWithText (text.replace (c.framework, c.instead)));

        const auto step = runMetadataStep (scratch.folder);
        ASSERT_TRUE (step.started);
        EXPECT_NE (step.exitCode, 0u) << step.output;
        EXPECT_TRUE (step.output.contains (edited.getFullPathName())) << step.output;
    }
}

// lv2_validate checks the bundle's Turtle against the LV2 specifications' own definitions (domains,
// ranges, labels); JUCE's writer alone fails it, the post-build step mends it.
TEST (HostedLV2, TurtlePassesTheLv2Validator)
{
    // lv2_validate (lv2-dev) runs sord_validate (sordi) and splits its arguments at spaces, hence
    // the bare names from inside the bundle.
    const auto validator = runCommand ({ "sh", "-c", "command -v sord_validate >/dev/null || exit 127; "
                                                     "cd \"$1\" && exec lv2_validate manifest.ttl dsp.ttl ui.ttl presets.ttl",
                                         "sh", builtLV2Bundle().getFullPathName() });
    ASSERT_TRUE (validator.started);

    if (validator.exitCode == 127u)
        GTEST_SKIP() << "lv2_validate or sord_validate not found: install the Debian packages lv2-dev and sordi (the hosts stage does)";

    EXPECT_EQ (validator.exitCode, 0u) << validator.output;
    EXPECT_TRUE (validator.output.contains ("Found 0 errors")) << validator.output;

    // A file it cannot read is skipped, not counted as an error. (Debian's lv2-dev lacks one of
    // the specifications' own files, which lv2_validate lists.)
    for (const auto& line : juce::StringArray::fromLines (validator.output))
    {
        if (line.contains ("Skipping file"))
        {
            EXPECT_TRUE (line.contains ("/usr/lib/lv2/")) << line;
        }
    }

    EXPECT_FALSE (validator.output.contains ("warning:")) << validator.output;
}

TEST (HostedLV2, ReportsIdentityAndParameters)
{
    BuiltLV2Format format;
    auto plugin = loadPlugin (format, TREVASK_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    expectIdentity (*plugin);
}

TEST (HostedLV2, ProcessesLikeTheProcessorDrivenDirectly)
{
    BuiltLV2Format format;
    expectSameAudioAsDirect (format, TREVASK_LV2_URI);
}

TEST (HostedLV2, StateRoundTrip)
{
    BuiltLV2Format format;
    expectStateRoundTrip (format, TREVASK_LV2_URI, false);
}

// A shorter version of the processor's torture test, through the bundle a DAW loads: rates, odd
// block sizes, automation far outside the normalised range, and a re-preparation mid-stream;
// afterwards the effect must sound as a new instance does.
TEST (HostedVST3, SurvivesAHostileHostAndSoundsAsNew)
{
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE, 44100.0, 4096);
    ASSERT_NE (plugin, nullptr);

    TempoPlayHead playHead;
    plugin->setPlayHead (&playHead);

    juce::Random random (23);
    const double rates[] = { 8000.0, 44100.0, 96000.0, 384000.0 };
    const int sizes[] = { 1, 2, 3, 17, 256, 1021, 4096 };
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;

    for (const auto rate : rates)
    {
        plugin->setRateAndBufferSizeDetails (rate, 4096);
        plugin->prepareToPlay (rate, 4096);

        for (int block = 0; block < 150; ++block)
        {
            auto* parameter = plugin->getParameters()[random.nextInt (plugin->getParameters().size())];
            const float choices[] = { 0.0f, 1.0f, random.nextFloat(), -5.0f, 7.0f };
            parameter->setValueNotifyingHost (choices[random.nextInt ((int) std::size (choices))]);

            const auto size = sizes[random.nextInt ((int) std::size (sizes))];
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, size);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    view.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

            plugin->processBlock (view, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (view.getSample (c, i))) << rate << " Hz, block " << block;
        }

        plugin->releaseResources();
    }

    // Finite output also comes from an effect the abuse killed: settled and prepared again, it
    // must echo an impulse exactly as a new instance does.
    auto fresh = loadPlugin (format, TREVASK_VST3_BUNDLE, 48000.0, 512);
    ASSERT_NE (fresh, nullptr);
    fresh->setPlayHead (&playHead);

    const auto echoOfAnImpulse = [] (juce::AudioPluginInstance& instance)
    {
        // Normalised. The follower outlives a preparation by design, so it is kept out of the sweep (Lfo 0).
        for (const auto& [name, value] : { std::pair { "Balance", 0.5f }, { "Delay", 0.025f }, { "Feedback", 0.6f }, { "Lfo", 0.0f },
                                           { "Frequency", 0.4f }, { "Mix", 0.7f }, { "Sync", 0.0f }, { "Bypass", 0.0f }, { "Presets", 0.0f } })
            setNormalised (instance, name, value);

        instance.setRateAndBufferSizeDetails (48000.0, 512);
        instance.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> echoes (2, 12000);
        echoes.clear();
        echoes.setSample (0, 0, 1.0f);
        echoes.setSample (1, 0, 1.0f);
        process (instance, echoes, 512);
        instance.releaseResources();
        return echoes;
    };

    const auto expected = echoOfAnImpulse (*fresh);
    const auto echoes = echoOfAnImpulse (*plugin);
    ASSERT_GT (expected.getMagnitude (1, expected.getNumSamples() - 1), 0.1f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (echoes.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
}

//==============================================================================
namespace
{
    struct ExpectedFactoryPreset
    {
        const char* name;
        int id;
        double values[6];   // balance, delay, feedback, lfo, frequency, mix, as the window's knobs set them
    };

    const ExpectedFactoryPreset expectedFactoryPresets[]
    {
        { "Default",        1, { 1.0, 0.4,  0.7, 0.8, 2.0, 0.5 } },
        { "Saucy Solo",     2, { 1.0, 0.2,  0.7, 0.8, 2.0, 0.4 } },
        { "Slapback",       3, { 0.5, 0.15, 0.1, 0.8, 2.0, 0.4 } },
        { "Big & Bouncy",   4, { 1.0, 1.0,  0.9, 0.8, 5.0, 0.6 } },
        { "Hanging Left",   5, { 0.1, 0.6,  0.5, 0.8, 4.0, 0.6 } },   // stored as 0.01, below the knob's floor
        { "Wild & Wobbley", 6, { 1.0, 2.0,  0.7, 0.9, 5.0, 0.4 } },
    };

    struct PresetLoader  : juce::ExtensionsVisitor
    {
        explicit PresetLoader (const juce::MemoryBlock& presetToLoad) : preset (presetToLoad) {}
        void visitVST3Client (const VST3Client& client) override  { loaded = client.setPreset (preset); }

        const juce::MemoryBlock& preset;
        bool loaded = false;
    };

    /** The values a preset sets, and the switches as they were before it was loaded. */
    void expectFactoryValues (const std::map<juce::String, double>& values, const ExpectedFactoryPreset& preset,
                              double switchesBefore, const juce::String& where)
    {
        const char* knobIds[] { "balance", "delay", "feedback", "lfo", "frequency", "mix" };
        const std::pair<const char*, double> switches[] { { "presets", (double) preset.id }, { "sync", switchesBefore }, { "bypass", switchesBefore } };

        for (size_t i = 0; i < std::size (knobIds); ++i)
        {
            const auto found = values.find (knobIds[i]);
            ASSERT_NE (found, values.end()) << where << ": no " << knobIds[i];
            EXPECT_NEAR (found->second, preset.values[i], 1.0e-6) << where << ": " << knobIds[i];
        }

        for (const auto& [id, expected] : switches)
        {
            const auto found = values.find (id);
            ASSERT_NE (found, values.end()) << where << ": no " << id;
            EXPECT_EQ (found->second, expected) << where << ": " << id;
        }
    }
}

// A VST3 host's preset browser loads a .vstpreset from the standard folder into the plug-in: each
// factory preset's file, loaded so into the built bundle over other settings, sets that preset
// and, as a pick in the window does, leaves Sync and the host's Bypass as they were, on or off.
TEST (HostedVST3, FactoryPresetFilesSetTheirPresetsValues)
{
    juce::VST3PluginFormat format;

    for (const auto& preset : expectedFactoryPresets)
    {
        for (const auto switches : { 1.0f, 0.0f })
        {
            const juce::String where = juce::String ("VST3, ") + preset.name + ".vstpreset over Sync and Bypass "
                                     + (switches > 0.5f ? "on" : "off");
            const auto file = juce::File (TREVASK_VST3_PRESET_DIR).getChildFile (juce::String (preset.name) + ".vstpreset");
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes)) << where << ": cannot read " << file.getFullPathName();

            auto plugin = loadPlugin (format, TREVASK_VST3_BUNDLE);
            ASSERT_NE (plugin, nullptr);
            setNormalised (*plugin, "Delay", 0.9f);
            setNormalised (*plugin, "Balance", 0.3f);
            setNormalised (*plugin, "Sync", switches);
            setNormalised (*plugin, "Bypass", switches);
            plugin->prepareToPlay (48000.0, 256);
            processSilence (*plugin, 1);   // the values reach the plug-in with a block, as in a running host

            PresetLoader loader (bytes);
            plugin->getExtensions (loader);
            ASSERT_TRUE (loader.loaded) << where << ": the host did not take the file";
            processSilence (*plugin, 1);

            expectFactoryValues (PresetFileParts::parameterValuesOf (HostedVst3State::pluginBlockOf (*plugin)), preset, switches, where);
            EXPECT_EQ (normalisedValue (*plugin, "Sync"), switches) << where << ": as the host shows it";
            EXPECT_EQ (normalisedValue (*plugin, "Bypass"), switches) << where << ": as the host shows it";
            plugin->releaseResources();
        }
    }
}

// lilv, which Ardour, jalv, Carla and Qtractor read bundles with, lists the six by name and nothing else.
TEST (HostedLV2, LilvListsTheFactoryPresetsByName)
{
    const auto info = runCommand ({ "env", "LV2_PATH=" + lilvPath, "lv2info", TREVASK_LV2_URI });
    ASSERT_TRUE (info.started);
    ASSERT_EQ (info.exitCode, 0u) << info.output;

    // lv2info prints "Presets:" and then one label a line, up to the first empty line.
    const auto lines = juce::StringArray::fromLines (info.output);
    juce::StringArray labels;

    auto presetsLine = lines.size();

    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trim() == "Presets:")
            presetsLine = i;

    for (auto i = presetsLine + 1; i < lines.size() && lines[i].trim().isNotEmpty(); ++i)
        labels.add (lines[i].trim());

    labels.sort (false);
    juce::StringArray expected;

    for (const auto& preset : expectedFactoryPresets)
        expected.add (preset.name);

    expected.sort (false);
    EXPECT_EQ (labels.joinIntoString (", "), expected.joinIntoString (", ")) << "LV2: lv2info lists\n" << info.output;
}

namespace
{
    /** The preset tool, run as the build runs it, into a folder that holds a copy of the built manifest. */
    CommandResult runPresetTool (const juce::File& folder)
    {
        const auto lv2 = folder.getChildFile ("lv2");
        EXPECT_TRUE (lv2.createDirectory());
        EXPECT_TRUE (builtLV2Bundle().getChildFile ("manifest.ttl").copyFileTo (lv2.getChildFile ("manifest.ttl")));
        return runCommand ({ TREVASK_PRESET_TOOL, TREVASK_VST3_BUNDLE, folder.getChildFile ("vst3").getFullPathName(),
                             lv2.getFullPathName(), TREVASK_LV2_URI });
    }

    void expectSameBytes (const juce::File& made, const juce::File& reference)
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE (made.loadFileAsData (a)) << made.getFullPathName();
        ASSERT_TRUE (reference.loadFileAsData (b)) << reference.getFullPathName();
        EXPECT_TRUE (a == b) << made.getFullPathName() << " differs from " << reference.getFullPathName();
    }
}

// Two runs of the preset tool over the built plug-in, each into a folder of its own, write the
// same bytes as the build did: the files follow from the table and the plug-in alone, and a run
// over a manifest that already lists them leaves it as it is.
TEST (FactoryPresetTool, EveryRunWritesTheSameBytes)
{
    ScratchFolder first, second;

    for (const auto* scratch : { &first, &second })
    {
        const auto run = runPresetTool (scratch->folder);
        ASSERT_TRUE (run.started);
        ASSERT_EQ (run.exitCode, 0u) << run.output;
    }

    for (const auto& preset : expectedFactoryPresets)
    {
        const auto name = juce::String (preset.name) + ".vstpreset";
        expectSameBytes (first.folder.getChildFile ("vst3").getChildFile (name), second.folder.getChildFile ("vst3").getChildFile (name));
        expectSameBytes (first.folder.getChildFile ("vst3").getChildFile (name), juce::File (TREVASK_VST3_PRESET_DIR).getChildFile (name));
    }

    for (const auto* name : { "manifest.ttl", "presets.ttl" })
    {
        expectSameBytes (first.folder.getChildFile ("lv2").getChildFile (name), second.folder.getChildFile ("lv2").getChildFile (name));
        expectSameBytes (first.folder.getChildFile ("lv2").getChildFile (name), builtLV2Bundle().getChildFile (name));
    }
}

// A manifest that is not the framework's stops the build with the file's name rather than
// leaving hosts without presets.
TEST (FactoryPresetTool, StopsWhenTheManifestHasNoPresetToReplace)
{
    ScratchFolder scratch;
    const auto lv2 = scratch.folder.getChildFile ("lv2");
    ASSERT_TRUE (lv2.createDirectory());
    const auto manifest = builtLV2Bundle().getChildFile ("manifest.ttl").loadFileAsString();
    ASSERT_TRUE (manifest.contains (":preset1>")) << manifest;
    ASSERT_TRUE (lv2.getChildFile ("manifest.ttl").replaceWithText (manifest.replace (":preset", ":setting")));

    const auto run = runCommand ({ TREVASK_PRESET_TOOL, TREVASK_VST3_BUNDLE, scratch.folder.getChildFile ("vst3").getFullPathName(),
                                   lv2.getFullPathName(), TREVASK_LV2_URI });
    ASSERT_TRUE (run.started);
    EXPECT_NE (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains (lv2.getChildFile ("manifest.ttl").getFullPathName())) << run.output;
    EXPECT_FALSE (lv2.getChildFile ("presets.ttl").exists());
}
