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
