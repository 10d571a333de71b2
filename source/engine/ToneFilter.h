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

    static constexpr float snapThreshold = 1.0e-8f;

    void reset() noexcept  { v1 = v2 = 0.0f; }

    float processSample (float in) noexcept
    {
        auto out = b0 * in + v1;

        if (! (out < -snapThreshold || out > snapThreshold))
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

/** The band-pass design in double, before the rounding to float. */
struct UnroundedBandPass
{
    double b0, a1, a2;

    /** Normalised by a0 = 1 + g in double, as juce::IIRCoefficients does. b1 = 0 * a is 0 and
        b2 = -g * a rounds to -b0 exactly, so neither needs keeping. */
    static UnroundedBandPass fromTangentAndCosine (double g, double cosW0) noexcept
    {
        const auto a = 1.0 / (1.0 + g);
        return { g * a, -2.0 * cosW0 * a, (1.0 - g) * a };
    }

};

/** The coefficients both tone filters share, rounded to float the way juce::IIRCoefficients
    rounds them. The polynomials agree with the library's tan and cos to 1e-13, so the floats are
    the framework's design with the library's functions in all but a few samples in a million,
    and then one step away. */
struct ToneCoefficients
{
    float b0, b1, b2, a1, a2;

    /** Band-pass with unity gain at the centre and a -3 dB bandwidth of a tenth of the centre
        frequency. Inline and, over the usual range, free of library calls: it runs every sample. */
    static ToneCoefficients makeBandPass (double centreFrequency, double sampleRate) noexcept
    {
        return makeBandPassAtAngle (centreFrequency * (twoPi / sampleRate));
    }

    /** The same for a centre given as an angle in radians per sample. */
    static ToneCoefficients makeBandPassAtAngle (double w0) noexcept
    {
        return w0 >= 0.0 && w0 <= FastMath::pi ? rounded (designBelowNyquist (w0)) : makeBandPassWithLibrary (w0);
    }

    /** The design from the polynomials for 0 <= w0 <= pi (centres up to Nyquist), free of
        branches so that a loop over a run of samples vectorises. */
    static UnroundedBandPass designBelowNyquist (double w0) noexcept
    {
        // The half bandwidth, w0 / bandwidthDivisor / 2, is folded into the tangent's coefficients.
        static_assert (bandwidthDivisor * 2.0 == 20.0, "the tangent takes w0 / 20");
        return UnroundedBandPass::fromTangentAndCosine (FastMath::tangentOfTwentieth (w0),
                                                        FastMath::cosineOfHalfTurn (w0));
    }

    /** The design with the library's tan and cos, for angles above Nyquist. */
    static ToneCoefficients makeBandPassWithLibrary (double w0) noexcept
    {
        constexpr double maximumBandwidth = 3.1101767270538954;    // 0.99 pi keeps the tangent finite
        const auto g = std::tan (std::min (w0 / bandwidthDivisor, maximumBandwidth) * 0.5);
        return rounded (UnroundedBandPass::fromTangentAndCosine (g, std::cos (w0)));
    }

    static ToneCoefficients rounded (const UnroundedBandPass& design) noexcept
    {
        const auto b0 = (float) design.b0;
        return { b0, 0.0f, -b0, (float) design.a1, (float) design.a2 };
    }

    static constexpr double twoPi = 6.283185307179586;
    static constexpr double bandwidthDivisor = 10.0;   // Q of 10

    void applyTo (ToneFilter& filter) const noexcept
    {
        filter.b0 = b0; filter.b1 = b1; filter.b2 = b2; filter.a1 = a1; filter.a2 = a2;
    }
};
