#pragma once

#include "ClapInstance.h"

#include <memory>
#include <string>

/** The built .clap as the tests see it, loaded once for the whole run as a host keeps a module
    loaded, and what the tests feed it. */
namespace BuiltClap
{
    // Saved projects refer to the plug-in by this ID: it never changes.
    inline constexpr const char* id = "com.nolvane.trevask-ping-pong";

    /** TREVASK_CLAP_FILE, set by the build or, where the build does not know it, in the environment. */
    const ClapModule& module();

    /** A new instance, or null after a failed expectation that says why. */
    std::unique_ptr<ClapInstance> newInstance();

    /** The ID of the parameter with that name, CLAP_INVALID_ID after a failed expectation. */
    clap_id idOf (const ClapInstance& instance, const std::string& name);

    /** Clicks on both sides every 4,000 samples and a burst of noise after each: the same samples
        on every platform. */
    Channels clicksAndNoise (size_t length);

    float largestDifference (const Channels& a, const Channels& b);
}
