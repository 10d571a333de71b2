#pragma once

#include "FastMath.h"

#include <algorithm>
#include <cmath>

/** One band-pass section of the tone stage.

    The arithmetic is exactly that of juce::IIRFilter::processSingleSampleRaw (transposed direct
    form II, outputs within 1e-8 of zero snapped to zero), but without the filter's lock: the
    coefficients change on every sample and only the audio thread ever touches this object.
*/
struct ToneFilter
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float v1 = 0.0f, v2 = 0.0f;

    void reset() noexcept  { v1 = v2 = 0.0f; }

    float processSample (float in) noexcept
    {
        auto out = b0 * in + v1;

        if (! (out < -1.0e-8f || out > 1.0e-8f))
            out = 0.0f;

        v1 = b1 * in - a1 * out + v2;
        v2 = b2 * in - a2 * out;
        return out;
    }

    /** A stable filter only loses its state to an overflow fed in from outside; this puts it back to silence. */
    void resetIfNotFinite() noexcept
    {
        if (! (std::isfinite (v1) && std::isfinite (v2)))
            reset();
    }
};

/** The coefficients both tone filters share, rounded to float the way juce::IIRCoefficients rounds them. */
struct ToneCoefficients
{
    float b0, b1, b2, a1, a2;

    /** Band-pass with unity gain at the centre and a -3 dB bandwidth of a tenth of the centre
        frequency. Inline and free of library calls over the usual range: it runs every sample. */
    static ToneCoefficients makeBandPass (double centreFrequency, double sampleRate) noexcept
    {
        return makeBandPassAtAngle (centreFrequency * (twoPi / sampleRate));
    }

    /** The same for a centre given as an angle in radians per sample. */
    static ToneCoefficients makeBandPassAtAngle (double w0) noexcept
    {
        constexpr double bandwidthDivisor = 10.0;                  // Q of 10
        constexpr double maximumBandwidth = 3.1101767270538954;    // 0.99 pi keeps the tangent finite

        const auto g = FastMath::tangent (std::min (w0 / bandwidthDivisor, maximumBandwidth) * 0.5);

        // Normalised by a0 = 1 + g in double and only then rounded, as juce::IIRCoefficients does.
        const auto a = 1.0 / (1.0 + g);

        return { (float) (g * a),
                 (float) (0.0 * a),
                 (float) (-g * a),
                 (float) (-2.0 * FastMath::cosine (w0) * a),
                 (float) ((1.0 - g) * a) };
    }

    static constexpr double twoPi = 6.283185307179586;

    void applyTo (ToneFilter& filter) const noexcept
    {
        filter.b0 = b0; filter.b1 = b1; filter.b2 = b2; filter.a1 = a1; filter.a2 = a2;
    }
};
