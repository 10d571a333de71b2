/*
 * Shows one of three values of a parameter and lets mouse, keys and assistive technology step
 * through them. Input ends in step(), which writes to the parameter through the attachment and
 * leaves choice alone. The attachment then calls show(), as it does for changes from the host, so
 * choice is set there and the drawing, tooltip and spoken value all read it.
 */
#include "ChoiceSwitch.h"

#include "EditorFonts.h"

ChoiceSwitch::ChoiceSwitch (juce::RangedAudioParameter& parameterToSet, const char* captionToShow,
                            const std::array<const char*, 3>& names)
    : juce::Button (captionToShow),
      parameter (parameterToSet),
      caption (juce::String (captionToShow).toUpperCase() + ": "),
      valueNames (names),
      attachment (parameterToSet, [this] (float value) { show (juce::roundToInt (value)); })
{
    // Runs show() once with the parameter's current value; until then choice is 0 whatever the
    // parameter holds.
    attachment.sendInitialUpdate();
}

void ChoiceSwitch::show (int newChoice)
{
    // getChoiceName() indexes the array unchecked, so choice must stay within 0 to 2: a value of 3
    // is held to 2.
    choice = juce::jlimit (0, (int) valueNames.size() - 1, newChoice);

    // Sent after choice has changed, so a reader that asks for the value at once hears the new
    // name.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void ChoiceSwitch::step (int direction)
{
    const auto count = (int) valueNames.size();
    // Adding count keeps the left side of % from going negative: from 0, a step of -1 gives (0 - 1
    // + 3) % 3 = 2.
    attachment.setValueAsCompleteGesture ((float) ((choice + direction + count) % count));
}

juce::String ChoiceSwitch::getTooltip()
{
    return getTitle() + ": " + getChoiceName();
}

void ChoiceSwitch::clicked()
{
    step (1);
}

bool ChoiceSwitch::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::rightKey) || key.isKeyCode (juce::KeyPress::upKey))
        step (1);
    else if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::downKey))
        step (-1);
    else if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
        triggerClick();
    else
        return juce::Button::keyPressed (key);

    return true;
}

void ChoiceSwitch::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    g.setColour (isHighlighted ? juce::Colours::white : juce::Colours::ghostwhite);
    g.setFont (EditorFonts::bold (10.0f));
    g.drawText (caption + juce::String (getChoiceName()).toUpperCase(), getLocalBounds().toFloat(), juce::Justification::centredLeft, true);
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceSwitch::createAccessibilityHandler()
{
    // A button that also reads out its value, so a screen reader says "Feel, Dotted".
    struct Value  : public juce::AccessibilityTextValueInterface
    {
        explicit Value (ChoiceSwitch& s) : owner (s) {}
        // Read-only, so assistive technology changes the value through the press action below,
        // which ends in clicked() like a mouse click.
        bool isReadOnly() const override                       { return true; }
        juce::String getCurrentValueAsString() const override  { return owner.getChoiceName(); }
        void setValueAsString (const juce::String&) override   {}
        ChoiceSwitch& owner;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button,
                                                         juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                                 [this] { triggerClick(); }),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<Value> (*this) });
}
