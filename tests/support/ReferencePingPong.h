/*
 * Turns audio into filtered echoes that, in stereo, bounce between left and right. prepare must
 * run before process, since it sizes the delay lines and creates the filters. For each sample,
 * process reads the delayed value, blends it with the input, retunes and runs the filter, then
 * writes the output and the feedback. Envelope, LFO phase, filter memory and write position carry
 * over between calls, so with unchanged settings the block size does not affect the result.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The ping-pong recipe written out the straightforward way, one sample at a time, with the
    framework's IIR filters and the library's maths functions. The product's engine must match it. */
class ReferencePingPong
{
public:
    struct Settings
    {
        float balance = 1.0f, delay = 0.4f, feedback = 0.7f, lfo = 0.8f, frequency = 2.0f, mix = 0.5f;
        bool sync = false;
        double bpm = 120.0;
    };

    void prepare (double sampleRate, int numChannels)
    {
        rate = sampleRate;
        /* The extra slot makes room for a full 5 second delay: at 48000 Hz, 240000 samples back in
           240001 slots is the slot after writePosition, not writePosition itself, which
           readDelayed rejects. */
        length = (int) (5.0f * (float) sampleRate) + 1;
        lines.setSize (numChannels, length);
        lines.clear();
        writePosition = 0;
        filters.clear();

        for (int i = 0; i < numChannels; ++i)
            filters.add (new juce::IIRFilter());

        lfoPhase = 0.0f;
        inverseSampleRate = 1.0f / (float) sampleRate;
    }

    void process (juce::AudioBuffer<float>& buffer, const Settings& s)
    {
        auto delaySamples = (float) rate * delaySeconds (s);
        /* Synced times can outgrow the line: at 120 BPM a delay setting of 2.5 selects 8 seconds,
           which is cut to 5 here. */
        delaySamples = std::min (delaySamples, (float) (length - 1));

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (lines.getNumChannels() == 2)
                stereoSample (buffer.getWritePointer (0)[i], buffer.getWritePointer (1)[i], delaySamples, s);
            else
                monoSample (buffer.getWritePointer (0)[i], delaySamples, s);

            writePosition = (writePosition + 1) % length;
        }
    }

    float envelopeLevel = 0.0f, lfoPhase = 0.0f, filterFrequency = 0.0f;

private:
    float delaySeconds (const Settings& s) const
    {
        if (! s.sync)
            return s.delay;

        /* Four beats in seconds. At 120 BPM w is 2, so a delay of 0.4 passes 0.375, stays under
           0.75 and becomes times[3], 0.5 seconds. The first threshold above the setting wins. */
        const auto w = (float) (240.0 / s.bpm);
        const float thresholds[] = { w * 0.03125f + (w * 0.0625f) * 0.25f, w * 0.0625f + (w * 0.125f) * 0.25f,
                                     w * 0.125f + (w * 0.25f) * 0.25f,     w * 0.25f + (w * 0.5f) * 0.25f,
                                     w * 0.25f + w * 0.5f,                 (w * 0.5f) * 0.25f + w,
                                     w * 0.5f + (w * 4.0f) * 0.25f,        w * 4.0f + (w * 8.0f) * 0.25f,
                                     w * 8.0f + (w * 16.0f) * 0.25f };
        const float times[] = { w * 0.03125f, w * 0.0625f, w * 0.125f, w * 0.25f, w * 0.5f, w, w * 4.0f, w * 8.0f, w * 16.0f };

        for (int row = 0; row < 9; ++row)
            if (s.delay < thresholds[row])
                return times[row];

        return w * 32.0f;
    }

    bool readDelayed (float delaySamples, int channel, float& delayed) const
    {
        /* Adding length keeps the position from going negative. With length 240001, write position
           10 and a delay of 100.25, it is 239910.75: a quarter of slot 239910 plus three quarters
           of the next. */
        const auto readPos = std::fmod ((float) writePosition - delaySamples + (float) length, (float) length);
        const auto r = (int) std::floor (readPos);

        /* A delay of 0 ends here. The callers then leave the input, line, envelope and LFO
           untouched, though writePosition still moves on. */
        if (r == writePosition)
            return false;

        const auto frac = readPos - (float) r;
        const auto n = (r + 1) % length;
        const auto* line = lines.getReadPointer (channel);
        delayed = line[r] + frac * (line[n] - line[r]);
        return true;
    }

    void toneModulation (float wetL, const Settings& s)
    {
        /* 0.36787945 is 1/e, so the envelope closes about 63% of a gap in 2 seconds rising and in
           300 seconds falling. */
        const auto rise = std::pow (0.36787945f, inverseSampleRate / 2.0f);
        const auto fall = std::pow (0.36787945f, inverseSampleRate / 300.0f);
        const auto x = std::abs (wetL);
        const auto k = x > envelopeLevel ? rise : fall;
        envelopeLevel = k * envelopeLevel + (1.0f - k) * x;

        const auto sine = 0.5f + 0.5f * std::sin (6.2831855f * lfoPhase);
        /* An lfo of 0 follows the sine alone, 1 the envelope alone. With 0.8, sine 0.5 and
           envelope 0, m is 0.1, giving 310 Hz. */
        const auto m = sine + (envelopeLevel - sine) * s.lfo;
        filterFrequency = m * 1100.0f + 200.0f;

        lfoPhase = lfoPhase + inverseSampleRate * s.frequency;

        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;

        const auto w0 = filterFrequency * 6.283185307179586 / rate;
        /* The band is a tenth of the centre frequency wide; the cap below pi keeps the tangent
           finite. */
        const auto g = std::tan (std::min (w0 / 10.0, 3.1101767270538954) * 0.5);
        const juce::IIRCoefficients coefficients (g, 0.0, -g, 1.0 + g, -2.0 * std::cos (w0), 1.0 - g);

        for (auto* filter : filters)
            filter->setCoefficients (coefficients);
    }

    void stereoSample (float& inL, float& inR, float delaySamples, const Settings& s)
    {
        float delayedL = 0.0f, delayedR = 0.0f;

        if (! readDelayed (delaySamples, 0, delayedL) || ! readDelayed (delaySamples, 1, delayedR))
            return;

        const auto dryL = inL * (1.0f - s.balance);
        const auto dryR = inR * s.balance;
        const auto wetL = dryL + (delayedL - dryL) * s.mix;
        const auto wetR = dryR + (delayedR - dryR) * s.mix;

        /* Must come before the filters run, as it sets the coefficients both share, from the left
           signal alone. */
        toneModulation (wetL, s);
        const auto filteredL = filters[0]->processSingleSampleRaw (wetL);
        const auto filteredR = filters[1]->processSingleSampleRaw (wetR);
        const auto toneL = wetL + (filteredL - wetL) * 0.5f;
        const auto toneR = wetR + (filteredR - wetR) * 0.5f;

        inL = toneL * 6.0f;
        inR = toneR * 6.0f;
        /* Each side feeds the other's line, so echoes alternate. The output gain of 6 stays out of
           this loop and does not build up with repeats. */
        lines.getWritePointer (0)[writePosition] = toneR * s.feedback + dryL;
        lines.getWritePointer (1)[writePosition] = toneL * s.feedback + dryR;
    }

    void monoSample (float& in, float delaySamples, const Settings& s)
    {
        float delayed = 0.0f;

        if (! readDelayed (delaySamples, 0, delayed))
            return;

        const auto dry = in;
        const auto wet = dry + (delayed - dry) * s.mix;

        toneModulation (wet, s);
        const auto filtered = filters[0]->processSingleSampleRaw (wet);
        const auto tone = wet + (filtered - wet) * 0.5f;

        in = tone * 6.0f;
        lines.getWritePointer (0)[writePosition] = tone * s.feedback + dry;
    }

    double rate = 44100.0;
    int length = 1, writePosition = 0;
    float inverseSampleRate = 0.0f;
    juce::AudioBuffer<float> lines;
    juce::OwnedArray<juce::IIRFilter> filters;
};
