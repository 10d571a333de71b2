#include "BufferChecks.h"
#include "ProcessorHarness.h"
#include "SyncDivisions.h"

#include <gtest/gtest.h>

#include <string>

struct SyncCase { double bpm; float delay; const char* name; float seconds; float feel = 0.0f; };

class TempoSync  : public testing::TestWithParam<SyncCase> {};

TEST_P (TempoSync, PicksTheDivisionAndItsLength)
{
    const auto c = GetParam();
    PreparedProcessor p (48000.0);
    p.playHead.bpm = c.bpm;
    p.set ("sync", 1.0f);
    p.set ("delay", c.delay);
    p.set ("feel", c.feel);
    p.set ("mix", 1.0f);
    p.set ("feedback", 0.0f);

    const auto expectedSamples = juce::roundToInt (c.seconds * 48000.0f);
    auto buffer = makeImpulse (2, expectedSamples + 100, { 1 });
    p.process (buffer, 1024);

    EXPECT_STREQ (p.processor.readValueTexts().delayText.c_str(), c.name);
    EXPECT_EQ (indexOfPeak (buffer, 1, 0, buffer.getNumSamples()), expectedSamples);
}

// A "1/4" lasts one beat at every tempo; at 120 BPM the whole note is 2 s.
INSTANTIATE_TEST_SUITE_P (Engine, TempoSync, testing::Values (
    SyncCase { 120.0, 0.0f,  "1/32", 0.0625f }, SyncCase { 120.0, 0.09f, "1/32", 0.0625f },
    SyncCase { 120.0, 0.1f,  "1/16", 0.125f },  SyncCase { 120.0, 0.2f,  "1/8",  0.25f },
    SyncCase { 120.0, 0.4f,  "1/4",  0.5f },    SyncCase { 120.0, 1.0f,  "1/2",  1.0f },
    SyncCase { 120.0, 1.6f,  "1/1",  2.0f },    SyncCase { 120.0, 2.0f,  "1/1",  2.0f },
    SyncCase { 60.0,  0.3f,  "1/16", 0.25f },   SyncCase { 60.0,  0.4f,  "1/8",  0.5f },
    SyncCase { 60.0,  1.0f,  "1/4",  1.0f },    SyncCase { 60.0,  2.0f,  "1/2",  2.0f },    SyncCase { 240.0, 0.4f,  "1/2",  0.5f },
    SyncCase { 240.0, 1.0f,  "1/1",  1.0f },    SyncCase { 240.0, 1.2f,  "x4",   4.0f },
    SyncCase { 240.0, 2.0f,  "x8",   5.0f },     // 8 s would outgrow the line: it stops at the line's end
    // Dotted lasts half as long again, triplet two thirds; the value picks the same division.
    SyncCase { 120.0, 0.4f,  "1/4.", 0.75f, 1.0f },   SyncCase { 120.0, 0.4f,  "1/4T", 1.0f / 3.0f, 2.0f },
    SyncCase { 120.0, 0.2f,  "1/8T", 0.25f * 2.0f / 3.0f, 2.0f }, SyncCase { 60.0, 2.0f, "1/2.", 3.0f, 1.0f },
    SyncCase { 90.0,  0.7f,  "1/4T", 0.444444f, 2.0f },
    SyncCase { 240.0, 1.2f,  "x4.",  5.0f, 1.0f },     // 6 s, past the line as the straight x8 is
    SyncCase { 240.0, 1.2f,  "x4T",  2.666667f, 2.0f }
));

TEST (TempoSyncTable, RowsAndThresholds)
{
    // W = 2 s (120 BPM): every threshold and time of the table in one place.
    struct Row { float justBelow, atThreshold; const char* name; const char* next; };
    const Row rows[] = {
        { 0.0937f, 0.09375f, "1/32", "1/16" }, { 0.1874f, 0.1875f, "1/16", "1/8" },
        { 0.3749f, 0.375f,   "1/8",  "1/4" },  { 0.7499f, 0.75f,   "1/4",  "1/2" },
        { 1.4999f, 1.5f,     "1/2",  "1/1" },  { 2.2499f, 2.25f,   "1/1",  "x4" },
        { 2.9999f, 3.0f,     "x4",   "x8" },   { 11.999f, 12.0f,   "x8",   "x16" },
        { 23.999f, 24.0f,    "x16",  "x32" },
    };

    for (const auto& row : rows)
    {
        EXPECT_STREQ (syncDivisions[findSyncDivision (row.justBelow, 2.0f)].name, row.name);
        EXPECT_STREQ (syncDivisions[findSyncDivision (row.atThreshold, 2.0f)].name, row.next);
    }

    EXPECT_STREQ (syncDivisions[findSyncDivision (0.4f, 0.0f)].name, "x32");
}

TEST (TempoSyncTable, EveryDivisionHasADelayThatSelectsIt)
{
    // What a typed division name becomes: its own length where that picks it, so switching sync off
    // keeps the time heard; x4, x8 and x16 lie past their bands and take where the band begins.
    for (const auto bpm : { 1.0f, 35.0f, 90.0f, 120.0f, 240.0f, 999.0f })
    {
        const auto wholeNote = 240.0f / bpm;

        for (std::size_t index = 0; index < syncDivisions.size(); ++index)
        {
            const auto delay = delaySelectingSyncDivision (index, wholeNote);
            const auto ownLength = index < 6 || index == 9;
            EXPECT_EQ (findSyncDivision (delay, wholeNote), index) << bpm << " BPM, " << syncDivisions[index].name;
            EXPECT_EQ (delay, wholeNote * (ownLength ? syncDivisions[index].timeFactor : syncDivisions[index - 1].thresholdFactor))
                << bpm << " BPM, " << syncDivisions[index].name;
        }
    }
}

TEST (TempoSync, BadOrMissingTempoKeepsTheLastGoodOne)
{
    PreparedProcessor p;
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();

    const auto bpmText = [&] { return std::string (p.processor.readValueTexts().bpmText.c_str()); };

    p.process (buffer);
    EXPECT_EQ (bpmText(), "120");

    p.playHead.bpm = 99.9;
    p.process (buffer);
    EXPECT_EQ (bpmText(), "99");

    for (const auto bad : { 0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        p.playHead.bpm = bad;
        p.process (buffer);
        EXPECT_EQ (bpmText(), "99");
    }

    p.playHead.bpm = {};   // a position without a tempo
    p.process (buffer);
    EXPECT_EQ (bpmText(), "120");

    p.playHead.bpm = 140.0;
    p.process (buffer);
    p.playHead.reportsPosition = false;
    p.process (buffer);
    EXPECT_EQ (bpmText(), "140");

    p.processor.setPlayHead (nullptr);
    p.process (buffer);
    EXPECT_EQ (bpmText(), "140");
}
