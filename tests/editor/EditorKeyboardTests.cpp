/*
 * Sends key presses to the editor's window and checks what follows: the ID of the focused control,
 * parameter values, processor flags and accessibility handlers. Each test gets its own processor
 * and editor, opened and put in a window before the body runs. A test gives a control the focus,
 * and the fixture's pressKey hands the key to the window and pumps the message loop, so results
 * can be read straight afterwards. Where a change must reach the host as a gesture, a
 * GestureRecorder listens to the parameter meanwhile.
 */
#include "EditorTestSupport.h"

// The window driven from the keyboard and read by assistive technology, in a window on screen as a
// host shows it (keyboard focus needs one).
struct KeyboardEditorTest  : public EditorFixture
{
    void SetUp() override
    {
        // This order is needed: openEditor creates the editor that showEditorInWindow
        // dereferences, and without the window pressKey throws.
        openEditor();
        showEditorInWindow();
    }

    // A failed ASSERT_EQ leaves only this helper; the failure is recorded and the calling test
    // carries on.
    void focusOn (const char* id)
    {
        child<juce::Component> (id).grabKeyboardFocus();
        ASSERT_EQ (focusedId(), id);
    }

    const juce::KeyPress tab { juce::KeyPress::tabKey };
    const juce::KeyPress shiftTab { juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0 };
};

TEST_F (KeyboardEditorTest, TabVisitsEveryControlInReadingOrderAndShiftTabGoesBack)
{
    const juce::StringArray order { "makerLinkButton", "syncButton", "feelSwitch", "changesSwitch", "previousPresetButton", "presetBox", "nextPresetButton",
                                    "videoLinkButton", "bypassButton", "helpButton", "balanceKnob", "delayKnob",
                                    "feedbackKnob", "lfoKnob", "frequencyKnob", "mixKnob" };

    // With the focus on the editor itself, the first Tab must land on the first entry of the list.
    editor->grabKeyboardFocus();   // a click on the window's background does this

    juce::StringArray visited;
    for (int i = 0; i < order.size(); ++i)
    {
        EXPECT_TRUE (pressKey (tab));
        visited.add (focusedId());
    }
    EXPECT_EQ (visited, order);

    // One Tab more than there are entries wraps from mixKnob to makerLinkButton. The backward walk
    // relies on starting there: its first step goes to mixKnob and its last returns to
    // makerLinkButton.
    pressKey (tab);
    EXPECT_EQ (focusedId(), order[0]) << "round again from the start";

    juce::StringArray backwards;
    for (int i = 0; i < order.size(); ++i)
    {
        pressKey (shiftTab);
        // Inserting at the front turns the backward walk round, so it can be compared with the
        // same list.
        backwards.insert (0, focusedId());
    }
    EXPECT_EQ (backwards, order);

    // The help text takes its turn while it is shown; decoration never does.
    click ("helpButton");
    // mixKnob is the last stop, so while the overlay shows, the next Tab reaches it instead of
    // wrapping to makerLinkButton.
    focusOn ("mixKnob");
    pressKey (tab);
    EXPECT_EQ (focusedId(), "helpOverlay");
}

TEST_F (KeyboardEditorTest, TheFocusedControlIsMarked)
{
    // Takes the brightest of five pixels across the edge, so the ring may fall on any of those
    // columns. Brightness is the strongest colour channel from 0 to 1, so a coloured ring counts
    // as well as a white one.
    const auto ringBrightness = [this]
    {
        const auto image = paintEditor();
        auto brightest = 0.0f;
        for (int x = 119; x <= 123; ++x)   // the sync switch's left edge, away from its word
            brightest = std::max (brightest, image.getPixelAt (x, 14).getBrightness());
        return brightest;
    };

    // Must be measured before syncButton gets the focus, to have the unmarked edge to compare
    // with.
    const auto unmarked = ringBrightness();
    focusOn ("syncButton");
    const auto marked = ringBrightness();
    focusOn ("delayKnob");

    EXPECT_GT (marked, 0.7f);
    EXPECT_LT (unmarked, 0.5f);
    EXPECT_LT (ringBrightness(), 0.5f) << "the mark follows the focus";
}

TEST_F (KeyboardEditorTest, KnobKeysMoveInStepsToTheEndsAndEachPressIsOneGesture)
{
    struct Case { const char* knobId; const char* parameterId; double start; int key; double expected; };

    // An arrow moves one grid step, 0.05 for the delay and 0.01 for the balance. A page key moves
    // a tenth of the knob's range: for the delay, 0.1 to 2.0 gives 0.19, so 1.0 goes to 1.19 and
    // snaps to 1.2; for the balance, 0.1 to 1.0 gives 0.09, so 0.5 goes to 0.41.
    const Case cases[]
    {
        { "delayKnob",   "delay",   1.0, juce::KeyPress::upKey,       1.05 },
        { "delayKnob",   "delay",   1.0, juce::KeyPress::rightKey,    1.05 },
        { "delayKnob",   "delay",   1.0, juce::KeyPress::downKey,     0.95 },
        { "delayKnob",   "delay",   1.0, juce::KeyPress::leftKey,     0.95 },
        { "delayKnob",   "delay",   1.0, juce::KeyPress::pageUpKey,   1.2 },    // a tenth of the range, on the knob's grid
        { "delayKnob",   "delay",   1.0, juce::KeyPress::pageDownKey, 0.8 },
        { "delayKnob",   "delay",   1.0, juce::KeyPress::homeKey,     0.1 },
        { "delayKnob",   "delay",   1.0, juce::KeyPress::endKey,      2.0 },
        { "delayKnob",   "delay",   1.9, juce::KeyPress::pageUpKey,   2.0 },    // stops at the end
        { "balanceKnob", "balance", 0.5, juce::KeyPress::upKey,       0.51 },
        { "balanceKnob", "balance", 0.5, juce::KeyPress::pageDownKey, 0.41 },
        { "mixKnob",     "mix",     0.5, juce::KeyPress::homeKey,     0.1 },    // the knob's floor, not the parameter's
    };

    for (const auto& c : cases)
    {
        setParameter (c.parameterId, (float) c.start);
        focusOn (c.knobId);
        // Created after the start value is set, because that change comes without a gesture and
        // would be counted as one outside.
        GestureRecorder gestures (parameter (c.parameterId));

        EXPECT_TRUE (pressKey (juce::KeyPress (c.key)));

        SCOPED_TRACE (std::string (c.knobId) + " key " + std::to_string (c.key) + " from " + std::to_string (c.start));
        EXPECT_NEAR (value (c.parameterId), c.expected, 1.0e-4);
        EXPECT_TRUE (gestures.allChangesInsideClosedGestures());
        EXPECT_EQ (gestures.completedGestures, 1);
    }
}

TEST_F (KeyboardEditorTest, SpaceAndReturnClickTheSwitchesAndArrowsAndReturnOpensThePresetBox)
{
    focusOn ("bypassButton");
    // Space switches bypass on and Return switches it off again, so each key has to toggle it
    // once.
    pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (processor.bypassed.load());
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (processor.bypassed.load());

    focusOn ("syncButton");
    pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (processor.syncEnabled.load());

    // ID 0 means nothing is selected in a combo box. From there Next selects 1, and Previous then
    // wraps round to 6.
    processor.presetIndex = 0;
    presetBox().setSelectedId (0, juce::dontSendNotification);
    focusOn ("nextPresetButton");
    pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    pumpMessages();
    EXPECT_EQ (presetBox().getSelectedId(), 1);
    EXPECT_EQ (processor.presetIndex.load(), 1);

    focusOn ("previousPresetButton");
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();
    EXPECT_EQ (presetBox().getSelectedId(), 6);

    focusOn ("presetBox");
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (100);
    EXPECT_TRUE (presetBox().isPopupActive());
    // An open popup menu is modal, so it has to go before the help button is given the focus and a
    // key.
    presetBox().hidePopup();

    focusOn ("helpButton");
    pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (button ("helpOverlay").isVisible());
}

TEST_F (KeyboardEditorTest, EveryControlHasATitleADescriptionAndItsValueInItsUnit)
{
    // A null valueText marks a control without a value, whose tooltip is its title alone; a knob's
    // tooltip is "title: value".
    struct Case { const char* id; const char* title; const char* valueText; };

    // The balance, LFO and mix are not set here: their rows rely on the defaults 1.0, 0.8 and 0.5.
    setParameter ("delay", 0.4f);
    setParameter ("feedback", 0.7f);
    setParameter ("frequency", 2.0f);

    const Case cases[]
    {
        { "balanceKnob", "Balance", "1.00" },   { "delayKnob", "Delay", "0.40 s" },
        { "feedbackKnob", "Feedback", "70.0 %" }, { "lfoKnob", "LFO", "80.0 %" },
        { "frequencyKnob", "Frequency", "2.00 Hz" }, { "mixKnob", "Mix", "50.0 %" },
        { "syncButton", "Sync", nullptr }, { "bypassButton", "Bypass", nullptr },
        { "previousPresetButton", "Previous preset", nullptr }, { "nextPresetButton", "Next preset", nullptr },
        { "helpButton", "Help", nullptr }, { "makerLinkButton", "Nolvane web site", nullptr }, { "videoLinkButton", "Video", nullptr },
    };

    for (const auto& c : cases)
    {
        auto* handler = child<juce::Component> (c.id).getAccessibilityHandler();
        // Ends the whole test on null, since the handler is dereferenced next.
        ASSERT_NE (handler, nullptr) << c.id;
        EXPECT_EQ (handler->getTitle(), c.title) << c.id;
        EXPECT_TRUE (handler->getDescription().isNotEmpty()) << c.id;

        if (c.valueText != nullptr)
        {
            ASSERT_NE (handler->getValueInterface(), nullptr) << c.id;
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.valueText) << c.id;
            EXPECT_EQ (knob (c.id).getTooltip(), juce::String (c.title) + ": " + c.valueText) << c.id;
        }
        else
        {
            // The tooltip class is a base beside Component, which the dynamic_cast in child
            // reaches across to.
            EXPECT_EQ (child<juce::SettableTooltipClient> (c.id).getTooltip(), c.title) << c.id;
        }
    }

    // The framework reads a combo box out by its selection, and by its tooltip as help.
    presetBox().setSelectedId (3, juce::dontSendNotification);
    // The title is the text of the selected item, here the one with ID 3, so it changes with the
    // selection.
    EXPECT_EQ (presetBox().getAccessibilityHandler()->getTitle(), "Slapback");
    EXPECT_EQ (presetBox().getAccessibilityHandler()->getHelp(), "Presets");
    EXPECT_TRUE (presetBox().getAccessibilityHandler()->getDescription().isNotEmpty());

    // The switches read as on or off, whoever switches them.
    auto* bypass = button ("bypassButton").getAccessibilityHandler();
    EXPECT_TRUE (bypass->getCurrentState().isCheckable());
    EXPECT_FALSE (bypass->getCurrentState().isChecked());
    // Set on the message thread, so the button has to follow at once, without pumping messages.
    setParameter ("bypass", 1.0f);
    EXPECT_TRUE (bypass->getCurrentState().isChecked());

    // A screen reader's own value change is a gesture too.
    GestureRecorder gestures (parameter ("mix"));
    knob ("mixKnob").getAccessibilityHandler()->getValueInterface()->setValueAsString ("25 %");   // in the unit it reads out
    EXPECT_NEAR (value ("mix"), 0.25f, 1.0e-5f);
    // This also fails if no change arrived at all; the mix starts at 0.5, so 0.25 is a real
    // change.
    EXPECT_TRUE (gestures.allChangesInsideClosedGestures());

    EXPECT_EQ (button ("logoButton").getAccessibilityHandler(), nullptr) << "decoration is not read out";
}
