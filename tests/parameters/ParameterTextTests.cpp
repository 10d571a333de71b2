/*
 * Checks how parameter values turn into text and how typed text turns back into values. The first
 * test covers each parameter's units and names, forgiving input, unreadable input and extreme
 * numbers. The other two cover the delay while sync is on, when its text names a note division
 * that depends on the tempo and the feel. JUCE's text calls work on normalised values, so the
 * tests convert to and from real units around them, and reading a text does not itself set the
 * parameter.
 */
#include "ParameterTable.h"
#include "ProcessorHarness.h"
#include "SyncDivisions.h"

#include <gtest/gtest.h>

TEST (HostContract, ParameterTextsReadAsValuesWithUnits)
{
    struct Case { const char* id; float value; const char* text; };
    // These pairs must hold both ways: the value shows as the text, and the text reads back as the
    // value. Preset 9 shows as its number, where 3 and 6 have names.
    const Case shown[] = {
        { "delay", 0.4f, "0.40 s" }, { "delay", 2.0f, "2.00 s" }, { "feedback", 0.7f, "70.0 %" },
        { "mix", 0.5f, "50.0 %" }, { "lfo", 0.8f, "80.0 %" }, { "balance", 1.0f, "1.00" },
        { "frequency", 2.0f, "2.00 Hz" }, { "sync", 0.0f, "Off" }, { "bypass", 1.0f, "On" },
        { "presets", 3.0f, "Slapback" }, { "presets", 6.0f, "Wild & Wobbley" }, { "presets", 9.0f, "9" },
        { "changes", 0.0f, "Step" }, { "changes", 1.0f, "Smooth" }, { "changes", 2.0f, "Tape" },
        { "feel", 0.0f, "Straight" }, { "feel", 1.0f, "Dotted" }, { "feel", 2.0f, "Triplet" },
    };

    PingPongDelayAudioProcessor processor;

    for (const auto& c : shown)
    {
        auto* parameter = processor.treeState.getParameter (c.id);
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 100), c.text) << c.id;
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.value, 1.0e-6f) << c.text;
    }

    // These are read only, since the parameter would show them differently. A unit may scale the
    // number (250 ms is 0.25 s), a comma serves as a decimal point, and case and outer spaces do
    // not matter. Percentages may lack their sign, so 35 means 0.35. Numbers outside the range end
    // at its edge: 120 % feedback gives 0.9, and preset 42 gives 10.
    const Case typed[] = {
        { "delay", 0.25f, "250 ms" }, { "delay", 0.25f, "0.25" }, { "delay", 1.5f, " 1,5 s " },
        { "feedback", 0.35f, "35" }, { "feedback", 0.9f, "120 %" }, { "mix", 0.0f, "-5%" },
        { "frequency", 4.0f, "4 hz" }, { "balance", 0.5f, "0.5" }, { "sync", 1.0f, "on" }, { "bypass", 0.0f, "0" },
        { "presets", 4.0f, "big & bouncy" }, { "presets", 10.0f, "10" }, { "presets", 10.0f, "42" },
        { "changes", 2.0f, " tape " }, { "changes", 1.0f, "1" }, { "feel", 2.0f, "TRIPLET" }, { "feel", 2.0f, "7" },
    };

    for (const auto& c : typed)
    {
        auto* parameter = processor.treeState.getParameter (c.id);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.text)), c.value, 1.0e-6f) << c.text;
    }

    // Text that cannot be read leaves the value where it is.
    for (const auto* unreadable : { "", "abc", "s", "1.2.3", "nan", "inf", "0.4 kHz", "maybe" })
    {
        for (const auto* id : { "delay", "feedback", "frequency", "sync", "presets", "changes", "feel" })
        {
            auto* parameter = processor.treeState.getParameter (id);
            // The comparison is with the parameter's current normalised value, exactly, so a
            // rounding trip through text or real units would fail it.
            EXPECT_EQ (parameter->getValueForText (unreadable), parameter->getValue()) << id << " '" << unreadable << "'";
        }
    }

    // However far outside the range a typed number lies, even past a double's, it ends at the nearer
    // end; "inf" and "nan" are words, not numbers, and are unreadable. Each parameter from both ends,
    // so "unchanged" cannot pass as an end.
    enum class Reads { minimum, maximum, unchanged };
    // The numbers cover the places where a conversion could go astray: 3000000000 exceeds a 32-bit
    // int, 1e39 a float and 1e309 a double, and the longest exponents approach the limit of 32
    // bits. A zero stays zero whatever its exponent. Tiny values such as 1e-39 count as the
    // minimum, which for presets means being raised to 1.
    const std::pair<const char*, Reads> extremes[] = {
        { "3000000000", Reads::maximum },  { "-3000000000", Reads::minimum }, { "1e39", Reads::maximum },
        { "-1e39", Reads::minimum },       { "1e-39", Reads::minimum },       { "-1e-39", Reads::minimum },
        { "-0.5", Reads::minimum },        { "inf", Reads::unchanged },       { "-inf", Reads::unchanged },
        { "nan", Reads::unchanged },       { "1e308", Reads::maximum },       { "1e309", Reads::maximum },
        { "-1e309", Reads::minimum },      { "1e400", Reads::maximum },       { "1e4294967295", Reads::maximum },
        { "-1e4294967295", Reads::minimum }, { "1e-4294967295", Reads::minimum }, { "0e99999", Reads::minimum },
        { "-0.000e9999", Reads::minimum },
    };

    for (const auto& row : parameterTable)
    {
        auto* parameter = processor.treeState.getParameter (row.id);

        for (const auto start : { row.minimum, row.maximum })
        {
            // Set through the parameter, because an unreadable text is answered with the value
            // held at that moment.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (start));

            for (const auto& [text, reads] : extremes)
            {
                // Only an unreadable text depends on where the parameter started; a number must
                // lead to the same end from either side.
                const auto expected = reads == Reads::minimum ? row.minimum : reads == Reads::maximum ? row.maximum : start;
                EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (text)), expected, 1.0e-6f)
                    << row.id << " from " << start << ", typed '" << text << "'";
            }
        }
    }
}

TEST (HostContract, SyncedDelayTextNamesTheDivisionAsTheCaptionDoes)
{
    // With sync on the delay's value picks a note division at the tempo the sync follows; an
    // automation lane must show that, not seconds the effect does not use, and take it back typed.
    PreparedProcessor p;
    auto& delay = *p.processor.treeState.getParameter ("delay");
    const auto caption = [&] { return juce::String (p.processor.readValueTexts().delayText.c_str()); };

    // The tempo reaches the processor through the play head during a processed block, so a silent
    // one is run after each change. Setting bpm alone would leave the texts on the old tempo.
    const auto followTempo = [&] (double bpm)
    {
        juce::AudioBuffer<float> block (2, 32);
        block.clear();
        p.playHead.bpm = bpm;
        p.process (block);
    };

    EXPECT_EQ (delay.getCurrentValueAsText(), "0.40 s");
    EXPECT_EQ (delay.getValueForText ("1/8"), delay.getValue()) << "no division while unsynced";

    p.set ("sync", 1.0f);

    // Which division names a delay within 0 to 2 s can select at each tempo (whole note 240 / BPM).
    struct Tempo { double bpm; juce::StringArray reachable; };
    // At 120 BPM a whole note lasts 2 s, so 1/1 is the longest in reach. At 35 BPM it lasts about
    // 6.86 s: a quarter, 1.71 s, still fits, but a half, 3.43 s, does not. At 999 BPM it lasts
    // about 0.24 s, and 2 s spans more than eight of them.
    const Tempo tempi[] = {
        { 120.0, { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" } },
        { 240.0, { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "x4", "x8" } },
        { 35.0,  { "1/32", "1/16", "1/8", "1/4" } },
        { 999.0, { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "x4", "x8", "x16" } },
    };

    for (const auto& tempo : tempi)
    {
        followTempo (tempo.bpm);

        // Forty-one values from 0 to 2 s in steps of 0.05 s, which crosses from one division to
        // the next at differing points for each tempo.
        for (int step = 0; step <= 40; ++step)
        {
            const auto seconds = (float) step * 0.05f;
            p.set ("delay", seconds);
            EXPECT_EQ (delay.getCurrentValueAsText(), caption()) << tempo.bpm << " BPM, " << seconds << " s";
            // Asks for the text of a given value instead of the stored one, as a host does when it
            // labels points on an automation lane.
            EXPECT_EQ (delay.getText (delay.convertTo0to1 (seconds), 100), caption()) << tempo.bpm << " BPM, " << seconds << " s";
        }

        for (const auto& division : syncDivisions)
        {
            // Starts from a known value, so that a division out of reach can be seen to leave it
            // alone.
            p.set ("delay", 0.0f);
            // A leading space and capitals, such as " X4", must not keep a name from being read.
            const auto typed = delay.getValueForText (juce::String (" ") + juce::String (division.name).toUpperCase());

            if (! tempo.reachable.contains (division.name))
            {
                EXPECT_EQ (typed, delay.getValue()) << tempo.bpm << " BPM, " << division.name << " lies beyond 2 s";
                continue;
            }

            // The reading has to select the division that was typed: once set, both the caption
            // and the parameter's text must give the same name back.
            delay.setValueNotifyingHost (typed);
            EXPECT_EQ (caption(), juce::String (division.name)) << tempo.bpm << " BPM, typed " << division.name;
            EXPECT_EQ (delay.getCurrentValueAsText(), juce::String (division.name)) << tempo.bpm << " BPM, typed " << division.name;
        }
    }

    // A division typed gives its own length where that selects it, else where its band begins.
    struct Typed { double bpm; const char* text; float seconds; };
    // A whole note lasts 240 / BPM seconds, so 1/8 at 120 BPM is 2 / 8 = 0.25 s and 1/4 at 90 BPM
    // is 2.667 / 4 = 0.667 s. At 240 BPM x4 and x8 instead give 1.125 s and 1.5 s, the starts of
    // their bands. Times typed in s or ms are still read as times while sync is on.
    for (const auto& c : { Typed { 120.0, "1/8", 0.25f }, Typed { 120.0, "1/1", 2.0f }, Typed { 90.0, "1/4", 2.0f / 3.0f },
                           Typed { 240.0, "x4", 1.125f }, Typed { 240.0, "x8", 1.5f }, Typed { 120.0, "0.3 s", 0.3f },
                           Typed { 120.0, "250 ms", 0.25f } })
    {
        followTempo (c.bpm);
        EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText (c.text)), c.seconds, 1.0e-6f) << c.bpm << " BPM, " << c.text;
    }
}

TEST (HostContract, DottedAndTripletDivisionsReadAndTypeByTheirMarks)
{
    // The delay's text names the division with the feel's mark; typed, a name with that mark or
    // none is read, while a mark of another feel is not: a parameter's text sets that parameter alone.
    PreparedProcessor p;
    auto& delay = *p.processor.treeState.getParameter ("delay");
    p.set ("sync", 1.0f);
    p.set ("delay", 0.4f);

    struct Case { float feel; const char* shown; const char* typed; float expected; };
    // The delay's value picks the division and the feel adds only the mark, so 1/8 typed while
    // straight and 1/8. typed while dotted both give 0.25 s. Where 0.4 is expected the mark
    // belongs to another feel, and the reading falls back to the delay's current value. The
    // triplet mark is read in either case.
    const Case cases[] {
        { 0.0f, "1/4",  "1/8",   0.25f }, { 0.0f, "1/4",  "1/8.",  0.4f },   { 0.0f, "1/4",  "1/8T",  0.4f },
        { 1.0f, "1/4.", "1/8.",  0.25f }, { 1.0f, "1/4.", "1/8",   0.25f },  { 1.0f, "1/4.", "1/8t",  0.4f },
        { 2.0f, "1/4T", "1/16T", 0.125f }, { 2.0f, "1/4T", "1/16t", 0.125f }, { 2.0f, "1/4T", "1/16.", 0.4f },
    };

    for (const auto& c : cases)
    {
        p.set ("feel", c.feel);
        p.set ("delay", 0.4f);
        EXPECT_EQ (delay.getCurrentValueAsText(), c.shown) << c.typed;
        // The caption must carry the same mark as the parameter's text, so the editor and the host
        // show one name for one setting.
        EXPECT_STREQ (p.processor.readValueTexts().delayText.c_str(), c.shown) << c.typed;
        EXPECT_NEAR (delay.convertFrom0to1 (delay.getValueForText (c.typed)), c.expected, 1.0e-6f) << c.shown << ", typed " << c.typed;
    }
}
