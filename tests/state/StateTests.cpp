/*
 * Checks the bytes a processor saves as its state and what it takes back from them. A block is a
 * four-byte magic, a little-endian text length, the XML text and a closing zero byte. makeBlock
 * builds one by hand and textOf takes the text out again, so a test can edit the text with
 * replaced in between. Several tests first move parameters away from what the block holds, then
 * restore and read them or save again, so an ignored block and an applied one give different
 * results. The markup and UTF-8 checks are also called directly on raw bytes.
 */
#include "ProcessorHarness.h"
#include "SavedStateBlock.h"

#include <gtest/gtest.h>

namespace
{
    // The text expected from an untouched processor, compared character for character: one space
    // after the declaration, no line breaks, children in alphabetical order of id. Values are
    // floats widened to double, so 0.4f reads 0.4000000059604645. Other tests search this text for
    // exact pieces, so a change here must be carried into their replaced calls.
    const char* const freshStateXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TrevaskSettingsState>"
        "<PARAM id=\"balance\" value=\"1.0\"/>"
        "<PARAM id=\"bypass\" value=\"0.0\"/>"
        "<PARAM id=\"delay\" value=\"0.4000000059604645\"/>"
        "<PARAM id=\"feedback\" value=\"0.699999988079071\"/>"
        "<PARAM id=\"frequency\" value=\"2.0\"/>"
        "<PARAM id=\"lfo\" value=\"0.800000011920929\"/>"
        "<PARAM id=\"mix\" value=\"0.5\"/>"
        "<PARAM id=\"presets\" value=\"1.0\"/>"
        "<PARAM id=\"sync\" value=\"0.0\"/>"
        "</TrevaskSettingsState>";

    juce::MemoryBlock save (PingPongDelayAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (PingPongDelayAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Builds a block whose length field matches its text, so a test that wants a wrong length
    // overwrites bytes 4 to 7 afterwards. The result is nine bytes longer than the text.
    juce::MemoryBlock makeBlock (const std::string& xmlText)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // Written little-endian, this puts the bytes 56 43 32 21 in the block, which read "VC2!".
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.size());
        out.write (xmlText.data(), xmlText.size());
        out.writeByte (0);
        // The stream may have grown the block beyond what was written; flushing trims it to the
        // exact size before it is returned.
        out.flush();
        return block;
    }

    // Skips the eight header bytes and drops the closing zero. The block must hold at least nine
    // bytes, or the unsigned subtraction wraps round.
    std::string textOf (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    // Replaces the first occurrence only. If the piece is not found the test is marked as failed
    // and the text comes back unchanged, so a stale search string cannot pass unnoticed.
    std::string replaced (std::string text, const std::string& from, const std::string& to)
    {
        const auto at = text.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace (at, from.size(), to);
    }

    // Values are the normalised ones from 0 to 1, in the processor's parameter order, so two
    // results can be compared exactly.
    std::vector<float> allValues (const PingPongDelayAudioProcessor& processor)
    {
        std::vector<float> values;

        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }
}

TEST (SavedState, FreshProcessorWritesTheExactBlock)
{
    PingPongDelayAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Stops the test here on a short block, since the lines below subtract nine from the size and
    // read through the header.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length counts the text alone, without the eight header bytes and the closing zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    EXPECT_EQ (textOf (block), freshStateXml);
}

TEST (SavedState, RoundTripIsByteIdentical)
{
    // Sets three parameters by value and three through the editor's setters, so both routes have
    // to reach the saved text.
    PreparedProcessor source;
    source.set ("delay", 1.25f);
    source.set ("feedback", 0.33f);
    source.set ("mix", 0.123456f);
    source.processor.setBypassedFromEditor (true);
    source.processor.setSyncEnabledFromEditor (true);
    source.processor.setPresetIndexFromEditor (4);
    const auto first = save (source.processor);

    PreparedProcessor target;
    restore (target.processor, first);
    EXPECT_EQ (save (target.processor), first);

    // A second restore must replace the state, not add to it: children left over from the first
    // would make the next save longer.
    restore (target.processor, first);   // into the same processor again
    EXPECT_EQ (save (target.processor), first);

    // The switches take effect before any new preparation, and a preparation keeps them.
    EXPECT_TRUE (target.processor.bypassed.load());
    EXPECT_TRUE (target.processor.syncEnabled.load());
    EXPECT_EQ (target.processor.presetIndex.load(), 4);
    // The rate and block size differ from the 48000 and 512 of the constructor, so this is a real
    // change of preparation.
    target.prepare (44100.0, 128);
    EXPECT_TRUE (target.processor.bypassed.load());
    EXPECT_TRUE (target.processor.syncEnabled.load());
    EXPECT_EQ (target.processor.presetIndex.load(), 4);
    EXPECT_FLOAT_EQ (target.get ("delay"), 1.25f);
}

TEST (SavedState, SavingChangesAndNotifiesNothing)
{
    // Hosts save for autosaves, undo snapshots and dirty checks; any write or gesture there would
    // leave automation points or undo steps behind.
    struct Recorder  : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override      { events.push_back ("value " + std::to_string (index)); }
        void parameterGestureChanged (int index, bool) override     { events.push_back ("gesture " + std::to_string (index)); }
        std::vector<std::string> events;
    };

    PingPongDelayAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // These values are already normalised, unlike those given to PreparedProcessor::set, which
    // converts them. The 0.5556 comes back as preset index 6 at the end of the test.
    for (const auto& [id, value] : { std::pair { "sync", 1.0f }, { "bypass", 1.0f }, { "presets", 0.5556f } })
        processor.treeState.getParameter (id)->setValueNotifyingHost (value);

    Recorder recorder;
    // Listening starts only after the changes above, so anything recorded comes from the two
    // saves.
    for (auto* parameter : processor.getParameters())
        parameter->addListener (&recorder);

    const auto valuesBefore = allValues (processor);
    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    // Saving twice shows whether the first save altered what the second one writes.
    processor.getStateInformation (second);

    // The recorder is destroyed before the processor, so the parameters must let go of it first.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&recorder);

    // The text after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE (recorder.events.empty()) << recorder.events.size() << " events, first: " << recorder.events.front();
    EXPECT_EQ (first, second);
    EXPECT_EQ (allValues (processor), valuesBefore);

    // The values were set as a host sets them, not through the editor's setters, and must still
    // have reached the block.
    PingPongDelayAudioProcessor restored;
    restored.setStateInformation (first.getData(), (int) first.getSize());
    restored.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (restored.syncEnabled.load());
    EXPECT_TRUE (restored.bypassed.load());
    EXPECT_EQ (restored.presetIndex.load(), 6);
}

// Both processors are unprepared when the state is saved and restored. The later preparation must
// keep the restored switches instead of putting back their defaults.
TEST (SavedState, RestoreBeforePrepareThenPrepare)
{
    PingPongDelayAudioProcessor source;
    source.setBypassedFromEditor (true);
    source.setPresetIndexFromEditor (6);
    const auto block = save (source);
    EXPECT_NE (textOf (block).find ("<PARAM id=\"bypass\" value=\"1.0\"/>"), std::string::npos);
    EXPECT_NE (textOf (block).find ("<PARAM id=\"presets\" value=\"6.0\"/>"), std::string::npos);

    PingPongDelayAudioProcessor target;
    restore (target, block);
    target.setRateAndBufferSizeDetails (48000.0, 256);
    target.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (target.bypassed.load());
    EXPECT_FALSE (target.syncEnabled.load());
    EXPECT_EQ (target.presetIndex.load(), 6);
}

TEST (SavedState, DamagedBlocksChangeNothing)
{
    const auto good = std::string (freshStateXml);
    // Every block built from this text would move mix from 0.5 to 0.9 if it were applied, so
    // wrongly accepting one shows up in the values.
    const auto withMixChanged = replaced (good, "value=\"0.5\"", "value=\"0.9\"");

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;

    // Covers each size up to a complete header with no text behind it.
    for (int size = 0; size <= 8; ++size)
    {
        auto block = makeBlock (withMixChanged);
        block.setSize ((size_t) size);
        cases.emplace_back ("block of " + std::to_string (size) + " bytes", block);
    }

    auto reversedMagic = makeBlock (withMixChanged);
    std::reverse (static_cast<char*> (reversedMagic.getData()), static_cast<char*> (reversedMagic.getData()) + 4);
    cases.emplace_back ("magic reversed", reversedMagic);

    const auto withLength = [&] (juce::int32 length)
    {
        auto block = makeBlock (withMixChanged);
        // Leaves the number alone on a little-endian machine and swaps it on others, so the block
        // holds the same bytes on both. A length of -5 is stored as 0xfffffffb.
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
        std::memcpy (static_cast<char*> (block.getData()) + 4, &littleEndian, 4);
        return block;
    };

    cases.emplace_back ("length 0", withLength (0));
    cases.emplace_back ("negative length", withLength (-5));
    cases.emplace_back ("not XML", makeBlock ("this is not xml at all"));
    cases.emplace_back ("root of another type", makeBlock (replaced (replaced (withMixChanged, "<TrevaskSettingsState>", "<OtherState>"),
                                                                     "</TrevaskSettingsState>", "</OtherState>")));
    cases.emplace_back ("truncated XML", makeBlock (withMixChanged.substr (0, withMixChanged.size() / 2)));
    cases.emplace_back ("empty document", makeBlock (""));
    // The bytes follow the closing root tag, so the document before them is whole and only the
    // encoding is wrong.
    auto badUtf8 = makeBlock (withMixChanged + std::string (40, '\xff'));
    cases.emplace_back ("invalid UTF-8", badUtf8);
    // The lfo entry carries a second id naming mix, which leaves it unclear which parameter is
    // meant.
    cases.emplace_back ("repeated attribute", makeBlock (replaced (withMixChanged, "<PARAM id=\"lfo\"", "<PARAM id=\"lfo\" id=\"mix\"")));

    // The parser would expand these entities: the first slips a value in, the second doubles
    // its text at every level.
    const auto withDocumentType = [&] (const std::string& entities, const std::string& mixValue)
    {
        return makeBlock (replaced (replaced (good, "?> ", "?><!DOCTYPE TrevaskSettingsState [" + entities + "]> "),
                                    "value=\"0.5\"", "value=\"" + mixValue + "\""));
    };

    cases.emplace_back ("document type defining a value", withDocumentType ("<!ENTITY v \"0.9\">", "&v;"));

    std::string doubling = "<!ENTITY e0 \"<PARAM id='mix' value='0.9'/>\">";

    // Each level names the one below twice, so e16 stands for 2 to the power of 16, or 65536,
    // copies of e0.
    for (int level = 1; level <= 16; ++level)
        doubling += "<!ENTITY e" + std::to_string (level) + " \"&e" + std::to_string (level - 1) + ";&e" + std::to_string (level - 1) + ";\">";

    // The value closes the mix element early, places the entity between elements and opens an X
    // element, whose last quote and slash come from the text that was there before.
    cases.emplace_back ("document type expanding without bound", withDocumentType (doubling, "0.5\"/>&e16;<X a=\"1"));

    cases.emplace_back ("a second processing instruction", makeBlock (replaced (withMixChanged, "?> ", "?><?other?> ")));

    auto cutShort = makeBlock (withMixChanged);   // the length promises more than the data holds
    // Removes the closing zero and the last 39 characters, which takes the root's end tag but
    // leaves the changed mix in place.
    cutShort.setSize (cutShort.getSize() - 40);
    cases.emplace_back ("text cut by the end of the data", cutShort);

    // The fixed seed gives the same blocks on every run, so a failing case can be found again by
    // its number.
    juce::Random random (99);

    for (int i = 0; i < 50; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (300));
        random.fillBitsRandomly (noise.getData(), noise.getSize());

        // Every second block that is long enough gets the right magic, so its random length and
        // text are reached too.
        if (i % 2 == 0 && noise.getSize() >= 4)
            std::memcpy (noise.getData(), "VC2!", 4);

        cases.emplace_back ("random bytes " + std::to_string (i), noise);
    }

    for (const auto& [name, block] : cases)
    {
        // A new processor for each case keeps one from hiding another. Feedback at 0.2 is neither
        // the default nor the block's value, so a reset to defaults would be noticed as well.
        PreparedProcessor p;
        p.set ("feedback", 0.2f);
        const auto valuesBefore = allValues (p.processor);
        // The tree is compared too, because an added child or a renamed root would not show in the
        // parameter values.
        const auto stateBefore = p.processor.treeState.copyState().toXmlString();

        restore (p.processor, block);

        EXPECT_EQ (allValues (p.processor), valuesBefore) << name;
        EXPECT_EQ (p.processor.treeState.copyState().toXmlString(), stateBefore) << name;
    }
}

// A length beyond the data is not refused in itself. Here the whole document is present, so it is
// applied, whereas the cut text in the test above is not.
TEST (SavedState, HugeLengthFieldUsesOnlyTheDataThatIsThere)
{
    auto block = makeBlock (replaced (freshStateXml, "value=\"0.5\"", "value=\"0.25\""));
    const auto huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7fffffff);
    std::memcpy (static_cast<char*> (block.getData()) + 4, &huge, 4);

    PingPongDelayAudioProcessor processor;
    restore (processor, block);
    EXPECT_FLOAT_EQ (processor.treeState.getRawParameterValue ("mix")->load(), 0.25f);
}

TEST (SavedState, MissingMixKeepsItsValueAndAddsAChildAtTheEnd)
{
    PreparedProcessor p;
    p.set ("mix", 0.3f);
    p.set ("delay", 0.8f);
    restore (p.processor, makeBlock (replaced (freshStateXml, "<PARAM id=\"mix\" value=\"0.5\"/>", "")));

    EXPECT_FLOAT_EQ (p.get ("mix"), 0.3f);
    // Delay moving from 0.8 to 0.4 proves that the block was applied and that mix was left alone
    // on purpose.
    EXPECT_FLOAT_EQ (p.get ("delay"), 0.4f);

    const auto text = textOf (save (p.processor));
    EXPECT_NE (text.find ("<PARAM id=\"sync\" value=\"0.0\"/><PARAM id=\"mix\" value=\"0.300000011920929\"/></TrevaskSettingsState>"),
               std::string::npos) << text;
}

// An entry without a value differs from no entry at all: here mix goes from 0.9 to its default
// 0.5, while in the test above it keeps its value.
TEST (SavedState, MixWithoutValueTakesItsDefault)
{
    PreparedProcessor p;
    p.set ("mix", 0.9f);
    restore (p.processor, makeBlock (replaced (freshStateXml, "<PARAM id=\"mix\" value=\"0.5\"/>", "<PARAM id=\"mix\"/>")));
    EXPECT_FLOAT_EQ (p.get ("mix"), 0.5f);
}

// The wobble entry belongs to no parameter, yet it has to survive a restore and a save beside the
// entries that do.
TEST (SavedState, ExtraChildIsKeptAndSavedAgain)
{
    PreparedProcessor p;
    const auto withExtra = replaced (replaced (freshStateXml, "<PARAM id=\"mix\" value=\"0.5\"/>",
                                               "<PARAM id=\"mix\" value=\"0.75\"/><PARAM id=\"wobble\" value=\"3.0\"/>"),
                                     "value=\"2.0\"", "value=\"4.5\"");
    restore (p.processor, makeBlock (withExtra));

    EXPECT_FLOAT_EQ (p.get ("mix"), 0.75f);
    EXPECT_FLOAT_EQ (p.get ("frequency"), 4.5f);
    EXPECT_NE (textOf (save (p.processor)).find ("<PARAM id=\"wobble\" value=\"3.0\"/>"), std::string::npos);
}

TEST (SavedState, RootTagIsMatchedWithoutRegardToCase)
{
    PreparedProcessor p;
    const auto lowerCase = replaced (replaced (replaced (freshStateXml, "<TrevaskSettingsState>", "<trevasksettingsstate>"),
                                               "</TrevaskSettingsState>", "</trevasksettingsstate>"),
                                     "value=\"0.5\"", "value=\"0.125\"");
    restore (p.processor, makeBlock (lowerCase));

    EXPECT_FLOAT_EQ (p.get ("mix"), 0.125f);
    // The restored root keeps its own spelling, so the next save writes the lower-case tag.
    EXPECT_NE (textOf (save (p.processor)).find ("<trevasksettingsstate>"), std::string::npos);
}

TEST (SavedState, UnreadableValuesCountAsAbsent)
{
    // The feedback's default is 0.7; a value that cannot be read leaves the parameter at it.
    struct Case { const char* text; float feedback; };
    const Case cases[] = {
        { "nan", 0.7f },
        { "inf", 0.7f },
        { "1e999", 0.7f },
        { "1.4E000000590011920929", 0.7f },   // an exponent that overflows the parser's int
        { "1e-99999", 0.7f },
        { "5e-0000001", 0.5f },                // leading zeros are not digits that count
        { "0.25E+0000000000000", 0.25f },
    };

    for (const auto& c : cases)
    {
        PreparedProcessor p;
        // None of the cases expects 0.2, so a block that was ignored as a whole cannot pass.
        p.set ("feedback", 0.2f);
        restore (p.processor, makeBlock (replaced (freshStateXml, "value=\"0.699999988079071\"", std::string ("value=\"") + c.text + "\"")));
        EXPECT_FLOAT_EQ (p.get ("feedback"), c.feedback) << c.text;
    }

    // The same rule for a switch: the unreadable value turns bypass off, in the parameter and in
    // the flag beside it.
    PreparedProcessor p;
    p.set ("bypass", 1.0f);
    restore (p.processor, makeBlock (replaced (freshStateXml, "<PARAM id=\"bypass\" value=\"0.0\"/>", "<PARAM id=\"bypass\" value=\"inf\"/>")));
    EXPECT_FLOAT_EQ (p.get ("bypass"), 0.0f);
    EXPECT_FALSE (p.processor.bypassed.load());
}

// Reports a document type in either case and any processing instruction other than the opening
// declaration, wherever it stands. Escaped text does not count, nor does white space before the
// declaration.
TEST (SavedState, MarkupTheParserMishandlesIsFound)
{
    struct Case { std::string text; bool found; };
    const Case cases[] = {
        { freshStateXml, false },
        { std::string ("\n  ") + freshStateXml, false },
        { "<R a=\"1\">text &lt;? and &lt;!DOCTYPE as escaped text</R>", false },
        { "<?xml version=\"1.0\"?> <R><?pi?>text</R>", true },         // the parser never gets past this
        { "<R><?pi?></R>", true },
        { "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e \"x\">]><R/>", true },
        { "<!doctype R><R/>", true },
        { "<?xml version=\"1.0\"", false },                            // unterminated: the parser refuses it
    };

    for (const auto& c : cases)
        EXPECT_EQ (hasMarkupTheParserMishandles (reinterpret_cast<const juce::uint8*> (c.text.data()), c.text.size()), c.found) << c.text;
}

// Beyond the shape of the sequences, the code point must be allowed: C0 AF would decode to 2F, ED
// A0 80 to D800 and F4 90 80 80 to 110000.
TEST (SavedState, Utf8Validation)
{
    struct Case { std::string bytes; bool valid; };
    const Case cases[] = {
        { "plain ASCII", true },
        { "\xc3\xa9t\xc3\xa9", true },                 // two-byte sequences
        { "\xe2\x82\xac \xf0\x9f\x8e\xb5", true },   // three and four bytes
        { "\xff", false },                              // never valid
        { "\x80", false },                              // stray continuation byte
        { "\xc0\xaf", false },                          // overlong '/'
        { "\xe0\x80\xaf", false },                     // overlong, three bytes
        { "\xed\xa0\x80", false },                     // a surrogate
        { "\xf4\x90\x80\x80", false },                // above U+10FFFF
        { "\xe2\x82", false },                          // cut short by the end
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (reinterpret_cast<const juce::uint8*> (c.bytes.data()), c.bytes.size()), c.valid) << c.bytes;
}

TEST (SavedState, ChangesAndFeelAreSavedOnlyAwayFromTheirDefaults)
{
    // A project that uses neither saves the very bytes earlier builds saved; one that does saves
    // them, restores them and saves the same bytes again.
    PreparedProcessor p;
    p.set ("changes", 2.0f);
    p.set ("feel", 1.0f);
    const auto used = save (p.processor);

    EXPECT_NE (textOf (used).find ("<PARAM id=\"changes\" value=\"2.0\"/>"), std::string::npos) << textOf (used);
    EXPECT_NE (textOf (used).find ("<PARAM id=\"feel\" value=\"1.0\"/>"), std::string::npos) << textOf (used);

    PreparedProcessor restored;
    restore (restored.processor, used);
    EXPECT_EQ (restored.get ("changes"), 2.0f);
    EXPECT_EQ (restored.get ("feel"), 1.0f);
    EXPECT_EQ (save (restored.processor), used);

    // Putting both back to 0 must remove their entries again, not leave them with a value of 0.0.
    p.set ("changes", 0.0f);
    p.set ("feel", 0.0f);
    EXPECT_EQ (textOf (save (p.processor)), freshStateXml);
}

TEST (SavedState, ABlockWithoutChangesAndFeelIsReadByWhatItIs)
{
    // A whole project without them was saved before they existed or at their defaults: Step and
    // Straight. A block that leaves the switches out, as a factory preset from a host's menu does,
    // leaves them as they are, with the switches.
    const auto presetBlock = replaced (replaced (replaced (freshStateXml, "<PARAM id=\"bypass\" value=\"0.0\"/>", ""),
                                                 "<PARAM id=\"sync\" value=\"0.0\"/>", ""),
                                       "value=\"0.5\"", "value=\"0.6\"");

    struct Case { const char* what; std::string xml; float changes, feel, sync, mix; };
    const Case cases[] {
        { "a project of an earlier build", freshStateXml, 0.0f, 0.0f, 0.0f, 0.5f },
        { "a factory preset without the switches", presetBlock, 2.0f, 2.0f, 1.0f, 0.6f },
    };

    for (const auto& c : cases)
    {
        PreparedProcessor p;
        // All three start away from 0, so a 0 afterwards can only come from the restore, and an
        // unchanged value shows it was left alone. Mix at 0.6 proves the preset block was read.
        p.set ("changes", 2.0f);
        p.set ("feel", 2.0f);
        p.processor.setSyncEnabledFromEditor (true);

        restore (p.processor, makeBlock (c.xml));

        EXPECT_EQ (p.get ("changes"), c.changes) << c.what;
        EXPECT_EQ (p.get ("feel"), c.feel) << c.what;
        EXPECT_EQ (p.get ("sync"), c.sync) << c.what;
        EXPECT_FLOAT_EQ (p.get ("mix"), c.mix) << c.what;
    }

    // The earlier build's block comes back out byte for byte.
    PreparedProcessor p;
    restore (p.processor, makeBlock (freshStateXml));
    EXPECT_EQ (textOf (save (p.processor)), freshStateXml);
}
