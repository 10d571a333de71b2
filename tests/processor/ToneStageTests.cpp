#include "../engine/InstructionSetsToCheck.h"
#include "ProcessorHarness.h"
#include "ToneSweep.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ToneStage, FollowsTheSineWhenLfoIsZero)
{
    PreparedProcessor p (48000.0);
    p.set ("lfo", 0.0f);
    p.set ("frequency", 2.0f);
    p.set ("mix", 1.0f);
    p.set ("delay", 0.001f);

    auto buffer = makeImpulse (2, 1, { 0 });
    p.process (buffer);
    EXPECT_FLOAT_EQ (p.processor.filterFrequency, 750.0f);   // phase 0: the middle of the sweep

    juce::AudioBuffer<float> quarter (2, 6000);   // a quarter of a 2 Hz cycle
    quarter.clear();
    p.process (quarter);
    EXPECT_NEAR (p.processor.filterFrequency, 1300.0f, 0.5f);
    EXPECT_NEAR (p.processor.lfoPhase, 6001.0f / 24000.0f, 1.0e-4f);
}

TEST (ToneStage, BothFiltersShareOneCentreSteeredByTheLeftSide)
{
    PreparedProcessor p;
    p.set ("lfo", 1.0f);
    p.set ("mix", 1.0f);
    p.set ("balance", 1.0f);   // only the right input reaches the lines
    p.set ("feedback", 0.0f);
    p.set ("delay", 0.001f);

    auto buffer = makeImpulse (2, 4000, { 1 }, 0, 1.0f);
    p.process (buffer);

    // The right echo never reaches the follower: the level stays 0 and the centre at 200 Hz.
    EXPECT_EQ (p.processor.envelopeLevel, 0.0f);
    EXPECT_FLOAT_EQ (p.processor.filterFrequency, 200.0f);
    EXPECT_EQ (p.processor.filters[0].b0, p.processor.filters[1].b0);
    EXPECT_EQ (p.processor.filters[0].a1, p.processor.filters[1].a1);
}

// Sines at a table of frequencies through one section tuned to 1 kHz: unity at the centre,
// -3 dB at the band edges (a tenth of the centre wide), and strong rejection far away.
TEST (ToneStage, BandPassResponse)
{
    struct Case { double frequency; double lowestDb, highestDb; };
    const Case cases[] = {
        { 1000.0, -0.1, 0.1 },
        { 1000.0 * (std::sqrt (1.0 + 0.0025) - 0.05), -3.4, -2.6 },
        { 1000.0 * (std::sqrt (1.0 + 0.0025) + 0.05), -3.4, -2.6 },
        { 100.0, -60.0, -35.0 },
        { 10000.0, -60.0, -35.0 },
    };

    const double rate = 48000.0;
    const auto coefficients = ToneCoefficients::makeBandPass (1000.0, rate);

    for (const auto& c : cases)
    {
        ToneFilter filter;
        coefficients.applyTo (filter);
        double peak = 0.0;

        for (int i = 0; i < 96000; ++i)
        {
            const auto out = filter.processSample ((float) std::sin (2.0 * juce::MathConstants<double>::pi * c.frequency * i / rate));

            if (i > 48000)
                peak = std::max (peak, (double) std::abs (out));
        }

        const auto gainDb = juce::Decibels::gainToDecibels (peak, -200.0);
        EXPECT_GE (gainDb, c.lowestDb) << c.frequency << " Hz";
        EXPECT_LE (gainDb, c.highestDb) << c.frequency << " Hz";
    }
}

TEST (ToneStage, RunDesignEqualsTheDesignSampleBySample)
{
    // In every instruction set this processor runs, a run's design must be the per-sample design
    // bit for bit, and must refuse what only the library's functions can take.
    constexpr int count = ToneSweep::longestRun;
    juce::Random random (7);
    const InstructionSetsToCheck sets { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 };

    for (const auto rate : { 8000.0, 48000.0, 384000.0 })
    {
        const auto radiansPerHertz = 6.283185307179586 / rate;
        float envelope[count], argument[count];

        for (int j = 0; j < count; ++j)
        {
            envelope[j] = random.nextFloat() * (rate < 10000.0 ? 0.3f : 3.0f);
            argument[j] = random.nextFloat() * 6.2831855f;
        }

        argument[0] = 0.0f;
        argument[count - 1] = 6.2831855f;

        for (const auto set : sets.runHere)
        {
            float centre[count], b0[count], a1[count], a2[count];
            ASSERT_TRUE (ToneSweep::designRun (set, envelope, argument, count, 0.7f, radiansPerHertz, centre, b0, a1, a2)) << rate;

            for (int j = 0; j < count; ++j)
            {
                const auto sine = 0.5f + 0.5f * FastMath::sinOfTurn (argument[j]);
                const auto expectedCentre = ToneSweep::centreFrequency (sine, envelope[j], 0.7f);
                const auto expected = ToneCoefficients::makeBandPassAtAngle (expectedCentre * radiansPerHertz);
                ASSERT_EQ (centre[j], expectedCentre) << rate << " " << (int) set << " " << j;
                ASSERT_EQ (b0[j], expected.b0) << rate << " " << (int) set << " " << j;
                ASSERT_EQ (a1[j], expected.a1) << rate << " " << (int) set << " " << j;
                ASSERT_EQ (a2[j], expected.a2) << rate << " " << (int) set << " " << j;
                ASSERT_EQ (expected.b1, 0.0f);
                ASSERT_EQ (expected.b2, -expected.b0);
            }
        }
    }

    struct Refused { const char* name; float envelope, argument; };
    const Refused refused[] = {
        { "centre above Nyquist", 20.0f, 1.0f },
        { "argument past a turn", 0.5f, 6.3f },
        { "negative argument", 0.5f, -0.1f },
        { "non-finite level", std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };

    for (const auto& r : refused)
    {
        float envelope[3] { 0.1f, r.envelope, 0.1f }, argument[3] { 1.0f, r.argument, 1.0f }, out[4][3];
        EXPECT_FALSE (ToneSweep::designRun (InstructionSets::widest(), envelope, argument, 3, 1.0f, 6.283185307179586 / 1000.0,
                                            out[0], out[1], out[2], out[3])) << r.name;
    }

    if (! sets.notRunHere.empty())
        GTEST_SKIP() << sets.notRunHere;
}

TEST (ToneStage, CoefficientsMatchTheFrameworksDesign)
{
    // The framework's band-pass from the library's tan and cos, as the recipe makes it.
    const auto framework = [] (double w0)
    {
        const auto g = std::tan (std::min (w0 / 10.0, 3.1101767270538954) * 0.5);
        return juce::IIRCoefficients (g, 0.0, -g, 1.0 + g, -2.0 * std::cos (w0), 1.0 - g);
    };

    // Equal, or the neighbouring float where the exact value lies next to a rounding boundary.
    // Near zero (a1 at a quarter of the sample rate) the floats are too close together to count
    // steps: there both are the cosine of pi / 2, zero to within 1e-16.
    const auto withinOneStep = [] (float ours, float theirs)
    {
        return ours == theirs || std::nextafter (ours, theirs) == theirs || std::abs (ours - theirs) < 1.0e-15f;
    };

    juce::Random random (11);
    std::int64_t compared = 0, equal = 0;

    for (const auto rate : { 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        std::vector<double> centres { 200.0, 750.0, 1300.0, 5000.0, rate / 4.0, rate / 2.0, 1.0e6 };

        for (int i = 0; i < 200000; ++i)
            centres.push_back (200.0 + 2000.0 * random.nextDouble());

        for (const auto centre : centres)
        {
            const auto w0 = centre * (6.283185307179586 / rate);
            const auto ours = ToneCoefficients::makeBandPassAtAngle (w0);
            const auto theirs = framework (w0);

            ASSERT_TRUE (withinOneStep (ours.b0, theirs.coefficients[0])) << centre << " Hz at " << rate;
            ASSERT_EQ (ours.b1, theirs.coefficients[1]);
            ASSERT_TRUE (withinOneStep (ours.b2, theirs.coefficients[2]));
            ASSERT_TRUE (withinOneStep (ours.a1, theirs.coefficients[3])) << centre << " Hz at " << rate;
            ASSERT_TRUE (withinOneStep (ours.a2, theirs.coefficients[4])) << centre << " Hz at " << rate;

            ++compared;
            equal += ours.b0 == theirs.coefficients[0] && ours.a1 == theirs.coefficients[3] && ours.a2 == theirs.coefficients[4] ? 1 : 0;
        }
    }

    EXPECT_GE ((double) equal / (double) compared, 0.9999) << equal << " of " << compared;
}

TEST (ToneStage, FilterMatchesTheFrameworksFilterBitForBit)
{
    juce::IIRFilter framework;
    ToneFilter ours;
    juce::Random random (3);

    for (int i = 0; i < 20000; ++i)
    {
        const auto centre = 200.0 + 1100.0 * random.nextDouble();
        const auto c = ToneCoefficients::makeBandPass (centre, 44100.0);
        c.applyTo (ours);
        framework.setCoefficients (juce::IIRCoefficients (c.b0, c.b1, c.b2, 1.0, c.a1, c.a2));

        const auto in = i % 500 < 50 ? random.nextFloat() - 0.5f : 0.0f;
        ASSERT_EQ (ours.processSample (in), framework.processSingleSampleRaw (in)) << i;
    }
}
