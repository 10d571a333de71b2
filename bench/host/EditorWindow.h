#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <iostream>

/** The host's part of a plug-in window for the measuring hosts: sized to the editor as drawn,
    transform included, the way the plug-in wrappers and hosts size theirs, and shown on the desktop
    for a given time while the message loop runs. */
class EditorWindow  : public juce::Component,
                      private juce::ComponentListener
{
public:
    EditorWindow (juce::AudioProcessorEditor& editorToHold, const juce::String& name)
        : editor (editorToHold)
    {
        setName (name);
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
        fitToEditor();
    }

    ~EditorWindow() override
    {
        editor.removeComponentListener (this);
    }

    /** Opens the window, runs the message loop until seconds have passed, and prints the share of
        one core the whole process took after the first warmUpSeconds. Measured from inside, over
        the steady part only: the loading, the animation's decoding and the first paint, which vary
        from run to run by more than the animation costs, stay out of it. */
    void showFor (double seconds, double warmUpSeconds = 2.0)
    {
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);

        ProcessTimes afterWarmUp;
        juce::Timer::callAfterDelay ((int) (warmUpSeconds * 1000.0), [&afterWarmUp] { afterWarmUp = ProcessTimes::now(); });
        juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();

        const auto atEnd = ProcessTimes::now();

        if (afterWarmUp.wallSeconds > 0.0)
            std::cout << "share of one core after the warm-up: "
                      << juce::String (100.0 * (atEnd.cpuSeconds - afterWarmUp.cpuSeconds) / (atEnd.wallSeconds - afterWarmUp.wallSeconds), 2)
                      << " %" << std::endl;
    }

    /** Hosts are applications: the framework then tolerates an X display without a window manager,
        as it does for any application, instead of stopping at the first missing window-manager
        atom. A plug-in's code cannot declare a JUCE application, so a host only says it is one.
        Call before the framework starts. */
    static void actAsAnApplication()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }

private:
    /** The process's CPU time (user and system, every thread) and the wall clock. */
    struct ProcessTimes
    {
        double cpuSeconds = 0.0, wallSeconds = 0.0;

        static ProcessTimes now()
        {
            rusage usage {};
            getrusage (RUSAGE_SELF, &usage);
            const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
            return { seconds (usage.ru_utime) + seconds (usage.ru_stime), juce::Time::getMillisecondCounterHiRes() * 1.0e-3 };
        }
    };

    void componentMovedOrResized (juce::Component&, bool, bool) override   { fitToEditor(); }

    void fitToEditor()
    {
        const auto area = getLocalArea (&editor, editor.getLocalBounds());
        setSize (area.getWidth(), area.getHeight());
    }

    juce::AudioProcessorEditor& editor;
};
