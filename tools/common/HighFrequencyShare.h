#pragma once

#include <algorithm>
#include <cmath>

/** The click measure: the energy above 2 kHz against the whole, in dB, over every channel. Four
    Butterworth-Q high-passes at 2 kHz take a 220 Hz sine down by about 150 dB, so with that sine
    going in, what is left is what clicks and zipper noise added. Plain C++, so the engine's tests,
    the hosted tests and the WAV tool measure alike. */
inline double highFrequencyShare (const float* const* channels, int numChannels, int numSamples, double sampleRate)
{
    const auto w = 2.0 * M_PI * 2000.0 / sampleRate;
    const auto alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
    const auto a0 = 1.0 + alpha;
    const double b[3] { (1.0 + std::cos (w)) / 2.0 / a0, -(1.0 + std::cos (w)) / a0, (1.0 + std::cos (w)) / 2.0 / a0 };
    const double a[2] { -2.0 * std::cos (w) / a0, (1.0 - alpha) / a0 };
    double total = 0.0, high = 0.0;

    for (int c = 0; c < numChannels; ++c)
    {
        double state[4][2] {};

        for (int i = 0; i < numSamples; ++i)
        {
            auto x = (double) channels[c][i];
            total += x * x;

            for (auto& z : state)
            {
                const auto y = b[0] * x + z[0];
                z[0] = b[1] * x - a[0] * y + z[1];
                z[1] = b[2] * x - a[1] * y;
                x = y;
            }

            high += x * x;
        }
    }

    return 10.0 * std::log10 (std::max (high, 1.0e-30) / std::max (total, 1.0e-30));
}
