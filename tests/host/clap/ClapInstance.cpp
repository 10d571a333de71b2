/*
 * Drives one CLAP plug-in the way a host does, so that tests can read its parameters, save and
 * load its state and render audio through it. The constructor creates and initialises the plug-in
 * against a host object held beside it; the methods then fetch the extension they need and call it
 * with the plug-in pointer. They use that pointer unchecked, so a caller tests get() for null
 * first. A render activates on the calling thread, processes on a second thread, and deactivates
 * on the first once that thread has ended.
 */
#include "ClapInstance.h"
#include "ClapEvents.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
    // Gives null when the module has no factory, when the factory creates nothing, or when init
    // fails. In the last case the plug-in is destroyed here, because the caller gets no pointer
    // through which to do it.
    const clap_plugin* createAndInitialise (const ClapModule& module, const std::string& pluginId, const clap_host* host)
    {
        if (module.factory() == nullptr)
            return nullptr;

        const auto* created = module.factory()->create_plugin (module.factory(), host, pluginId.c_str());

        if (created != nullptr && ! created->init (created))
        {
            created->destroy (created);
            return nullptr;
        }

        return created;
    }

    /** A host's stream over a byte vector: what a project file holds for the instance. */
    struct ByteStreams
    {
        // The stream's ctx points at the caller's vector, which must outlive the stream. Each
        // write appends and reports the full size, so the plug-in sees no partial writes.
        static clap_ostream writer (std::vector<uint8_t>& bytes)
        {
            return { &bytes, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
                             {
                                 auto& out = *static_cast<std::vector<uint8_t>*> (s->ctx);
                                 const auto* first = static_cast<const uint8_t*> (data);
                                 out.insert (out.end(), first, first + size);
                                 return (int64_t) size;
                             } };
        }

        /** Hands the bytes out in small pieces, as a host reading a file may. */
        struct Reader
        {
            const std::vector<uint8_t>& bytes;
            size_t position = 0;
            // ctx holds this object's own address, so a Reader has to stay where it was built: a
            // copy's stream would still read through the original.
            clap_istream stream { this, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
                                        {
                                            auto& self = *static_cast<Reader*> (s->ctx);
                                            // At most 1000 bytes a call, whatever was asked for.
                                            // With 2500 bytes held, large reads return 1000, 1000,
                                            // 500 and then 0, which marks the end of the stream,
                                            // so a plug-in has to loop to get it all.
                                            const auto n = std::min<uint64_t> ({ size, 1000, self.bytes.size() - self.position });
                                            std::memcpy (buffer, self.bytes.data() + self.position, (size_t) n);
                                            self.position += (size_t) n;
                                            return (int64_t) n;
                                        } };
        };
    };
}

// The plug-in is given the host's address while it is being created. That works because pluginHost
// is declared before plugin in the class and is therefore constructed first; swapping the two
// members would pass on an unbuilt host.
ClapInstance::ClapInstance (const ClapModule& module, const std::string& pluginId)
    : plugin (createAndInitialise (module, pluginId, pluginHost.get()))
{
    pluginHost.attach (plugin);
}

ClapInstance::~ClapInstance()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);
}

std::vector<clap_param_info> ClapInstance::parameters() const
{
    std::vector<clap_param_info> infos;

    if (const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS))
    {
        for (uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clap_param_info info {};

            // An index the plug-in gives no info for is left out, so a position in the result need
            // not equal the plug-in's own parameter index.
            if (params->get_info (plugin, i, &info))
                infos.push_back (info);
        }
    }

    return infos;
}

std::optional<clap_param_info> ClapInstance::parameterNamed (const std::string& name) const
{
    for (const auto& info : parameters())
        if (name == info.name)
            return info;

    return std::nullopt;
}

double ClapInstance::value (clap_id id) const
{
    // A start value far below any range the tests use, which is what comes back if the plug-in
    // writes nothing for this id.
    double result = -1.0e9;
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->get_value (plugin, id, &result);
    return result;
}

std::string ClapInstance::text (clap_id id, double valueToShow) const
{
    // The buffer starts zeroed and the plug-in is told of 255 bytes, so the last byte stays zero
    // and the text is terminated even when it fills the space.
    char display[256] {};

    if (! extension<clap_plugin_params> (CLAP_EXT_PARAMS)->value_to_text (plugin, id, valueToShow, display, sizeof (display) - 1))
        return "(no text)";

    return display;
}

std::optional<double> ClapInstance::valueForText (clap_id id, const std::string& textToRead) const
{
    double result = 0.0;

    if (extension<clap_plugin_params> (CLAP_EXT_PARAMS)->text_to_value (plugin, id, textToRead.c_str(), &result))
        return result;

    return std::nullopt;
}

void ClapInstance::flush (const std::vector<ParameterChange>& changes)
{
    ClapInputEvents in;
    ClapOutputEvents out;

    // Every change goes in at time 0 and its frame is ignored, since a flush has no block to place
    // it in.
    for (const auto& change : changes)
        in.addParameterValue (change.id, change.value, 0);

    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin, in.get(), out.get());
}

std::vector<uint8_t> ClapInstance::save() const
{
    std::vector<uint8_t> bytes;
    const auto stream = ByteStreams::writer (bytes);

    // A failed save gives an empty vector, discarding whatever was written before the failure.
    if (! extension<clap_plugin_state> (CLAP_EXT_STATE)->save (plugin, &stream))
        return {};

    return bytes;
}

bool ClapInstance::load (const std::vector<uint8_t>& bytes)
{
    ByteStreams::Reader reader { bytes };
    return extension<clap_plugin_state> (CLAP_EXT_STATE)->load (plugin, &reader.stream);
}

uint32_t ClapInstance::tailWhileActive (double sampleRate)
{
    // The tail is asked for between activate and deactivate, with blocks of 1 to 512 frames
    // allowed and none processed.
    plugin->activate (plugin, sampleRate, 1, 512);
    const auto tail = extension<clap_plugin_tail> (CLAP_EXT_TAIL)->get (plugin);
    plugin->deactivate (plugin);
    return tail;
}

Channels ClapInstance::render (const Channels& input, const std::vector<ParameterChange>& changes, const RenderSettings& settings)
{
    // Copying the input gives the output its shape. The plug-in then works from one set of buffers
    // into another, not in place.
    auto output = input;

    if (! plugin->activate (plugin, settings.sampleRate, 1, settings.blockSize))
        return {};

    // Capturing by reference is sound because the thread is joined before this method returns.
    // CLAP wants start_processing, process and stop_processing on the audio thread, but activate
    // and deactivate on the main one.
    std::thread audioThread ([&]
    {
        const ClapHost::AudioThreadScope audioThreadScope;
        plugin->start_processing (plugin);

        const auto numChannels = (uint32_t) input.size();
        // The first channel sets the length for all, so the input needs at least one channel and
        // the others must be no shorter.
        const auto length = (uint32_t) input.front().size();
        std::vector<const float*> inputPointers (numChannels);
        std::vector<float*> outputPointers (numChannels);
        const auto transport = playingTransport (settings.tempo.value_or (120.0));

        for (uint32_t start = 0; start < length; start += settings.blockSize)
        {
            // The last block may be shorter: 1000 frames in blocks of 256 run as 256, 256, 256 and
            // 232.
            const auto frames = std::min (settings.blockSize, length - start);

            for (uint32_t c = 0; c < numChannels; ++c)
            {
                inputPointers[c] = input[c].data() + start;
                outputPointers[c] = output[c].data() + start;
            }

            clap_audio_buffer in { const_cast<float**> (inputPointers.data()), nullptr, numChannels, 0, 0 };
            clap_audio_buffer out { outputPointers.data(), nullptr, numChannels, 0, 0 };
            ClapInputEvents inEvents;
            ClapOutputEvents outEvents;

            // Each change goes to the one block that holds its frame, with its time counted from
            // that block's start. Frame 1200 with blocks of 256 falls in the block from 1024, at
            // offset 176. A change at or past the input's end is not sent.
            for (const auto& change : changes)
                if (change.frame >= start && change.frame < start + frames)
                    inEvents.addParameterValue (change.id, change.value, change.frame - start);

            clap_process process {};
            process.steady_time = start;
            process.frames_count = frames;
            // The transport is built with 120 BPM when no tempo is set, but the plug-in then gets
            // a null transport and does not see that figure.
            process.transport = settings.tempo.has_value() ? &transport : nullptr;
            process.audio_inputs = &in;
            process.audio_outputs = &out;
            process.audio_inputs_count = 1;
            process.audio_outputs_count = 1;
            process.in_events = inEvents.get();
            process.out_events = outEvents.get();
            plugin->process (plugin, &process);
        }

        plugin->stop_processing (plugin);
    });

    // Processing must have stopped before deactivate, and the join guarantees that order.
    audioThread.join();
    plugin->deactivate (plugin);
    return output;
}
