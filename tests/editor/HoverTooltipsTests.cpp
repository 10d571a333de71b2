/*
 * Moves a simulated mouse over a window with one child and checks after each move whether tooltips
 * are on. The events go through the window's peer, so the window must be on the desktop first, and
 * the steps build on each other: each starts where the previous one left the pointer.
 */
#include "HoverTooltips.h"

#include <gtest/gtest.h>

TEST (HoverTooltips, AToolTipWindowIsThereOnlyWhileThePointerIsOverTheComponentOrOneOfItsChildren)
{
    juce::Component window, child;
    window.setBounds (100, 100, 200, 150);
    child.setBounds (20, 20, 50, 40);
    window.addAndMakeVisible (child);

    HoverTooltips tooltips (window, 700);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const struct
    {
        const char* where;
        // Relative to the window's top left corner; the child covers 20 to 70 across and 20 to 60
        // down, so (40, 40) and (45, 35) lie on it.
        juce::Point<float> positionInWindow;
        bool showsTips;
    } steps[]
    {
        { "outside",                 { -50.0f, -50.0f }, false },
        { "over the window",         { 150.0f, 100.0f }, true },
        { "over the child",          { 40.0f, 40.0f },   true },
        { "back over the window",    { 160.0f, 110.0f }, true },
        { "outside again",           { 400.0f, 300.0f }, false },
        { "straight onto the child", { 45.0f, 35.0f },   true },
        { "off the child's edge, out of the window", { -1.0f, 30.0f }, false },
    };

    for (const auto& step : steps)
    {
        // As the window system reports a move to the framework.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, step.positionInWindow, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        EXPECT_EQ (tooltips.isShowingTips(), step.showsTips) << step.where;
    }
}
