#pragma once

#include <gtest/gtest.h>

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

    juce::Image paintEditor()
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    PingPongDelayAudioProcessor processor;
    HostedEditor editor;
};
