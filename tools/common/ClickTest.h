#pragma once

#include <algorithm>
#include <cmath>

// The click test: a 220 Hz sine through the effect while something moves, and the share of the
// output above 2 kHz. Plain C++, so the engine's tests, the hosted tests and the WAV tool play
// and measure alike.

/** Sample i of the test signal: a 220 Hz sine at -6 dBFS, faded in over 50 ms along a raised
    cosine so its start adds nothing above 2 kHz. */
inline float clickTestSine (int i, double sampleRate)
{
    const auto fadeLength = 0.05 * sampleRate;
    const auto fade = i < fadeLength ? 0.5 - 0.5 * std::cos (M_PI * i / fadeLength) : 1.0;
    return (float) (0.5 * fade * std::sin (2.0 * M_PI * 220.0 * i / sampleRate));
}

/** The click measure: the energy above 2 kHz against the whole, in dB, over every channel. Four
    Butterworth-Q high-passes at 2 kHz take a 220 Hz sine down by about 150 dB, so with that sine
    going in, what is left is what clicks and zipper noise added. */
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
