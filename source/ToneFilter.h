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
        return processSample (in, b0, b1, b2, a1, a2);
    }

    /** One sample with coefficients given for that sample alone, as a run of a swept filter uses them. */
    float processSample (float in, float c0, float c1, float c2, float d1, float d2) noexcept
    {
        auto out = c0 * in + v1;

        if (! (out < -1.0e-8f || out > 1.0e-8f))
            out = 0.0f;

        v1 = c1 * in - d1 * out + v2;
        v2 = c2 * in - d2 * out;
        return out;
    }

    /** The same for a band-pass (c1 = 0, c2 = -c0) fed a finite sample. Then c1 * in is a zero
        that drops out of v1 exactly (outputs equal bit for bit: only the sign of a zero state
        can differ, and the snap to zero erases it), which takes an operation off the chain
        that each sample waits for. */
    float processBandPassSample (float in, float c0, float d1, float d2) noexcept
    {
        auto out = c0 * in + v1;

        if (! (out < -1.0e-8f || out > 1.0e-8f))
            out = 0.0f;

        v1 = v2 - d1 * out;
        v2 = -c0 * in - d2 * out;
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
        constexpr double maximumBandwidth = 3.1101767270538954;    // 0.99 pi keeps the tangent finite

        const auto g = FastMath::tangent (std::min (w0 / bandwidthDivisor, maximumBandwidth) * 0.5);
        return fromTangentAndCosine (g, FastMath::cosine (w0));
    }

    /** The same for 0 <= w0 <= pi (centres up to Nyquist), free of branches so that a loop over a
        run of samples vectorises; the results are identical to makeBandPassAtAngle's there. */
    static ToneCoefficients makeBandPassBelowNyquist (double w0) noexcept
    {
        return fromTangentAndCosine (FastMath::tangentNearZero (w0 / bandwidthDivisor * 0.5), FastMath::cosineOfHalfTurn (w0));
    }

    static constexpr double twoPi = 6.283185307179586;
    static constexpr double bandwidthDivisor = 10.0;   // Q of 10

    /** Normalised by a0 = 1 + g in double and only then rounded, as juce::IIRCoefficients does. */
    static ToneCoefficients fromTangentAndCosine (double g, double cosW0) noexcept
    {
        const auto a = 1.0 / (1.0 + g);

        return { (float) (g * a),
                 (float) (0.0 * a),
                 (float) (-g * a),
                 (float) (-2.0 * cosW0 * a),
                 (float) ((1.0 - g) * a) };
    }

    void applyTo (ToneFilter& filter) const noexcept
    {
        filter.b0 = b0; filter.b1 = b1; filter.b2 = b2; filter.a1 = a1; filter.a2 = a2;
    }
};
