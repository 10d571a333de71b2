/*
 * Builds the menu with item ids that carry the choice, and turns the picked id back into a call to
 * one of the two actions.
 */
#include "WindowMenu.h"

#include "EditorPreferences.h"

namespace WindowMenu
{
namespace
{
    constexpr int animationItem = 1;
    // 125 % gets the id 1125, from which show() subtracts the base again; the offset keeps zoom
    // ids apart from animationItem.
    constexpr int zoomItemBase = 1000;   // plus the percentage
}

juce::PopupMenu create (int zoomPercent, bool animationOn, juce::LookAndFeel& menuLookAndFeel)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLookAndFeel);
    menu.addSectionHeader ("Window size");

    for (const auto percent : EditorPreferences::zoomChoices)
        menu.addItem (zoomItemBase + percent, juce::String (percent) + " %", true, percent == zoomPercent);

    menu.addSeparator();
    menu.addItem (animationItem, "Animation", true, animationOn);
    return menu;
}

void show (juce::Component& window, juce::PopupMenu menu, Actions actions)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window).withMousePosition(),
                        [safeWindow = juce::Component::SafePointer (&window), actions = std::move (actions)] (int result)
    {
        // Zero means the menu was dismissed without a pick; let through, it would ask for a zoom
        // of -1000.
        if (safeWindow == nullptr || result == 0)
            return;

        if (result == animationItem)
            actions.toggleAnimation();
        else
            actions.setZoomPercent (result - zoomItemBase);
    });
}
}
