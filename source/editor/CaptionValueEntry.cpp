#include "CaptionValueEntry.h"

#include "EditorFonts.h"
#include "ParameterGesture.h"
#include "ParameterText.h"

CaptionValueEntry::CaptionValueEntry (juce::Component& windowToShowIn)
    : window (windowToShowIn)
{
}

CaptionValueEntry::~CaptionValueEntry()
{
    if (field != nullptr)
        field->onFocusLost = nullptr;
}

void CaptionValueEntry::open (juce::Slider& knobToSet, juce::RangedAudioParameter& parameterToSet, juce::Rectangle<int> captionArea,
                              std::function<bool (const juce::String&)> setFromOtherText)
{
    close();
    otherTextReader = std::move (setFromOtherText);

    knob = &knobToSet;
    parameter = &parameterToSet;
    unit = findParameterRow (parameterToSet.getParameterID().toStdString())->unit;
    field = std::make_unique<juce::TextEditor> ("valueEntry");

    auto& f = *field;
    f.setComponentID ("valueEntry");
    f.setTitle (knobToSet.getTitle() + " value");
    f.setFont (EditorFonts::bold (11.0f));
    f.setJustification (juce::Justification::centred);
    f.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    f.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    f.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.6f));
    f.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    f.setText (knobToSet.getTextFromValue (knobToSet.getValue()), false);
    f.setSelectAllWhenFocused (true);
    f.setBounds (captionArea.withTrimmedTop (3).withHeight (18));

    f.onReturnKey = [this] { commit(); };
    f.onEscapeKey = [this] { close(); };
    f.onFocusLost = [this] { close(); };

    window.addAndMakeVisible (f);
    f.grabKeyboardFocus();
    f.selectAll();
}

// A number goes through the knob, so it is held to the knob's range and reaches the host in one
// gesture, as a drag does. Other text goes to the parameter's own reader, which answers with the
// value it holds for text it cannot read; a division's name sets the parameter itself, since the
// knob's floor and steps could move the delay into another division's band.
void CaptionValueEntry::commit()
{
    if (field == nullptr)
        return;

    const auto text = field->getText();

    if (const auto typed = ParameterText::parse (unit, text))
    {
        const juce::Slider::ScopedDragNotification gesture (*knob);
        knob->setValue (*typed, juce::sendNotificationSync);
    }
    else if (otherTextReader)
    {
        otherTextReader (text);
    }
    else if (const auto read = parameter->getValueForText (text); read != parameter->getValue())
    {
        setParameterInOneGesture (*parameter, read);
    }

    close();
}

void CaptionValueEntry::close()
{
    if (field == nullptr)
        return;

    // The field may be the one calling: it goes once its callback has returned.
    std::shared_ptr<juce::TextEditor> closing (std::move (field));
    closing->onFocusLost = nullptr;
    closing->setVisible (false);
    window.removeChildComponent (closing.get());
    knob = nullptr;
    parameter = nullptr;

    juce::MessageManager::callAsync ([closing] {});
}
