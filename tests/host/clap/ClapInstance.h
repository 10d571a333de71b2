#pragma once

#include "ClapHost.h"
#include "ClapModule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** Audio as the tests hand it around: one vector of samples a channel. */
using Channels = std::vector<std::vector<float>>;

/** A parameter change at a frame of a render, in the units the plug-in reports (clap_param_info). */
struct ParameterChange
{
    clap_id id;
    double value;
    uint32_t frame = 0;
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    uint32_t blockSize = 256;
    std::optional<double> tempo;   // with it, a playing transport at that tempo comes with every block
};

/** One plug-in instance from a module's factory, created and initialised against a host of its
    own, destroyed with this object. Rendering runs on a thread of its own, as a host's audio thread. */
class ClapInstance
{
public:
    ClapInstance (const ClapModule& module, const std::string& pluginId);
    ~ClapInstance();

    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    /** Null when the factory could not create or initialise it. */
    const clap_plugin* get() const noexcept  { return plugin; }
    ClapHost& host() noexcept                { return pluginHost; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    std::vector<clap_param_info> parameters() const;
    std::optional<clap_param_info> parameterNamed (const std::string& name) const;
    double value (clap_id id) const;
    std::string text (clap_id id, double value) const;
    std::optional<double> valueForText (clap_id id, const std::string& text) const;

    /** Main thread, inactive: hands the changes to the plug-in through the parameter flush. */
    void flush (const std::vector<ParameterChange>& changes);

    std::vector<uint8_t> save() const;
    bool load (const std::vector<uint8_t>& bytes);

    /** Activates, processes the input in blocks on an audio thread with the changes at their
        frames, and deactivates. The output has the input's length. */
    Channels render (const Channels& input, const std::vector<ParameterChange>& changes, const RenderSettings& settings);

    /** Main thread, active or not: the tail the plug-in reports while active at that rate. */
    uint32_t tailWhileActive (double sampleRate);

private:
    ClapHost pluginHost;
    const clap_plugin* plugin = nullptr;
};
