#pragma once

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

    /** Band-pass with unity gain at the centre and a -3 dB bandwidth of a tenth of the centre frequency. */
    static ToneCoefficients makeBandPass (double centreFrequency, double sampleRate) noexcept;

    void applyTo (ToneFilter& filter) const noexcept
    {
        filter.b0 = b0; filter.b1 = b1; filter.b2 = b2; filter.a1 = a1; filter.a2 = a2;
    }
};
