/*
 * Runs one LV2 plug-in through lilv, the way a host would, so that tests can feed it audio,
 * parameters, tempo and presets. Construction loads the bundle, instantiates the plug-in, connects
 * its ports and activates it; a failure leaves a message in error and no instance, which the
 * public calls check for before using one. setParameter and setTempo only record what is wanted.
 * process then cuts the audio into cycles of at most one block, and each cycle writes the waiting
 * changes as atom events, runs the plug-in and copies its output back. Buffers are connected once
 * by address, so they must stay where they are for the life of the instance.
 */
#include "ArdourLikeLv2Host.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses", "-Wcast-align", "-Wsign-conversion", "-Wconversion")
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace
{
    // Generous for a handful of patch:Set messages and one position, as Ardour's own buffers are.
    constexpr size_t atomBufferBytes = 64 * 1024;

    /** One node of lilv's, freed with it. */
    struct Node
    {
        // Each Node has to go before the world it was made in; here they are all locals of methods
        // that run while the world exists.
        Node (LilvWorld* world, const char* uri) : node (lilv_new_uri (world, uri)) {}
        ~Node() { lilv_node_free (node); }
        Node (const Node&) = delete;
        Node& operator= (const Node&) = delete;

        LilvNode* node;
    };

    // An atom input port's buffer, owned by atomBuffers, with the kinds of event the port says it
    // supports.
    struct AtomInput
    {
        std::vector<uint64_t>* buffer = nullptr;
        bool isMidi = false, takesPosition = false;
    };
}

struct ArdourLikeLv2Host::Impl
{
    Impl (const juce::File& bundle, const juce::String& pluginUri, double rate, int size)
        : sampleRate (rate), blockSize (size)
    {
        // The members' initialisers have run by now, so load can already use uridMap and the empty
        // uris.
        world = lilv_world_new();
        load (bundle, pluginUri);
    }

    ~Impl()
    {
        // The instance goes before the world, which owns the plug-in description it was made from.
        // It is null when load failed.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        lilv_world_free (world);
    }

    //==============================================================================
    LV2_URID map (const char* uri)
    {
        // A URI must keep its number for the life of the host, as the plug-in, the forge and the
        // preset code all compare numbers taken from this one table.
        const auto found = uris.find (uri);

        if (found != uris.end())
            return found->second;

        // Numbers start at 1, since LV2 keeps 0 for "no URID". Nothing is ever removed, so size
        // plus one is always unused: with three URIs known, the next gets 4.
        const auto urid = (LV2_URID) uris.size() + 1;
        uris.emplace (uri, urid);
        return urid;
    }

    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Impl*> (handle)->map (uri);
    }

    //==============================================================================
    void load (const juce::File& bundle, const juce::String& pluginUri)
    {
        // The slash marks the path as a directory; LV2 bundle URIs must end in one.
        auto* bundleNode = lilv_new_file_uri (world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8());
        lilv_world_load_bundle (world, bundleNode);
        lilv_node_free (bundleNode);

        const Node uriNode (world, pluginUri.toRawUTF8());
        // Belongs to the world, so it is not freed separately.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode.node);

        if (plugin == nullptr)
        {
            error = "no plug-in " + pluginUri + " in " + bundle.getFullPathName();
            return;
        }

        // The options point at the members blockSize and minimumBlockSize rather than copying
        // them, and the entry of zeros ends the list.
        options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &blockSize },
                    { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &minimumBlockSize },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

        mapFeature = { LV2_URID__map, &uridMap };
        // Takes the address of the vector's storage, so options must not grow after this.
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // LV2 feature lists end with a null pointer.
        const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        instance = lilv_plugin_instantiate (plugin, sampleRate, features);

        if (instance == nullptr)
        {
            error = "the plug-in did not instantiate";
            return;
        }

        // The forge looks up its atom types through uridMap, and has to be ready before the first
        // cycle writes an event.
        lv2_atom_forge_init (&forge, &uridMap);
        // Ports are connected before activation, so the plug-in has its buffers before it can be
        // run.
        connectPorts();
        lilv_instance_activate (instance);
    }

    void connectPorts()
    {
        const Node audioClass (world, LV2_CORE__AudioPort), controlClass (world, LV2_CORE__ControlPort),
                   atomClass (world, LV2_ATOM__AtomPort), inputClass (world, LV2_CORE__InputPort),
                   midiEvent (world, LV2_MIDI__MidiEvent), position (world, LV2_TIME__Position);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        // Sized once, before any address is handed out; growing it later would leave the plug-in
        // with dangling pointers.
        controls.resize (numPorts, 0.0f);
        std::vector<float> defaults (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const auto isInput = lilv_port_is_a (plugin, port, inputClass.node);

            if (lilv_port_is_a (plugin, port, audioClass.node))
            {
                auto& buffers = isInput ? audioInputs : audioOutputs;
                // Growing the outer vector moves the inner ones but not their samples on the heap,
                // so addresses connected earlier stay valid.
                buffers.emplace_back ((size_t) blockSize, 0.0f);
                lilv_instance_connect_port (instance, index, buffers.back().data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass.node))
            {
                // lilv reports NaN for a port without a default; such a port starts at 0.
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
            else if (lilv_port_is_a (plugin, port, atomClass.node))
            {
                // 65536 bytes make 8192 elements. Using uint64_t gives the 8-byte alignment atoms
                // need. AtomInput and atomOutputs point at the vector itself, not just its data,
                // so the element must not move either.
                auto& buffer = atomBuffers.emplace_back (atomBufferBytes / sizeof (uint64_t), 0);
                lilv_instance_connect_port (instance, index, buffer.data());

                if (isInput)
                {
                    AtomInput input;
                    input.buffer = &buffer;
                    input.isMidi = lilv_port_supports_event (plugin, port, midiEvent.node);
                    input.takesPosition = lilv_port_supports_event (plugin, port, position.node);
                    atomInputs.push_back (input);
                }
                else
                {
                    atomOutputs.push_back (&buffer);
                }
            }
        }
    }

    //==============================================================================
    void runCycle (juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        for (size_t channel = 0; channel < audioInputs.size(); ++channel)
        {
            auto& input = audioInputs[channel];
            // Silence first, so an input without a matching channel, such as the second input when
            // the buffer is mono, does not repeat the last cycle.
            std::fill (input.begin(), input.end(), 0.0f);

            if ((int) channel < buffer.getNumChannels())
                std::copy_n (buffer.getReadPointer ((int) channel, start), numSamples, input.begin());
        }

        for (auto& input : atomInputs)
            fillAtomInput (input);

        // Before each run an output port's atom tells the plug-in how much room it has: 65536
        // bytes less the 8-byte header, so 65528. The plug-in writes its own sequence over this,
        // so it is set again every cycle.
        for (auto* output : atomOutputs)
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (output->data());
            sequence->atom.type = map (LV2_ATOM__Chunk);
            sequence->atom.size = (uint32_t) (atomBufferBytes - sizeof (LV2_Atom));
        }

        // Cleared only after every atom input is filled, so each port gets the same messages, and
        // no later cycle sends them again.
        pendingParameters.clear();
        positionPending = false;
        lilv_instance_run (instance, (uint32_t) numSamples);
        // Advanced after the run, so a position written in a cycle names that cycle's first frame:
        // 0, then 512 after a cycle of 512.
        framePosition += numSamples;

        // Channels of the buffer beyond the plug-in's outputs keep what they held.
        for (size_t channel = 0; channel < audioOutputs.size() && (int) channel < buffer.getNumChannels(); ++channel)
            std::copy_n (audioOutputs[channel].begin(), numSamples, buffer.getWritePointer ((int) channel, start));
    }

    /** Ardour fills a MIDI port from the track's MIDI, of which an audio track has none; a port of
        its own kind gets the position when it changed, and the generic controls' messages. */
    void fillAtomInput (AtomInput& input)
    {
        // Starts again at the front of the buffer. With nothing waiting, an empty sequence is
        // still written, so the last cycle's events are not seen twice.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.buffer->data()), atomBufferBytes);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

        if (! input.isMidi && input.takesPosition && positionPending)
        {
            writePosition();
            ++positionsSent;
        }

        // In the order they were set, so when a property was set twice the later value comes last.
        for (const auto& [property, value] : pendingParameters)
            writePatchSet (property, value);

        // The forge keeps a pointer to sequenceFrame until this call, and frames close in reverse
        // order, so the events' own frames must be popped first.
        lv2_atom_forge_pop (&forge, &sequenceFrame);
    }

    void writePosition()
    {
        LV2_Atom_Forge_Frame frame;
        // An event's time comes before its body; 0 puts it on the first frame of the cycle.
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &frame, 0, map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, framePosition);
        lv2_atom_forge_key (&forge, map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, 1.0f);
        lv2_atom_forge_key (&forge, map (LV2_TIME__barBeat));
        lv2_atom_forge_float (&forge, 0.0f);
        lv2_atom_forge_key (&forge, map (LV2_TIME__bar));
        lv2_atom_forge_long (&forge, 0);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, 4);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, 4.0f);
        lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerMinute));
        // Only the tempo and the frame vary; the rest describes a rolling transport at the start
        // of a bar in 4/4.
        lv2_atom_forge_float (&forge, (float) tempo);
        lv2_atom_forge_pop (&forge, &frame);
    }

    void writePatchSet (const std::string& property, float value)
    {
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &frame, 0, map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
        // The property travels as the number of its URI, from the same table the plug-in maps
        // with.
        lv2_atom_forge_urid (&forge, map (property.c_str()));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &frame);
    }

    //==============================================================================
    /** Each preset of the plug-in with its label, as Ardour's preset menu finds them. */
    std::vector<std::pair<juce::String, std::string>> findPresets()
    {
        const Node presetClass (world, LV2_PRESETS__Preset), label (world, LILV_NS_RDFS "label");
        std::vector<std::pair<juce::String, std::string>> presets;
        auto* related = lilv_plugin_get_related (plugin, presetClass.node);

        LILV_FOREACH (nodes, i, related)
        {
            const auto* preset = lilv_nodes_get (related, i);
            // Reads the preset's own data into the world, where the label is then looked up.
            lilv_world_load_resource (world, preset);
            auto* name = lilv_world_get (world, preset, label.node, nullptr);
            // A preset without a label is kept under an empty one. Both strings are copied, as the
            // nodes they come from are freed below.
            presets.emplace_back (name != nullptr ? juce::String::fromUTF8 (lilv_node_as_string (name)) : juce::String(),
                                  lilv_node_as_uri (preset));
            lilv_node_free (name);
        }

        lilv_nodes_free (related);
        return presets;
    }

    bool restorePreset (const std::string& presetUri)
    {
        const Node preset (world, presetUri.c_str());
        auto* state = lilv_state_new_from_world (world, &uridMap, preset.node);

        if (state == nullptr)
            return false;

        // No function for setting port values is passed, so only the state's properties are
        // restored and the control ports keep their values.
        lilv_state_restore (state, instance, nullptr, nullptr, 0, nullptr);
        lilv_state_free (state);
        return true;
    }

    // What storeText looks for, and where it puts the text it finds.
    struct StoredText
    {
        LV2_URID key, stringType;
        juce::String text;
    };

    static LV2_State_Status storeText (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
    {
        auto& stored = *static_cast<StoredText*> (handle);

        // The plug-in calls this for each property it saves. Others are passed over but still
        // reported as stored, so that saving goes on.
        if (key == stored.key && type == stored.stringType)
            stored.text = juce::String::fromUTF8 (static_cast<const char*> (value), (int) strnlen (static_cast<const char*> (value), size));

        return LV2_STATE_SUCCESS;
    }

    juce::String saveText (const juce::String& propertyUri)
    {
        // Null when the plug-in has no state interface; the text then stays empty, as it does when
        // the property is not saved.
        const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        StoredText stored { map (propertyUri.toRawUTF8()), map (LV2_ATOM__String), {} };

        if (state != nullptr)
            state->save (lilv_instance_get_handle (instance), storeText, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);

        return stored.text;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    juce::String error;

    double sampleRate;
    // Of type int32_t because the options hand out their addresses as LV2_ATOM__Int values.
    int32_t blockSize, minimumBlockSize = 1;

    std::map<std::string, LV2_URID> uris;
    // Holds this, so an Impl must never be copied or moved; the host keeps it behind a pointer.
    LV2_URID_Map uridMap { this, mapCallback };
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {};
    LV2_Atom_Forge forge {};

    std::vector<std::vector<float>> audioInputs, audioOutputs;
    std::vector<float> controls;
    std::deque<std::vector<uint64_t>> atomBuffers;   // a deque: connected buffers must not move
    std::vector<AtomInput> atomInputs;
    std::vector<std::vector<uint64_t>*> atomOutputs;

    std::vector<std::pair<std::string, float>> pendingParameters;
    double tempo = 120.0;
    double lastSentTempo = 0.0;
    bool positionPending = false;   // the first cycle carries one: lastSentTempo is no tempo
    int positionsSent = 0;
    int64_t framePosition = 0;
};

//==============================================================================
ArdourLikeLv2Host::ArdourLikeLv2Host (const juce::File& bundle, const juce::String& pluginUri, double sampleRate, int blockSize)
    : impl (std::make_unique<Impl> (bundle, pluginUri, sampleRate, blockSize))
{
}

// Defined here because std::unique_ptr needs the complete Impl to delete it.
ArdourLikeLv2Host::~ArdourLikeLv2Host() = default;

juce::String ArdourLikeLv2Host::getError() const  { return impl->error; }

void ArdourLikeLv2Host::setParameter (const juce::String& propertyUri, float value)
{
    // Waits for the next cycle, so it reaches the plug-in with the first block of the next process
    // call.
    impl->pendingParameters.emplace_back (propertyUri.toStdString(), value);
}

void ArdourLikeLv2Host::setTempo (double bpm)
{
    // Compared with the last tempo only when a cycle starts: going from 120 to 130 and back
    // between two calls sends nothing.
    impl->tempo = bpm;
}

void ArdourLikeLv2Host::process (juce::AudioBuffer<float>& buffer)
{
    if (impl->instance == nullptr)
        return;

    // 1000 samples with a block size of 512 make cycles of 512 and 488. An empty buffer runs none,
    // so waiting changes keep waiting.
    for (int start = 0; start < buffer.getNumSamples(); start += impl->blockSize)
    {
        if (impl->tempo != impl->lastSentTempo)
        {
            impl->positionPending = true;
            impl->lastSentTempo = impl->tempo;
        }

        impl->runCycle (buffer, start, juce::jmin ((int) impl->blockSize, buffer.getNumSamples() - start));
    }
}

juce::StringArray ArdourLikeLv2Host::getPresetLabels()
{
    juce::StringArray labels;

    // Presets come from the bundle's data, so they can be listed even when the plug-in did not
    // instantiate.
    if (impl->plugin != nullptr)
        for (const auto& preset : impl->findPresets())
            labels.add (preset.first);

    return labels;
}

bool ArdourLikeLv2Host::applyPreset (const juce::String& label)
{
    if (impl->instance == nullptr)
        return false;

    // The first preset with the label is used, should several share it.
    for (const auto& [presetLabel, uri] : impl->findPresets())
        if (presetLabel == label)
            return impl->restorePreset (uri);

    return false;
}

juce::String ArdourLikeLv2Host::savedStateText (const juce::String& propertyUri)
{
    return impl->instance != nullptr ? impl->saveText (propertyUri) : juce::String();
}

// Counts one for each port a position was written to, so it stays 0 when no port takes positions.
int ArdourLikeLv2Host::getNumPositionsSent() const  { return impl->positionsSent; }

bool ArdourLikeLv2Host::hasMidiInput() const
{
    // Also false when loading failed, as no ports were connected then.
    return std::any_of (impl->atomInputs.begin(), impl->atomInputs.end(), [] (const auto& input) { return input.isMidi; });
}
