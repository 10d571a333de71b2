/*
 * Turns numbers into the texts shown to the user and checks them against printf, fixed strings and
 * a live processor. The formatting tests fill a fresh ValueText per value. The processor test
 * reads readValueTexts() right after parameter changes, then runs one block, since a new tempo
 * arrives with a block.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ValueTexts, FormatLikePrintfFixedSixDecimals)
{
    juce::Random random (11);
    // Values such as 0.0000005f lie close to half of the last printed digit, -0.0f has to keep its
    // sign as printf prints it, and 9999999.0f stays just under the 1.0e7f that the next test
    // expects as a dash.
    std::vector<float> values { 0.0f, 0.4f, 0.7f, 0.9f, 1.0f, 2.0f, 5.0f, 0.0000005f, 0.0000015f, 0.1234565f,
                                1.9999995f, 123456.789f, -0.25f, -0.0f, 1.0e-30f, 9999999.0f };

    for (int i = 0; i < 20000; ++i)
        values.push_back (random.nextFloat() * (i % 2 == 0 ? 5.0f : 2000.0f));

    for (const auto value : values)
    {
        char expected[64];
        std::snprintf (expected, sizeof (expected), "%f", (double) value);
        ValueText text;
        formatSixDecimals (value, text);
        ASSERT_STREQ (text.c_str(), expected) << value;
    }
}

TEST (ValueTexts, IntegersAndOutOfRangeValues)
{
    const std::pair<std::int64_t, const char*> integers[] = { { 0, "0" }, { 120, "120" }, { -5, "-5" }, { 999, "999" } };

    for (const auto& [value, expected] : integers)
    {
        ValueText text;
        formatInteger (value, text);
        EXPECT_STREQ (text.c_str(), expected);
    }

    for (const auto tooLarge : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e7f, -3.0e9f })
    {
        ValueText text;
        formatSixDecimals (tooLarge, text);
        EXPECT_STREQ (text.c_str(), "-") << tooLarge;
    }
}

TEST (ValueTexts, FollowTheParametersWithoutAudio)
{
    // Hosts often stop calling processBlock while the transport is stopped; the texts must not wait.
    PreparedProcessor p;

    auto texts = p.processor.readValueTexts();
    EXPECT_STREQ (texts.bpmText.c_str(), "") << "no tempo before a host reported one";
    EXPECT_STREQ (texts.balanceText.c_str(), "1.000000");
    EXPECT_STREQ (texts.delayText.c_str(), "0.400000");
    EXPECT_STREQ (texts.feedbackText.c_str(), "0.700000");
    EXPECT_STREQ (texts.lfoText.c_str(), "0.800000");
    EXPECT_STREQ (texts.frequencyText.c_str(), "2.000000");
    EXPECT_STREQ (texts.mixText.c_str(), "0.500000");

    p.set ("mix", 0.25f);
    EXPECT_STREQ (p.processor.readValueTexts().mixText.c_str(), "0.250000");

    p.set ("sync", 1.0f);
    // The tempo text is still empty, yet the delay already reads as a division: 1/4 is what 0.4 s
    // selects at 120 BPM.
    EXPECT_STREQ (p.processor.readValueTexts().delayText.c_str(), "1/4");

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    p.playHead.bpm = 90.0;
    p.process (buffer);
    texts = p.processor.readValueTexts();
    EXPECT_STREQ (texts.bpmText.c_str(), "90");
    // A whole note lasts 240 / 90 = 2.667 s, so an eighth is 0.333 s and a quarter 0.667 s.
    EXPECT_STREQ (texts.delayText.c_str(), "1/8") << "0.4 s at 90 BPM is nearest an eighth";
}
