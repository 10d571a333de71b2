#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "BinaryData.h"
#include "PluginEditor.h"

#include <array>
#include <vector>

/** Pumps the message loop so that asynchronous clicks, selections and parameter updates land. */
inline void pumpMessages (int milliseconds = 40)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline juce::Image cachedImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** True when the two images have the same pixels everywhere inside area. */
inline bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Where the window shows the tempo and each knob's caption, clear of the children around them. */
inline const juce::Rectangle<int> tempoTextArea { 86, 0, 34, 30 };

inline std::vector<std::pair<const char*, juce::Rectangle<int>>> captionAreas()
{
    return { { "BALANCE", { 1, 465, 80, 15 } }, { "DELAY", { 77, 465, 80, 15 } }, { "FEEDBACK", { 152, 465, 80, 15 } },
             { "LFO", { 410, 465, 80, 15 } }, { "FREQUENCY", { 486, 465, 80, 15 } }, { "MIX", { 561, 465, 79, 15 } } };
}

/** The given texts drawn over the window's black fill alone, as the editor draws them. */
inline juce::Image textsOverBlack (const juce::AudioProcessorEditor& editor, const ValueTexts& texts)
{
    const auto& ppEditor = dynamic_cast<const PingPongDelayAudioProcessorEditor&> (editor);
    juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (canvas);
    g.fillAll (juce::Colours::black);
    ppEditor.paintBPM (g, texts);
    ppEditor.paintKnobNames (g, texts);
    return canvas;
}

/** The tempo text and the six knob texts in the editor's order (balance to mix); missing ones are empty. */
inline ValueTexts makeValueTexts (const char* bpm, std::array<const char*, 6> knobTexts)
{
    ValueTexts texts;
    texts.bpmText.assign (bpm);
    ValueText* knobs[] { &texts.balanceText, &texts.delayText, &texts.feedbackText, &texts.lfoText, &texts.frequencyText, &texts.mixText };

    for (size_t i = 0; i < knobTexts.size(); ++i)
        knobs[i]->assign (knobTexts[i] != nullptr ? knobTexts[i] : "");

    return texts;
}

/** Owns an editor the way a host's wrapper does: it tells the processor before deleting it. */
struct HostEditorDeleter
{
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        editor->processor.editorBeingDeleted (editor);
        delete editor;
    }
};

using HostedEditor = std::unique_ptr<juce::AudioProcessorEditor, HostEditorDeleter>;

inline HostedEditor openHostedEditor (juce::AudioProcessor& processor)
{
    return HostedEditor (processor.createEditorIfNeeded());
}

/** A mouse event as the framework delivers it to a component, at a position in its own coordinates. */
inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position,
                                       juce::ModifierKeys modifiers = {}, int numberOfClicks = 1,
                                       std::optional<juce::Point<float>> downPosition = {},
                                       juce::Time now = juce::Time::getCurrentTime())
{
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, downPosition.value_or (position), now, numberOfClicks,
             downPosition.has_value() && *downPosition != position };
}

/** Records the change gestures and values a parameter sends to the host. */
struct GestureRecorder  : public juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p)  { parameter.addListener (this); }
    ~GestureRecorder() override                                                  { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override           { changesInsideGesture += openGestures > 0 ? 1 : 0;
                                                                 changesOutsideGesture += openGestures > 0 ? 0 : 1; }
    void parameterGestureChanged (int, bool starting) override { openGestures += starting ? 1 : -1;
                                                                 completedGestures += starting ? 0 : 1; }

    /** Every change so far arrived inside a gesture, and every gesture was closed. */
    bool allChangesInsideClosedGestures() const  { return changesInsideGesture > 0 && changesOutsideGesture == 0 && openGestures == 0; }

    juce::AudioProcessorParameter& parameter;
    int openGestures = 0, completedGestures = 0, changesInsideGesture = 0, changesOutsideGesture = 0;
};

/** A processor with its editor opened the way a host opens it, without a window. */
struct EditorFixture  : public ::testing::Test
{
    void openEditor()
    {
        editor = openHostedEditor (processor);
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);   // as the host's window shows it; hit-testing needs it
    }

    template <typename ComponentType>
    ComponentType& child (const char* id)
    {
        auto* found = dynamic_cast<ComponentType*> (editor->findChildWithID (id));

        if (found == nullptr)
            throw std::runtime_error (std::string ("no child ") + id);

        return *found;
    }

    juce::ComboBox& presetBox()  { return child<juce::ComboBox> ("presetBox"); }
    juce::ImageButton& button (const char* id)  { return child<juce::ImageButton> (id); }
    FilmStripKnob& knob (const char* id)  { return child<FilmStripKnob> (id); }

    void click (const char* id)
    {
        button (id).triggerClick();
        pumpMessages();
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        return *processor.treeState.getParameter (id);
    }

    float value (const char* id)
    {
        return processor.treeState.getRawParameterValue (id)->load();
    }

    void setParameter (const char* id, float realValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    /** Puts the editor in a window of its own, as a host shows it: keyboard focus needs one. */
    void showEditorInWindow()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);   // the active window, as the one a user works in
        pumpMessages (100);
    }

    /** A key press as the window receives it: to the focused control first, then up to the window;
        Tab and Shift-Tab move the focus when nothing uses them. */
    bool pressKey (const juce::KeyPress& key)
    {
        auto* peer = editor->getPeer();

        if (peer == nullptr)
            throw std::runtime_error ("the editor has no window");

        const auto used = peer->handleKeyPress (key);
        pumpMessages();
        return used;
    }

    juce::String focusedId() const
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? juce::String ("(none)") : focused->getComponentID();
    }

    PingPongDelayAudioProcessorEditor& ppEditor()
    {
        return dynamic_cast<PingPongDelayAudioProcessorEditor&> (*editor);
    }

    /** The animation's 20 ms timer is running. */
    bool animationTimerRuns()
    {
        return ppEditor().isTimerRunning() && ppEditor().getTimerInterval() == 20;
    }

    juce::Image paintEditor()
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    PingPongDelayAudioProcessor processor;
    HostedEditor editor;
};
