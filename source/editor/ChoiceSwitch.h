#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A choice of three, drawn as a caption ("FEEL: DOTTED") in the window's caption face. A click,
    Space or Return moves to the next value and the left and right arrows step either way, each one
    gesture for the host; it follows the parameter when the host or a restored project sets it.
    Assistive technology reads its title and the value's name. */
class ChoiceSwitch  : public juce::Button
{
public:
    ChoiceSwitch (juce::RangedAudioParameter& parameter, const char* caption, const std::array<const char*, 3>& valueNames);

    int getChoice() const noexcept                  { return choice; }
    juce::String getChoiceName() const              { return valueNames[(size_t) choice]; }

    /** Steps the parameter to the next value (+1) or the one before (-1), wrapping round. */
    void step (int direction);

    bool keyPressed (const juce::KeyPress&) override;

    /** Its title and the value's name: "Feel: Dotted". */
    juce::String getTooltip() override;

private:
    using juce::Button::clicked;   // the framework's overload with modifier keys calls this one
    void clicked() override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void show (int newChoice);

    juce::RangedAudioParameter& parameter;
    const juce::String caption;
    const std::array<const char*, 3> valueNames;
    int choice = 0;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceSwitch)
};
