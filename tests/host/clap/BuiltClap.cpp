/*
 * Gives the tests the loaded plug-in module, instances of it, a repeatable input signal and a
 * measure of how far two renders differ. Each instance is made from the one shared module, and
 * failures show up as test expectations.
 */
#include "BuiltClap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
    std::string builtClapPath()
    {
       #if defined (TREVASK_CLAP_FILE)
        return TREVASK_CLAP_FILE;
       #else
        const auto* path = std::getenv ("TREVASK_CLAP_FILE");
        return path != nullptr ? path : "";
       #endif
    }
}

const ClapModule& BuiltClap::module()
{
    // The module loads on the first call, from an empty path if the environment variable is unset.
    static const ClapModule built (builtClapPath());
    return built;
}

std::unique_ptr<ClapInstance> BuiltClap::newInstance()
{
    auto instance = std::make_unique<ClapInstance> (module(), id);
    EXPECT_NE (instance->get(), nullptr) << module().error();
    return instance->get() != nullptr ? std::move (instance) : nullptr;
}

clap_id BuiltClap::idOf (const ClapInstance& instance, const std::string& name)
{
    const auto info = instance.parameterNamed (name);
    EXPECT_TRUE (info.has_value()) << name;
    return info.has_value() ? info->id : CLAP_INVALID_ID;
}

Channels BuiltClap::clicksAndNoise (size_t length)
{
    Channels channels (2, std::vector<float> (length, 0.0f));
    uint32_t state = 37;   // a linear congruential generator, the same everywhere

    for (size_t i = 0; i < length; ++i)
    {
        for (auto& channel : channels)
        {
            // The state advances per channel as well as per sample, so the two sides carry
            // different noise.
            state = state * 1664525u + 1013904223u;

            // Clicks fall on samples 0, 4000, 8000 and noise on offsets 1001 to 1399; the rest
            // stays silent. The top 24 bits over 2^24 give -0.5 up to just below 0.5.
            if (i % 4000 == 0)
                channel[i] = 0.9f;
            else if (i % 4000 > 1000 && i % 4000 < 1400)
                channel[i] = (float) (state >> 8) / 16777216.0f - 0.5f;
        }
    }

    return channels;
}

float BuiltClap::largestDifference (const Channels& a, const Channels& b)
{
    float largest = 0.0f;

    // Only the overlap is compared, so callers check the sizes themselves.
    for (size_t c = 0; c < std::min (a.size(), b.size()); ++c)
        for (size_t i = 0; i < std::min (a[c].size(), b[c].size()); ++i)
            largest = std::max (largest, std::abs (a[c][i] - b[c][i]));

    return largest;
}
