#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Shows the tooltips of a component and its children, as a juce::TooltipWindow does, but only while
    the pointer is over the component.

    A tooltip window asks the window system where the pointer is several times a second, and has the
    desktop ask as well, wherever the pointer is: an animating window left open would pay for those
    round trips all the time. This makes the tooltip window when the pointer comes in and lets it go
    when the pointer leaves. */
class HoverTooltips  : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& watchedComponent, int millisecondsBeforeTipAppears);
    ~HoverTooltips() override;

    /** True while a tooltip window is there to show tips: the pointer is over the component. */
    bool isShowingTips() const noexcept     { return tooltipWindow != nullptr; }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool isWatchedOrInside (const juce::Component*) const;

    juce::Component& watched;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};
