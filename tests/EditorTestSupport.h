#pragma once

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "PluginEditor.h"

/** Pumps the message loop so that asynchronous clicks, selections and parameter updates land. */
inline void pumpMessages (int milliseconds = 40)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline juce::Image cachedImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** A processor with its editor opened the way a host opens it, without a window. */
struct EditorFixture  : public ::testing::Test
{
    void openEditor()
    {
        editor.reset (processor.createEditorIfNeeded());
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
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
