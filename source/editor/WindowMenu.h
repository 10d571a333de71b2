#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The menu a right-click on the background or Shift+F10 opens: the window sizes and the animation
    switch, ticked as they are now. */
namespace WindowMenu
{
    /** The key that opens the menu from the keyboard, as in most desktop applications. */
    const juce::KeyPress openingKey (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0);

    juce::PopupMenu create (int zoomPercent, bool animationOn, juce::LookAndFeel& menuLookAndFeel);

    /** What a pick from the menu asks for: a new zoom, or the animation switched over. */
    struct Actions
    {
        std::function<void (int percent)> setZoomPercent;
        std::function<void()> toggleAnimation;
    };

    /** Opens the menu at the pointer over the window; the pick arrives once the menu has closed, and
        not at all if the window has gone by then. */
    void show (juce::Component& window, juce::PopupMenu menu, Actions actions);
}
