#include "ToneFilter.h"

#include <algorithm>

ToneCoefficients ToneCoefficients::makeBandPass (double centreFrequency, double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double bandwidthDivisor = 10.0;          // Q of 10
    constexpr double maximumBandwidth = 3.1101767270538954;   // 0.99 pi keeps the tangent finite

    const auto w0 = centreFrequency * twoPi / sampleRate;
    const auto g = std::tan (std::min (w0 / bandwidthDivisor, maximumBandwidth) * 0.5);

    // Normalised by a0 = 1 + g in double and only then rounded, as juce::IIRCoefficients does.
    const auto a = 1.0 / (1.0 + g);

    return { (float) (g * a),
             (float) (0.0 * a),
             (float) (-g * a),
             (float) (-2.0 * std::cos (w0) * a),
             (float) ((1.0 - g) * a) };
}
