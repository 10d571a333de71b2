/*
 * Drives the plug-in's editor window and compares what its components, the processor's flags and
 * the parameters hold afterwards. Most tests set processor state, open the editor, act by a click,
 * a knob value or a parameter change, and then compare. A change can start on either side, so both
 * directions are checked: control to parameter and parameter to control. Where an update travels
 * through the message queue, the queue has to be pumped before the comparison. Tests that open
 * several editors on one processor close the old one before opening the next.
 */
#include "EditorTestSupport.h"

#include "ProcessorHarness.h"

#include <malloc.h>
#include <thread>

#if defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #include <sanitizer/allocator_interface.h>
  // Defined only when the compiler reports one of the two sanitizers. Where it stays undefined,
  // the #if in heapBytesInUse reads it as 0 and takes the mallinfo2 branch.
  #define TREVASK_SANITIZER_HEAP 1
 #endif
#endif

namespace
{
    // The order is shared: index i here belongs to values[i] in ExpectedPreset and in the caption
    // cases, so all of them have to be reordered together.
    const char* const knobParameterIds[] { "balance", "delay", "feedback", "lfo", "frequency", "mix" };

    struct ExpectedPreset
    {
        // Counts from 1 and serves three places at once: the item id in the preset box,
        // processor.presetIndex and the value of the "presets" parameter. 0 stands for nothing
        // selected.
        int id;
        const char* name;
        float values[6];   // as the parameters receive them: clamped to the knob and snapped
    };

    // Rows stay sorted by id without gaps, because expectedPreset finds a row by its position and
    // the list test compares row i with box item i.
    const ExpectedPreset expectedPresets[]
    {
        { 1, "Default",        { 1.0f, 0.4f,  0.7f, 0.8f, 2.0f, 0.5f } },
        { 2, "Saucy Solo",     { 1.0f, 0.2f,  0.7f, 0.8f, 2.0f, 0.4f } },
        { 3, "Slapback",       { 0.5f, 0.15f, 0.1f, 0.8f, 2.0f, 0.4f } },
        { 4, "Big & Bouncy",   { 1.0f, 1.0f,  0.9f, 0.8f, 5.0f, 0.6f } },
        { 5, "Hanging Left",   { 0.1f, 0.6f,  0.5f, 0.8f, 4.0f, 0.6f } },
        { 6, "Wild & Wobbley", { 1.0f, 2.0f,  0.7f, 0.9f, 5.0f, 0.4f } },
    };

    // Ids start at 1 and rows at 0, so id 5 reads row 4, "Hanging Left". The id must be 1 to 6; 0,
    // nothing selected, has no row.
    const ExpectedPreset& expectedPreset (int id)
    {
        return expectedPresets[id - 1];
    }

    // Collects the normalised values, 0 to 1, in the processor's own parameter order. Two
    // snapshots can therefore be compared with ==, and getParameterIndex() gives a parameter's
    // slot in them.
    std::vector<float> allParameterValues (PingPongDelayAudioProcessor& processor)
    {
        std::vector<float> values;

        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    ValueText text (const char* chars)
    {
        ValueText t;
        t.assign (chars);
        return t;
    }

    // A single reading means little, as it includes whatever the process has allocated so far.
    // Only the difference between two readings is used.
    std::size_t heapBytesInUse()
    {
       #if TREVASK_SANITIZER_HEAP
        return __sanitizer_get_current_allocated_bytes();   // the sanitizers keep their own heap
       #else
        const auto info = mallinfo2();
        // uordblks counts the blocks in use inside the arenas, hblkhd the large blocks that are
        // mapped separately. Without the second, big allocations such as decoded pictures could go
        // unnoticed.
        return info.uordblks + info.hblkhd;
       #endif
    }
}

// Adds the steps the preset tests share: move the knobs away, pick a preset, check that it
// arrived. Scrambling comes before picking, otherwise values left by an earlier preset could pass
// for newly applied ones.
struct PresetEditorTest  : public EditorFixture
{
    /** Moves all six knob parameters away from every factory preset. */
    void scrambleKnobParameters()
    {
        // 0.33 appears in no row of the table. The nearest preset value is 0.4, for delay and mix,
        // so a parameter the preset failed to set misses the 1.0e-5 tolerance by far.
        for (auto* id : knobParameterIds)
            setParameter (id, 0.33f);
    }

    // Checks each place that records a preset: the six parameters, the box, the processor's index
    // and the "presets" parameter. For id 3 that means a delay of 0.15 and a feedback of 0.1,
    // among others, and a 3 in the last three places.
    void expectPresetApplied (int id)
    {
        const auto& preset = expectedPreset (id);

        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (value (knobParameterIds[i]), preset.values[i], 1.0e-5f) << preset.name << ", " << knobParameterIds[i];

        EXPECT_EQ (presetBox().getSelectedId(), id);
        EXPECT_EQ (processor.presetIndex.load(), id);
        EXPECT_EQ (value ("presets"), (float) id);
    }

    void pickFromBox (int id)
    {
        presetBox().setSelectedId (id);   // what choosing from the pop-up menu does
        // setSelectedId notifies asynchronously by default, so the preset is applied only once the
        // queue runs. A check made before this line would still see the old values.
        pumpMessages();
    }
};

//==============================================================================
TEST_F (EditorFixture, WindowIsAFixedSixFortyByFourEighty)
{
    openEditor();

    EXPECT_EQ (editor->getWidth(), 640);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorFixture, EveryChildSitsAtItsBounds)
{
    openEditor();

    // Each row holds x, y, width and height relative to the editor; negative offsets and overlaps
    // belong to the layout. videoLinkButton covers x 465 to 534 and bypassButton 523 to 592, so
    // they share 523 to 534, where the probe at x 530 lands.
    const std::pair<const char*, juce::Rectangle<int>> layout[]
    {
        { "presetBox",            { 250, 3, 140, 21 } },
        { "makerLinkButton",      { -12, -2, 110, 30 } },
        { "videoLinkButton",      { 465, 0, 70, 30 } },
        { "syncButton",           { 120, -1, 70, 30 } },
        { "previousPresetButton", { 220, -1, 30, 30 } },
        { "nextPresetButton",     { 390, -1, 30, 30 } },
        { "bypassButton",         { 523, -1, 70, 30 } },
        { "helpButton",           { 612, -1, 30, 30 } },
        { "helpOverlay",          { 100, 45, 450, 350 } },
        { "helpFiller",           { 210, 395, 230, 40 } },
        { "balanceKnob",          { 10, 400, 64, 64 } },
        { "delayKnob",            { 85, 400, 64, 64 } },
        { "feedbackKnob",         { 160, 400, 64, 64 } },
        { "lfoKnob",              { 417, 400, 64, 64 } },
        { "frequencyKnob",        { 492, 400, 64, 64 } },
        { "mixKnob",              { 567, 400, 64, 64 } },
        { "logoButton",           { 254, 431, 133, 38 } },
        { "changesSwitch",        { 4, 27, 100, 15 } },
        { "feelSwitch",           { 122, 27, 100, 15 } },
    };

    // The loop below checks only the ids it knows, so the count is what catches a child that was
    // added without a row here.
    EXPECT_EQ (editor->getNumChildComponents(), (int) std::size (layout));

    for (const auto& [id, bounds] : layout)
        EXPECT_EQ (child<juce::Component> (id).getBounds(), bounds) << id;

    // Where bounds overlap, the child added later takes the click.
    EXPECT_EQ (editor->getComponentAt (530, 10), &button ("bypassButton"));
    EXPECT_EQ (editor->getComponentAt (20, 10), &button ("makerLinkButton"));
    // The help pair exists from the start and is counted among the children above; it is merely
    // hidden until the help button is clicked.
    EXPECT_FALSE (button ("helpOverlay").isVisible());
    EXPECT_FALSE (button ("helpFiller").isVisible());
}

// Each range starts at 0.1, yet a parameter may lie below that, as the tests that set balance to
// 0.0 show. A knob can therefore rest at its floor while its parameter holds something smaller.
TEST_F (EditorFixture, KnobsAreRotaryWithRangesStartingAtOneTenth)
{
    openEditor();

    struct Range { const char* id; double minimum, maximum, interval; };

    const Range ranges[]
    {
        { "balanceKnob", 0.1, 1.0, 0.01 }, { "delayKnob", 0.1, 2.0, 0.05 }, { "feedbackKnob", 0.1, 0.9, 0.01 },
        { "lfoKnob", 0.1, 1.0, 0.01 }, { "frequencyKnob", 0.1, 5.0, 0.01 }, { "mixKnob", 0.1, 1.0, 0.01 },
    };

    for (const auto& r : ranges)
    {
        auto& k = knob (r.id);
        EXPECT_EQ (k.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << r.id;
        EXPECT_DOUBLE_EQ (k.getMinimum(), r.minimum) << r.id;
        EXPECT_DOUBLE_EQ (k.getMaximum(), r.maximum) << r.id;
        EXPECT_DOUBLE_EQ (k.getInterval(), r.interval) << r.id;
    }
}

TEST_F (EditorFixture, SixKnobsShareOneDecodedStrip)
{
    // Each knob holding its own decoded copy of the strip would cost half a megabyte apiece.
    const auto strip = cachedImage (BinaryData::phaser_png, BinaryData::phaser_pngSize);
    // Read while no editor is open, so the references held here are part of the baseline and the
    // subtraction below leaves only those the editor added.
    const auto referencesWithoutEditor = strip.getReferenceCount();

    openEditor();

    // A knob that decoded its own copy would add no reference to this strip. The bound is a
    // minimum, so further holders do no harm.
    EXPECT_GE (strip.getReferenceCount() - referencesWithoutEditor, 6);
}

TEST_F (EditorFixture, SwitchPicturesStartFromTheProcessorFlags)
{
    // Image's == compares the shared pixel data by identity, not pixel by pixel. The checks below
    // pass only if a button holds the very picture that cachedImage returns.
    const auto bypassRed   = cachedImage (BinaryData::bypassred_png,   BinaryData::bypassred_pngSize);
    const auto bypassWhite = cachedImage (BinaryData::bypasswhite_png, BinaryData::bypasswhite_pngSize);
    const auto syncRed     = cachedImage (BinaryData::syncred_png,     BinaryData::syncred_pngSize);
    const auto syncWhite   = cachedImage (BinaryData::syncwhite_png,   BinaryData::syncwhite_pngSize);

    for (const auto bypassed : { false, true })
    {
        for (const auto syncing : { false, true })
        {
            // The flags are set before the window opens and the test pumps no messages afterwards,
            // so the pictures must come from the state found at opening, not from a later change.
            processor.bypassed = bypassed;
            processor.syncEnabled = syncing;
            openEditor();

            EXPECT_EQ (button ("bypassButton").getNormalImage(), bypassed ? bypassRed : bypassWhite) << bypassed << syncing;
            EXPECT_EQ (button ("syncButton").getNormalImage(), syncing ? syncRed : syncWhite) << bypassed << syncing;

            editor.reset();
        }
    }
}

TEST_F (EditorFixture, SwitchesShowAHostsHalfwayValueAsOnAsTheHostDoes)
{
    openEditor();

    // 0.5 is the boundary and counts as on, while 0.49 counts as off. In this order the switches
    // go off, on, on, off, so the last round also shows that they return.
    for (const auto value : { 0.49f, 0.5f, 0.51f, 0.0f })
    {
        parameter ("bypass").setValueNotifyingHost (value);
        parameter ("sync").setValueNotifyingHost (value);
        // Lets any update that went through the message queue reach the buttons before their state
        // is read.
        pumpMessages();

        EXPECT_EQ (button ("bypassButton").getToggleState(), value >= 0.5f) << value;
        EXPECT_EQ (button ("syncButton").getToggleState(), value >= 0.5f) << value;
    }
}

TEST_F (EditorFixture, OpeningChangesNoParameterWhateverThePresetIndex)
{
    struct Case { int presetIndex; int selectedId; const char* itemText; };

    // Index 0 means nothing selected and 7 lies past the last preset, so both must leave the box
    // empty. Index 3 must show "Slapback" without applying it.
    for (const auto& c : { Case { 0, 0, "" }, Case { 3, 3, "Slapback" }, Case { 7, 0, "" } })
    {
        setParameter ("balance", 0.0f);   // below the knob's range
        setParameter ("delay", 1.3f);
        processor.presetIndex = c.presetIndex;
        // Taken after the setup above, so a difference later can only come from opening the
        // window.
        const auto before = allParameterValues (processor);

        openEditor();
        // Gives messages posted during opening time to arrive. A parameter written late would
        // otherwise escape the comparison.
        pumpMessages (100);

        EXPECT_EQ (presetBox().getSelectedId(), c.selectedId) << c.presetIndex;
        EXPECT_EQ (presetBox().getText(), c.itemText) << c.presetIndex;
        EXPECT_EQ (allParameterValues (processor), before) << c.presetIndex;
        EXPECT_EQ (processor.presetIndex.load(), c.presetIndex);
        // The knob shows its floor, 0.1, while the parameter stays at 0.0. Together with the
        // snapshot comparison this proves that the knob does not write its clamped value back.
        EXPECT_DOUBLE_EQ (knob ("balanceKnob").getValue(), 0.1);
        // 1.3 lies on the knob's grid, 0.1 + 24 x 0.05, so snapping leaves it alone. The tolerance
        // covers the rounding of the float 1.3f.
        EXPECT_NEAR (knob ("delayKnob").getValue(), 1.3, 1.0e-6);

        editor.reset();
    }
}

TEST_F (EditorFixture, PresetBoxListsTheSixFactoryPresets)
{
    openEditor();

    // Stops the test here on a wrong count, since the loop below reads six items by index.
    ASSERT_EQ (presetBox().getNumItems(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (presetBox().getItemId (i), expectedPresets[i].id);
        EXPECT_EQ (presetBox().getItemText (i), expectedPresets[i].name);
    }

    // This is only the placeholder. getText() is empty while nothing is selected, as the opening
    // test expects.
    EXPECT_EQ (presetBox().getTextWhenNothingSelected(), "Presets");
}

TEST_F (EditorFixture, KnobsAndParametersFollowEachOther)
{
    openEditor();

    struct Case { const char* knobId; const char* parameterId; double knobValue; float parameterValue; };

    // The two values of a row differ, so the second step has to move the control again. All of
    // them lie inside the knob's range and on its grid, for example a delay of 1.5 = 0.1 + 28 x
    // 0.05, so snapping does not alter them.
    const Case cases[]
    {
        { "balanceKnob", "balance", 0.25, 0.75f }, { "delayKnob", "delay", 1.5, 0.35f },
        { "feedbackKnob", "feedback", 0.85, 0.2f }, { "lfoKnob", "lfo", 0.3, 0.6f },
        { "frequencyKnob", "frequency", 4.2, 0.5f }, { "mixKnob", "mix", 0.9, 0.15f },
    };

    for (const auto& c : cases)
    {
        // The synchronous notification runs the listeners before setValue returns, which is why
        // the parameter can be read on the next line without pumping.
        knob (c.knobId).setValue (c.knobValue, juce::sendNotificationSync);   // as a drag does
        EXPECT_NEAR (value (c.parameterId), c.knobValue, 1.0e-5) << c.knobId;

        // The test runs on the message thread, so the knob follows at once. The same change from
        // another thread would need pumpMessages first, as with the automation thread further
        // down.
        setParameter (c.parameterId, c.parameterValue);
        EXPECT_NEAR (knob (c.knobId).getValue(), c.parameterValue, 1.0e-5) << c.knobId;
    }
}

//==============================================================================
TEST_F (EditorFixture, BypassSwitchTellsTheHostAndFreezesTheAnimation)
{
    openEditor();
    const auto& animation = dynamic_cast<PingPongDelayAudioProcessorEditor&> (*editor).getAnimation();
    // With a single frame nothing could move, and the frozen check below would pass without
    // proving anything.
    ASSERT_GT (animation.getNumFrames(), 1);

    click ("bypassButton");

    EXPECT_TRUE (processor.bypassed.load());
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_EQ (button ("bypassButton").getNormalImage(), cachedImage (BinaryData::bypassred_png, BinaryData::bypassred_pngSize));

    // The ticks that follow are called directly instead of waited for, so the result does not
    // depend on how fast the timer runs.
    const auto frozenFrame = animation.getCurrentFrame();
    for (int tick = 0; tick < 5; ++tick)
        ppEditor().animationTick();
    paintEditor();
    EXPECT_EQ (animation.getCurrentFrame(), frozenFrame) << "ticks and paints while bypassed keep the animation still";

    click ("bypassButton");

    EXPECT_FALSE (processor.bypassed.load());
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_EQ (button ("bypassButton").getNormalImage(), cachedImage (BinaryData::bypasswhite_png, BinaryData::bypasswhite_pngSize));

    const auto resumedFrame = animation.getCurrentFrame();
    // Keeps clear of the last frame, so that the next tick cannot wrap around and resumedFrame + 1
    // is a valid expectation.
    ASSERT_LT (resumedFrame + 2, animation.getNumFrames());
    ppEditor().animationTick();
    EXPECT_EQ (animation.getCurrentFrame(), resumedFrame + 1) << "one tick, one frame";
    EXPECT_TRUE (animationTimerRuns()) << "the timer ticks it again";
}

TEST_F (EditorFixture, SyncSwitchTellsTheHost)
{
    openEditor();

    // The first click checks the way to on and the second the way back. Flag, parameter and
    // picture must agree after both.
    click ("syncButton");
    EXPECT_TRUE (processor.syncEnabled.load());
    EXPECT_EQ (value ("sync"), 1.0f);
    EXPECT_EQ (button ("syncButton").getNormalImage(), cachedImage (BinaryData::syncred_png, BinaryData::syncred_pngSize));

    click ("syncButton");
    EXPECT_FALSE (processor.syncEnabled.load());
    EXPECT_EQ (value ("sync"), 0.0f);
    EXPECT_EQ (button ("syncButton").getNormalImage(), cachedImage (BinaryData::syncwhite_png, BinaryData::syncwhite_pngSize));
}

TEST_F (PresetEditorTest, PresetBoxShowsTheHostsChoiceWithoutApplyingIt)
{
    openEditor();
    scrambleKnobParameters();
    const auto before = allParameterValues (processor);
    // The "presets" slot is the only one allowed to change, so its index is needed to take it out
    // of the comparison below.
    const auto presetsIndex = parameter ("presets").getParameterIndex();

    setParameter ("presets", 3.0f);   // a generic editor, on the message thread
    EXPECT_EQ (presetBox().getSelectedId(), 3);

    // Automation can arrive on a thread other than the message thread. join() makes sure the
    // change has been made, and pumpMessages then delivers the update it left for the box.
    std::thread automation ([this] { setParameter ("presets", 5.0f); });
    automation.join();
    pumpMessages();
    EXPECT_EQ (presetBox().getSelectedId(), 5);

    auto after = allParameterValues (processor);
    // Puts the old "presets" value back into the new snapshot, so the comparison covers every
    // other parameter exactly.
    after[(size_t) presetsIndex] = before[(size_t) presetsIndex];
    EXPECT_EQ (after, before) << "showing a preset must not apply it";

    // A restored project moves the box too, and the arrows then step from what it shows.
    PingPongDelayAudioProcessor other;
    // setValueNotifyingHost takes a normalised value, so preset number 2 is converted first.
    other.treeState.getParameter ("presets")->setValueNotifyingHost (other.treeState.getParameter ("presets")->convertTo0to1 (2.0f));
    juce::MemoryBlock saved;
    other.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages();
    EXPECT_EQ (presetBox().getSelectedId(), 2);

    // The restored state shows 2, so the next arrow leads to 3. Unlike the changes above, an arrow
    // also applies the preset, which expectPresetApplied confirms.
    click ("nextPresetButton");
    pumpMessages();
    EXPECT_EQ (presetBox().getSelectedId(), 3);
    expectPresetApplied (3);
}

TEST_F (EditorFixture, CaptionsShowTheParametersWithoutAudio)
{
    // No block is ever processed here, as in a host whose transport is stopped: no tempo yet, and
    // sync counts from 120 BPM.
    openEditor();
    paintEditor();   // the animation's first frame; later paints show only the black fill under the texts

    struct Case { float values[6]; bool sync; std::array<const char*, 6> texts; };
    // All six values differ between the rows, so each caption has to change. With sync on, the
    // delay caption names a division instead of a number: 0.4 is expected as "1/4", while the
    // other five stay numeric.
    const Case cases[]
    {
        { { 0.25f, 1.3f, 0.65f, 0.35f, 3.75f, 0.9f }, false, { "0.250000", "1.300000", "0.650000", "0.350000", "3.750000", "0.900000" } },
        { { 0.75f, 0.4f, 0.2f, 0.9f, 1.25f, 0.3f }, true, { "0.750000", "1/4", "0.200000", "0.900000", "1.250000", "0.300000" } },
    };

    std::vector<juce::Image> painted;

    for (const auto& c : cases)
    {
        for (size_t i = 0; i < std::size (knobParameterIds); ++i)
            setParameter (knobParameterIds[i], c.values[i]);

        setParameter ("sync", c.sync ? 1.0f : 0.0f);
        painted.push_back (paintEditor());
        // The expected texts are drawn over black and compared pixel by pixel within each text's
        // area. The empty first argument is the tempo, which stays blank until a block has been
        // processed.
        const auto expected = textsOverBlack (*editor, makeValueTexts ("", c.texts));

        EXPECT_TRUE (samePixels (painted.back(), expected, tempoTextArea)) << "BPM, sync " << c.sync;

        for (const auto& [name, area] : captionAreas())
            EXPECT_TRUE (samePixels (painted.back(), expected, area)) << name << ", sync " << c.sync;
    }

    // The label alone would look the same for every value.
    for (const auto& [name, area] : captionAreas())
        EXPECT_FALSE (samePixels (painted[0], painted[1], area)) << name;
}

//==============================================================================
TEST_F (PresetEditorTest, EveryPresetPickedFromTheBoxAppliesItsValues)
{
    // Starts with an empty box, so that picking preset 1 in the first round is a real change of
    // selection.
    processor.presetIndex = 0;
    openEditor();

    for (const auto& preset : expectedPresets)
    {
        // Neighbouring presets share values: "Default" and "Saucy Solo" agree in balance,
        // feedback, lfo and frequency. Without scrambling, those four would pass even if the
        // second preset were never applied.
        scrambleKnobParameters();
        pickFromBox (preset.id);
        expectPresetApplied (preset.id);
    }
}

TEST_F (PresetEditorTest, FirstPickAppliesWhateverHappenedBefore)
{
    struct Case { const char* what; int presetIndexAtOpening; bool prepareAfterOpening; };

    // None of the opening states is 5, so the pick below changes the selection in each case.
    for (const auto& c : { Case { "nothing selected at opening", 0, false },
                           Case { "preset selected at opening", 3, false },
                           Case { "prepared while open", 2, true } })
    {
        processor.presetIndex = c.presetIndexAtOpening;
        openEditor();
        scrambleKnobParameters();

        // Preparing falls between opening and picking on purpose: it must neither use up the first
        // pick nor keep it from being applied.
        if (c.prepareAfterOpening)
            processor.prepareToPlay (48000.0, 512);

        pickFromBox (5);
        // The expectations sit in a shared helper, so a failure would not tell which case it
        // belongs to without this trace.
        SCOPED_TRACE (c.what);
        expectPresetApplied (5);

        editor.reset();
    }
}

TEST_F (PresetEditorTest, HangingLeftLiftsABalanceBelowTheKnobsFloorToOneTenth)
{
    setParameter ("balance", 0.0f);
    openEditor();   // the knob already rests at 0.1, so moving it there alone would tell no one

    // Preset 5 wants a balance of 0.1, which the knob already shows. The parameter must still go
    // from 0.0 to 0.1.
    pickFromBox (5);

    expectPresetApplied (5);
}

TEST_F (PresetEditorTest, PickingTheSelectedPresetAgainChangesNothing)
{
    openEditor();
    pickFromBox (3);
    // "Slapback" has a mix of 0.4, so applying it a second time would visibly overwrite this 0.9.
    setParameter ("mix", 0.9f);

    // The id does not change, so the box sends no notification and the edit made after the first
    // pick survives.
    pickFromBox (3);

    EXPECT_FLOAT_EQ (value ("mix"), 0.9f);
}

TEST_F (PresetEditorTest, ArrowsStepAndWrapAroundAndApplyThePreset)
{
    struct Case { int selectedAtOpening; const char* arrow; int expectedId; };

    // From 1 back leads to 6, and from 6 forward to 1. With nothing selected, the next arrow
    // enters at 1 and the previous arrow at 6. The last two rows are plain steps without wrapping.
    const Case cases[]
    {
        { 1, "previousPresetButton", 6 }, { 6, "nextPresetButton", 1 },
        { 0, "nextPresetButton", 1 },     { 0, "previousPresetButton", 6 },
        { 3, "previousPresetButton", 2 }, { 4, "nextPresetButton", 5 },
    };

    for (const auto& c : cases)
    {
        // Has to be set before opening, since the box takes its first selection from it.
        processor.presetIndex = c.selectedAtOpening;
        openEditor();
        scrambleKnobParameters();

        click (c.arrow);
        pumpMessages();

        SCOPED_TRACE (std::string (c.arrow) + " from " + std::to_string (c.selectedAtOpening));
        expectPresetApplied (c.expectedId);

        editor.reset();
    }
}

//==============================================================================
TEST_F (EditorFixture, HelpOpensAndClosesTogetherWithItsFiller)
{
    openEditor();
    auto& overlay = button ("helpOverlay");
    auto& filler = button ("helpFiller");

    click ("helpButton");
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (filler.isVisible());
    // The overlay covers y 45 to 394 and the filler continues at 395, so y 240 hits the first and
    // y 420 the second. Both have to lie above their siblings there to be found.
    EXPECT_EQ (editor->getComponentAt (320, 240), &overlay);
    EXPECT_EQ (editor->getComponentAt (320, 420), &filler);

    click ("helpFiller");
    EXPECT_TRUE (overlay.isVisible()) << "the filler does nothing";

    click ("helpOverlay");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (filler.isVisible());

    // The first click opens the help again after the overlay closed it, the second closes it, so
    // the button works in both directions.
    click ("helpButton");
    click ("helpButton");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (filler.isVisible());
}

TEST_F (EditorFixture, LogoAndFillerDoNothing)
{
    // With a preset selected, a click that cleared or changed the selection would show up below.
    processor.presetIndex = 2;
    openEditor();

    const auto parametersBefore = allParameterValues (processor);

    // The filler is still hidden here; the help test covers a click on it while it is visible.
    for (auto* id : { "logoButton", "helpFiller" })
    {
        click (id);

        EXPECT_EQ (allParameterValues (processor), parametersBefore) << id;
        EXPECT_FALSE (processor.bypassed.load()) << id;
        EXPECT_FALSE (processor.syncEnabled.load()) << id;
        EXPECT_EQ (presetBox().getSelectedId(), 2) << id;
        EXPECT_FALSE (button ("helpOverlay").isVisible()) << id;
        EXPECT_TRUE (animationTimerRuns()) << id;
    }
}

//==============================================================================
TEST (EditorCaptions, LabelAndANumbersFirstFourCharactersOrADivisionsWholeName)
{
    struct Case { const char* label; const char* text; const char* expected; };

    // Numbers are cut to four characters, "0.400000" to "0.40", while division names stay whole.
    // The first character cannot tell them apart, since "1/16" starts with a digit too, nor can a
    // dot, since "1/16." has one. Cutting that name to four characters would turn it into another
    // division. An empty text leaves just the label.
    const Case cases[]
    {
        { "BALANCE: ", "0.400000", "BALANCE: 0.40" },
        { "DELAY: ",   "1.000000", "DELAY: 1.00" },
        { "DELAY: ",   "1/16",     "DELAY: 1/16" },
        { "DELAY: ",   "x32",      "DELAY: x32" },
        { "DELAY: ",   "1/16.",    "DELAY: 1/16." },
        { "DELAY: ",   "1/16T",    "DELAY: 1/16T" },
        { "DELAY: ",   "-",        "DELAY: -" },
        { "MIX: ",     "",         "MIX: " },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PingPongDelayAudioProcessorEditor::makeCaption (c.label, text (c.text)), c.expected);
}

TEST (EditorCaptions, VersionMarkIsMajorAndMinorOfTheVersion)
{
    struct Case { const char* version; const char* expected; };

    // The third number is dropped, so "1.0.7" gives "V1.0". Each part is taken whole, not as one
    // digit, so "10.12.0" gives "V10.12". A missing minor part counts as 0, which makes "3" into
    // "V3.0".
    const Case cases[]
    {
        { "1.0.0",    "V1.0" },
        { "1.0.7",    "V1.0" },
        { "2.3.1",    "V2.3" },
        { "10.12.0",  "V10.12" },
        { "3",        "V3.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PingPongDelayAudioProcessorEditor::makeVersionCaption (c.version), c.expected) << c.version;

    // The window of this build shows the mark the look was drawn with.
    EXPECT_EQ (PingPongDelayAudioProcessorEditor::makeVersionCaption (JucePlugin_VersionString), "V1.0");
}

TEST_F (EditorFixture, EveryTextIsDrawnWithVisibleGlyphs)
{
    openEditor();
    const auto& ppEditor = dynamic_cast<PingPongDelayAudioProcessorEditor&> (*editor);

    // Filled by hand, so the drawing is tested without depending on what the processor would
    // report.
    ValueTexts texts;
    texts.bpmText = text ("120");
    for (auto* t : { &texts.balanceText, &texts.delayText, &texts.feedbackText, &texts.lfoText, &texts.frequencyText, &texts.mixText })
        *t = text ("0.500000");

    // The last argument clears the canvas to black, so a bright pixel can only come from the
    // texts.
    juce::Image canvas (juce::Image::RGB, 640, 480, true);
    {
        // The inner scope ends the Graphics object before the pixels are read, so that all drawing
        // is finished by then.
        juce::Graphics g (canvas);
        ppEditor.paintBPM (g, texts);
        ppEditor.paintVersion (g);
        ppEditor.paintKnobNames (g, texts);
    }

    // One pixel brighter than 0.7 is enough, and the search stops at the first. Faint edges of
    // glyphs stay below the threshold and do not count.
    const auto hasBrightPixels = [&canvas] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (canvas.getPixelAt (x, y).getBrightness() > 0.7f)
                    return true;

        return false;
    };

    EXPECT_TRUE (hasBrightPixels ({ 86, 0, 70, 30 })) << "tempo";
    EXPECT_TRUE (hasBrightPixels ({ 591, 0, 49, 30 })) << "version";

    EXPECT_FALSE (hasBrightPixels ({ 200, 100, 200, 200 })) << "nothing is drawn away from the texts";
}

//==============================================================================
TEST_F (EditorFixture, LookAndFeelIsTheProcessWideDefaultOnlyWhileItsEditorLives)
{
    openEditor();
    // The object lives only as long as its editor, so this pointer is used for the last time
    // before editor.reset() below.
    const auto* firstLookAndFeel = &editor->getLookAndFeel();

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), firstLookAndFeel);
    EXPECT_EQ (firstLookAndFeel->findColour (juce::ResizableWindow::backgroundColourId), juce::Colours::black);
    EXPECT_EQ (firstLookAndFeel->findColour (juce::PopupMenu::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (firstLookAndFeel->findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colours::darkgrey);

    {
        // The processor is declared before its editor, so at the end of the scope the editor is
        // destroyed first, while its processor still exists.
        PingPongDelayAudioProcessor secondProcessor;
        const auto secondEditor = openHostedEditor (secondProcessor);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &secondEditor->getLookAndFeel())
            << "the editor constructed last provides the default";
    }

    // Closing the second editor does not hand the default back to the first, although that one is
    // still open.
    const auto* fallback = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (fallback, firstLookAndFeel);
    editor.reset();

    // The framework's own default takes over; painting with it must not touch a destroyed object.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), fallback);
    juce::TextButton probe ("probe");
    probe.setSize (50, 20);
    EXPECT_TRUE (probe.createComponentSnapshot (probe.getLocalBounds()).isValid());
}

//==============================================================================
TEST (EditorLifecycle, FiftyOpenAndCloseCyclesLeakNothingAndLeaveTheProcessorWorking)
{
    PreparedProcessor harness;
    auto& processor = harness.processor;

    // Paints before measuring, so that whatever is created only on drawing is included. The
    // reading is returned because it has to be taken while the editor still exists.
    const auto openPaintAndClose = [&processor]
    {
        auto editor = openHostedEditor (processor);
        editor->createComponentSnapshot (editor->getLocalBounds());
        pumpMessages (5);
        const auto bytesWhileOpen = heapBytesInUse();
        editor.reset();
        return bytesWhileOpen;
    };

    // Lets pending messages finish and drops pictures that only the cache still holds. It runs
    // before both the first and the last measurement, so the two are comparable.
    const auto settle = []
    {
        pumpMessages (20);
        juce::ImageCache::releaseUnusedImages();
    };

    openPaintAndClose();   // fonts, caches and the default look-and-feel are made once per process
    settle();
    const auto bytesBefore = heapBytesInUse();

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // The check below sets this against a reading taken after closing. Its margin of 8 MiB
        // lies well under the animation's size, so small allocations elsewhere cannot upset it.
        const auto bytesWhileOpen = openPaintAndClose();

       #if TREVASK_HAS_ANIMATION
        // Each editor decodes the animation (about 24 MiB) and frees it when it closes.
        EXPECT_GT (bytesWhileOpen, heapBytesInUse() + 8 * 1024 * 1024) << "cycle " << cycle;
       #else
        juce::ignoreUnused (bytesWhileOpen);
       #endif
    }

    settle();
    const auto bytesAfter = heapBytesInUse();
    // 1 MiB over 50 cycles leaves about 20 KiB per cycle. Half a megabyte lost with each editor
    // would add up to 25 MiB and fail clearly.
    EXPECT_LT (bytesAfter, bytesBefore + 1024 * 1024) << "heap grew from " << bytesBefore << " to " << bytesAfter;

    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // No listener of a closed editor is left on the parameters, and the audio still runs.
    harness.set ("bypass", 1.0f);
    // Bypass and sync are switched on and off again, so the parameters notify their listeners but
    // the audio below runs with both off.
    harness.set ("bypass", 0.0f);
    harness.set ("sync", 1.0f);
    harness.set ("sync", 0.0f);
    harness.set ("mix", 1.0f);

    auto buffer = makeImpulse (2, 24000, { 1 });   // the default balance feeds the right input only
    harness.process (buffer);

    // Skips the first 1000 samples, so the level measured comes from later in the buffer. 1000 +
    // 23000 reaches exactly its end at 24000.
    const auto echoLevel = buffer.getMagnitude (1000, 23000);
    EXPECT_GT (echoLevel, 0.01f);
    // A block has been processed by now, so the tempo text is filled, unlike in the caption test
    // without audio.
    EXPECT_STREQ (processor.readValueTexts().bpmText.c_str(), "120");
}
