#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** What a screen reader and a tooltip say about a control. */
struct ControlDescription
{
    juce::Component& component;
    const char* title;
    const char* description;
};

namespace FocusOrder
{
    /** Titles and describes the controls and makes Tab visit them in the order given. A click does
        not move the keyboard focus, so the focus mark shows only for someone using the keys. */
    void describeInOrder (const std::vector<ControlDescription>& controls);

    /** Pictures that are only decoration: neither the keyboard nor assistive technology reach them. */
    void markAsDecoration (std::initializer_list<juce::Component*> decorations);
}

/** The thin ring drawn around the window's child that takes the keys, kept up to date as the
    keyboard focus moves. A text field being typed in (the caption type-in) shows its own caret
    and gets no ring. */
class KeyboardFocusMark  : private juce::FocusChangeListener
{
public:
    explicit KeyboardFocusMark (juce::Component& window);
    ~KeyboardFocusMark() override;

    /** The window's child that has the keyboard focus, or nullptr. */
    juce::Component* focusedChild() const;

    /** Called from the window's paintOverChildren. */
    void paint (juce::Graphics&) const;

private:
    void globalFocusChanged (juce::Component*) override;

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> markedChild;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusMark)
};
