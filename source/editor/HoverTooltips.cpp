#include "HoverTooltips.h"

HoverTooltips::HoverTooltips (juce::Component& watchedComponent, int millisecondsBeforeTipAppears)
    : watched (watchedComponent), delayMs (millisecondsBeforeTipAppears)
{
    watched.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    watched.removeMouseListener (this);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
}

// Moving from one child to the next sends an exit and an enter: by the exit the pointer's source
// already names the component it went to, and the tooltip window stays, with its timing, as long as
// that is this one or a child of it.
void HoverTooltips::mouseExit (const juce::MouseEvent& e)
{
    if (! isWatchedOrInside (e.source.getComponentUnderMouse()))
        tooltipWindow.reset();
}

bool HoverTooltips::isWatchedOrInside (const juce::Component* component) const
{
    return component != nullptr && (component == &watched || watched.isParentOf (component));
}
