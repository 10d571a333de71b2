#include "EditorTestSupport.h"

// The two choices in the window: Changes and Feel, each a caption that steps through its values.
struct ChoiceSwitchTest  : public EditorFixture
{
    void SetUp() override
    {
        openEditor();
        showEditorInWindow();   // assistive technology reaches a control only in a window
    }

    ChoiceSwitch& choice (const char* id)  { return child<ChoiceSwitch> (id); }
};

TEST_F (ChoiceSwitchTest, AClickOrAKeyStepsToTheNextValueInOneGestureAndTheHostIsFollowed)
{
    struct Case { const char* switchId; const char* parameterId; const char* title; const char* names[3]; };

    for (const auto& c : { Case { "changesSwitch", "changes", "Changes", { "Step", "Smooth", "Tape" } },
                           Case { "feelSwitch", "feel", "Feel", { "Straight", "Dotted", "Triplet" } } })
    {
        auto& s = choice (c.switchId);
        GestureRecorder gestures (parameter (c.parameterId));
        EXPECT_EQ (s.getChoiceName(), c.names[0]) << c.switchId;

        for (int expected : { 1, 2, 0 })
        {
            s.triggerClick();
            pumpMessages();
            EXPECT_EQ (value (c.parameterId), (float) expected) << c.switchId;
            EXPECT_EQ (s.getChoiceName(), c.names[expected]) << c.switchId;
        }

        EXPECT_TRUE (s.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
        EXPECT_EQ (value (c.parameterId), 2.0f) << c.switchId << ": left steps back, round to the last";
        EXPECT_EQ (gestures.completedGestures, 4) << c.switchId;
        EXPECT_TRUE (gestures.allChangesInsideClosedGestures()) << c.switchId;

        // The host moves it: the caption, the tooltip and what a screen reader hears follow.
        setParameter (c.parameterId, 1.0f);
        pumpMessages();
        EXPECT_EQ (s.getChoiceName(), c.names[1]) << c.switchId;
        EXPECT_EQ (s.getTooltip(), juce::String (c.title) + ": " + c.names[1]);
        ASSERT_NE (s.getAccessibilityHandler(), nullptr);
        EXPECT_EQ (s.getAccessibilityHandler()->getTitle(), c.title);
        ASSERT_NE (s.getAccessibilityHandler()->getValueInterface(), nullptr);
        EXPECT_EQ (s.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), c.names[1]);
    }
}
