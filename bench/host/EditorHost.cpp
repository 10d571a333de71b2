// TrevaskEditorHost: opens the plug-in's editor in a window of its own, as a host does, and keeps it
// open and animating for a while, so its CPU use can be measured from outside.
//
//   TrevaskEditorHost SECONDS [HOST_SCALE]
//
// HOST_SCALE is what a host reports for its display through the editor's setScaleFactor (default 1).

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
    /** The host's part of the window: sized to the editor as drawn, transform included, the way the
        plug-in wrappers size theirs. */
    class EditorHolder  : public juce::Component,
                          private juce::ComponentListener
    {
    public:
        explicit EditorHolder (juce::AudioProcessorEditor& editorToHold)
            : editor (editorToHold)
        {
            addAndMakeVisible (editor);
            editor.addComponentListener (this);
            fitToEditor();
        }

        ~EditorHolder() override
        {
            editor.removeComponentListener (this);
        }

    private:
        void componentMovedOrResized (juce::Component&, bool, bool) override   { fitToEditor(); }

        void fitToEditor()
        {
            const auto area = getLocalArea (&editor, editor.getLocalBounds());
            setSize (area.getWidth(), area.getHeight());
        }

        juce::AudioProcessorEditor& editor;
    };
}

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: TrevaskEditorHost SECONDS [HOST_SCALE]" << std::endl;
        return 2;
    }

    const auto seconds = juce::String (argv[1]).getDoubleValue();
    const auto hostScale = argc > 2 ? juce::String (argv[2]).getFloatValue() : 1.0f;

    // Hosts are applications: the framework then tolerates an X display without a window manager, as
    // it does for any application, instead of stopping at the first missing window-manager atom. A
    // plug-in's code cannot declare a JUCE application, so this host only says it is one.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    PingPongDelayAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setScaleFactor (hostScale);

    {
        EditorHolder window (*editor);
        window.setName ("Trevask editor host");
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);

        juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    return 0;
}
