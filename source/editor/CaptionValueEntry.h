#pragma once

#include "ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The field a double-click on a knob's caption opens over it, to type the knob's value in its
    parameter's unit. Return sets the knob, Escape or a click elsewhere closes the field unchanged.
    The field is a child of the window only while it is open. */
class CaptionValueEntry
{
public:
    explicit CaptionValueEntry (juce::Component& window);
    ~CaptionValueEntry();

    void open (juce::Slider& knob, ParameterUnit unit, juce::Rectangle<int> captionArea);
    void commit();
    void close();

    /** The open field, or nullptr. */
    juce::TextEditor* getField() const noexcept   { return field.get(); }

private:
    juce::Component& window;
    std::unique_ptr<juce::TextEditor> field;
    juce::Slider* knob = nullptr;
    ParameterUnit unit = ParameterUnit::plain;

    JUCE_DECLARE_NON_COPYABLE (CaptionValueEntry)
};
