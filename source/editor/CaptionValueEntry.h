#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The field a double-click on a knob's caption opens over it, to type the knob's value. It takes
    what the host's own text entry for the parameter takes: a number in the parameter's unit, which
    goes through the knob like a drag, or any other text the parameter reads (while synced, the
    delay reads a note division's name), which sets the parameter as the host's entry would.
    Return sets the value, Escape or a click elsewhere closes the field unchanged. The field is a
    child of the window only while it is open. */
class CaptionValueEntry
{
public:
    explicit CaptionValueEntry (juce::Component& window);
    ~CaptionValueEntry();

    /** Text that is no number goes to setFromOtherText when given (which answers whether it read
        it), else to the parameter's own reader. */
    void open (juce::Slider& knob, juce::RangedAudioParameter& parameter, juce::Rectangle<int> captionArea,
               std::function<bool (const juce::String&)> setFromOtherText = {});
    void commit();
    void close();

    /** The open field, or nullptr. */
    juce::TextEditor* getField() const noexcept   { return field.get(); }

private:
    juce::Component& window;
    std::unique_ptr<juce::TextEditor> field;
    juce::Slider* knob = nullptr;
    juce::RangedAudioParameter* parameter = nullptr;
    std::function<bool (const juce::String&)> otherTextReader;
    ParameterUnit unit = ParameterUnit::plain;

    JUCE_DECLARE_NON_COPYABLE (CaptionValueEntry)
};
