// TrevaskEditorHost: opens the plug-in's editor in a window of its own, as a host does, and keeps it
// open and animating for a while, and prints the share of a core it took once settled.
//
//   TrevaskEditorHost SECONDS [HOST_SCALE]
//
// HOST_SCALE is what a host reports for its display through the editor's setScaleFactor (default 1).

#include "PluginProcessor.h"

#include "EditorWindow.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: TrevaskEditorHost SECONDS [HOST_SCALE]" << std::endl;
        return 2;
    }

    const auto seconds = juce::String (argv[1]).getDoubleValue();
    const auto hostScale = argc > 2 ? juce::String (argv[2]).getFloatValue() : 1.0f;

    EditorWindow::actAsAnApplication();

    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    PingPongDelayAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setScaleFactor (hostScale);

    EditorWindow (*editor, "Trevask editor host").showFor (seconds);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    return 0;
}
