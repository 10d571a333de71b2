/*
 * Sets up how controls are reached and announced, and draws the ring around the focused one. The
 * mark listens for focus changes across the whole desktop and repaints the old and new places.
 * paint() asks for the focus afresh, while markedChild only remembers where a ring has to be
 * erased.
 */
#include "FocusOrder.h"

namespace FocusOrder
{
void describeInOrder (const std::vector<ControlDescription>& controls)
{
    // Starts at 1 because the framework takes 0 to mean that no explicit order is set.
    int order = 1;

    for (const auto& d : controls)
    {
        d.component.setTitle (d.title);
        d.component.setDescription (d.description);
        d.component.setExplicitFocusOrder (order++);
        d.component.setWantsKeyboardFocus (true);
        d.component.setMouseClickGrabsKeyboardFocus (false);

        if (auto* button = dynamic_cast<juce::Button*> (&d.component))
            button->setTooltip (d.title);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&d.component))
            box->setTooltip (d.title);
    }
}

void markAsDecoration (std::initializer_list<juce::Component*> decorations)
{
    for (auto* decoration : decorations)
    {
        decoration->setWantsKeyboardFocus (false);
        decoration->setAccessible (false);
    }
}
}

//==============================================================================
KeyboardFocusMark::KeyboardFocusMark (juce::Component& windowToMark)
    : window (windowToMark)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardFocusMark::~KeyboardFocusMark()
{
    // The desktop keeps a plain pointer to the listener, which would dangle after this object is
    // gone.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Component* KeyboardFocusMark::focusedChild() const
{
    // Only direct children count: focus inside a nested component or another window gives nullptr.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && focused->getParentComponent() == &window
           && dynamic_cast<juce::TextEditor*> (focused) == nullptr ? focused : nullptr;
}

void KeyboardFocusMark::paint (juce::Graphics& g) const
{
    if (auto* marked = focusedChild())
    {
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        // The 2-pixel line is centred 1.5 pixels inside the bounds, so the ring stays within the
        // area repainted on a change.
        g.drawRoundedRectangle (marked->getBounds().toFloat().reduced (1.5f), 4.0f, 2.0f);
    }
}

void KeyboardFocusMark::globalFocusChanged (juce::Component*)
{
    auto* nowMarked = focusedChild();

    // markedChild turns null by itself if that component is deleted, so the comparison and the
    // loop below never touch a dead one.
    if (nowMarked == markedChild.getComponent())
        return;

    for (auto* c : { markedChild.getComponent(), nowMarked })
        if (c != nullptr)
            window.repaint (c->getBounds().expanded (2));

    markedChild = nowMarked;
}
