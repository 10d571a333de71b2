#include "EditorTestSupport.h"

// The mouse paths of the knobs and their captions: reset, wheel, fine drag and typed values. Every
// change must reach the host inside a gesture, exactly as a plain drag does.
struct MouseEditorTest  : public EditorFixture
{
    void SetUp() override
    {
        openEditor();
        showEditorInWindow();   // the type-in field takes the keyboard focus
    }

    /** Presses at the knob's centre, drags through the given offsets (each with or without Shift) and lets go. */
    void dragKnob (const char* id, std::initializer_list<std::pair<juce::Point<float>, bool>> moves)
    {
        auto& k = knob (id);
        const juce::Point<float> start { 32.0f, 32.0f };
        k.mouseDown (mouseEventFor (k, start, juce::ModifierKeys::leftButtonModifier));

        for (const auto& [offset, withShift] : moves)
        {
            const auto mods = withShift ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)
                                        : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            k.mouseDrag (mouseEventFor (k, start + offset, mods, 1, start));
        }

        k.mouseUp (mouseEventFor (k, start, {}, 1, start));
    }

    /** Double-clicks a knob's caption and types into the field that opens, key by key, then the final key. */
    void typeIntoCaption (juce::Point<float> captionPosition, const juce::String& text, const juce::KeyPress& finalKey)
    {
        editor->mouseDoubleClick (mouseEventFor (*editor, captionPosition, juce::ModifierKeys::leftButtonModifier, 2));
        pumpMessages();
        ASSERT_NE (ppEditor().getValueEntry(), nullptr);
        ASSERT_EQ (focusedId(), "valueEntry");

        for (const auto character : text)
            pressKey (juce::KeyPress (0, {}, character));   // replaces the selected text

        pressKey (finalKey);
        pumpMessages();
    }

    const juce::Point<float> delayCaption { 117.0f, 472.0f };
    const juce::KeyPress returnKey { juce::KeyPress::returnKey };
};

TEST_F (MouseEditorTest, DoubleClickResetsEachKnobToItsParametersDefaultInOneGesture)
{
    struct Case { const char* knobId; const char* parameterId; float defaultValue; };

    for (const auto& c : { Case { "balanceKnob", "balance", 1.0f }, Case { "delayKnob", "delay", 0.4f },
                           Case { "feedbackKnob", "feedback", 0.7f }, Case { "lfoKnob", "lfo", 0.8f },
                           Case { "frequencyKnob", "frequency", 2.0f }, Case { "mixKnob", "mix", 0.5f } })
    {
        setParameter (c.parameterId, 0.3f);
        GestureRecorder gestures (parameter (c.parameterId));

        knob (c.knobId).mouseDoubleClick (mouseEventFor (knob (c.knobId), { 32.0f, 32.0f }, juce::ModifierKeys::leftButtonModifier, 2));

        EXPECT_NEAR (value (c.parameterId), c.defaultValue, 1.0e-5f) << c.knobId;
        EXPECT_TRUE (gestures.allChangesInsideClosedGestures()) << c.knobId;
    }
}

TEST_F (MouseEditorTest, TheWheelTurnsAKnobInOneGesturePerStep)
{
    setParameter ("delay", 1.0f);
    GestureRecorder gestures (parameter ("delay"));
    juce::MouseWheelDetails wheel { 0.0f, 0.1f, false, false, false };

    knob ("delayKnob").mouseWheelMove (mouseEventFor (knob ("delayKnob"), { 32.0f, 32.0f }), wheel);
    const auto afterUp = value ("delay");
    wheel.deltaY = -0.2f;
    const auto aMomentLater = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (30);   // the framework drops repeats
    knob ("delayKnob").mouseWheelMove (mouseEventFor (knob ("delayKnob"), { 32.0f, 32.0f }, {}, 1, {}, aMomentLater), wheel);

    EXPECT_GT (afterUp, 1.0f);
    EXPECT_LT (value ("delay"), afterUp);
    EXPECT_EQ (gestures.completedGestures, 2);
    EXPECT_TRUE (gestures.allChangesInsideClosedGestures());
}

TEST_F (MouseEditorTest, ShiftDragMovesATenthAsFarAndLettingGoOfShiftDoesNotJump)
{
    struct Case { const char* what; std::initializer_list<std::pair<juce::Point<float>, bool>> moves; float expected; };

    // 50 pixels up are a fifth of a full turn: 0.18 of the balance knob's 0.1 to 1.0.
    const Case cases[]
    {
        { "plain drag",                 { { { 0.0f, -50.0f }, false } },                               0.68f },
        { "shift drag",                 { { { 0.0f, -50.0f }, true } },                                0.52f },
        { "shift, then plain",          { { { 0.0f, -50.0f }, true }, { { 0.0f, -100.0f }, false } },  0.70f },
        { "plain, then shift, back",    { { { 0.0f, -50.0f }, false }, { { 0.0f, 0.0f }, true } },     0.66f },
    };

    for (const auto& c : cases)
    {
        setParameter ("balance", 0.5f);
        GestureRecorder gestures (parameter ("balance"));

        dragKnob ("balanceKnob", c.moves);

        EXPECT_NEAR (value ("balance"), c.expected, 0.0101f) << c.what;
        EXPECT_TRUE (gestures.allChangesInsideClosedGestures()) << c.what;
        EXPECT_EQ (gestures.completedGestures, 1) << c.what;
    }
}

TEST_F (MouseEditorTest, DoubleClickOnACaptionTypesAValueInItsUnit)
{
    struct Case { const char* typed; float expected; };

    for (const auto& c : { Case { "1.2", 1.2f }, Case { "1.25 s", 1.25f }, Case { "750 ms", 0.75f }, Case { "9", 2.0f } })
    {
        setParameter ("delay", 0.4f);
        GestureRecorder gestures (parameter ("delay"));

        typeIntoCaption (delayCaption, c.typed, returnKey);

        EXPECT_NEAR (value ("delay"), c.expected, 1.0e-5f) << c.typed;
        EXPECT_TRUE (gestures.allChangesInsideClosedGestures()) << c.typed;
        EXPECT_EQ (ppEditor().getValueEntry(), nullptr) << "the field closes";
    }

    // The field opens with the value as the host shows it, for the caption clicked.
    editor->mouseDoubleClick (mouseEventFor (*editor, { 600.0f, 472.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_NE (ppEditor().getValueEntry(), nullptr);
    EXPECT_EQ (ppEditor().getValueEntry()->getText(), "50.0 %");
    EXPECT_EQ (ppEditor().getValueEntry()->getTitle(), "Mix value");
}

TEST_F (MouseEditorTest, TheDelayCaptionTakesWhatTheHostsTypedEntryTakes)
{
    // The window's field and the host's text entry read through the same parameter: while synced,
    // a division's name sets the delay that selects it, also where that lies below the knob's
    // floor (1/32 at 120 BPM is 0.0625 s); a name out of reach, or one typed while unsynced,
    // changes nothing. However large a typed number, it ends at the range's end in both places.
    struct Case { bool synced; const char* typed; float expected; };

    for (const auto& c : { Case { true, "1/8", 0.25f }, Case { true, " 1/32 ", 0.0625f }, Case { true, "1/1", 2.0f },
                           Case { true, "x4", 0.4f }, Case { false, "1/8", 0.4f }, Case { true, "0.3 s", 0.3f },
                           Case { false, "1e308", 2.0f }, Case { false, "1e309", 2.0f }, Case { false, "-1e309", 0.1f } })
    {
        setParameter ("sync", c.synced ? 1.0f : 0.0f);
        setParameter ("delay", 0.4f);
        auto& delay = parameter ("delay");
        const auto hostReads = delay.convertFrom0to1 (delay.getValueForText (c.typed));
        GestureRecorder gestures (delay);

        typeIntoCaption (delayCaption, c.typed, returnKey);

        EXPECT_NEAR (value ("delay"), c.expected, 1.0e-6f) << c.typed << (c.synced ? ", synced" : "");

        if (c.expected == 0.4f)
        {
            EXPECT_EQ (gestures.changesInsideGesture + gestures.changesOutsideGesture, 0) << c.typed;
        }
        else
        {
            EXPECT_TRUE (gestures.allChangesInsideClosedGestures()) << c.typed;
        }

        // The host holds a number to the parameter's range, the window to the knob's.
        if (c.expected > 0.1f)
        {
            EXPECT_NEAR (hostReads, c.expected, 1.0e-6f) << c.typed << (c.synced ? ", synced" : "");
        }
    }
}

TEST_F (MouseEditorTest, TheDelayCaptionTakesADottedOrTripletNameAndSetsTheFeelWithIt)
{
    // Unlike the host's entry for the delay alone, the window's field sets the feel the name's mark
    // asks for; a straight name keeps the feel.
    struct Case { const char* typed; float delay, feel; const char* caption; };

    setParameter ("sync", 1.0f);

    for (const auto& c : { Case { "1/8T", 0.25f, 2.0f, "1/8T" }, Case { "1/4.", 0.5f, 1.0f, "1/4." },
                           Case { "1/16", 0.125f, 1.0f, "1/16." }, Case { "x4.", 0.125f, 1.0f, "1/16." } })
    {
        GestureRecorder delayGestures (parameter ("delay")), feelGestures (parameter ("feel"));

        typeIntoCaption (delayCaption, c.typed, returnKey);

        EXPECT_NEAR (value ("delay"), c.delay, 1.0e-6f) << c.typed;
        EXPECT_EQ (value ("feel"), c.feel) << c.typed;
        EXPECT_STREQ (processor.readValueTexts().delayText.c_str(), c.caption) << c.typed;
        EXPECT_EQ (delayGestures.changesOutsideGesture + feelGestures.changesOutsideGesture, 0) << c.typed;
        EXPECT_EQ (delayGestures.openGestures + feelGestures.openGestures, 0) << c.typed;
    }
}

TEST_F (MouseEditorTest, TextThatCannotBeReadAndEscapeChangeNothing)
{
    setParameter ("delay", 0.4f);
    GestureRecorder gestures (parameter ("delay"));

    typeIntoCaption (delayCaption, "fast", returnKey);
    typeIntoCaption (delayCaption, "", returnKey);
    typeIntoCaption (delayCaption, "1.5", juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_FLOAT_EQ (value ("delay"), 0.4f);
    EXPECT_EQ (gestures.changesInsideGesture + gestures.changesOutsideGesture, 0);
    EXPECT_EQ (ppEditor().getValueEntry(), nullptr);

    // A double-click away from the captions opens nothing.
    editor->mouseDoubleClick (mouseEventFor (*editor, { 320.0f, 200.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (ppEditor().getValueEntry(), nullptr);
}
