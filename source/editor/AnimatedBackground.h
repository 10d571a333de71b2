#pragma once

#include "JIF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The animation that fills the window behind the controls, and what each tick of the window's
    timer does to it: the next frame, repainting only where it differs from the one on screen. */
class AnimatedBackground
{
public:
    explicit AnimatedBackground (bool startsRunning);

    /** Off shows the first frame as a still picture. */
    void setRunning (bool shouldRun);
    bool isRunning() const noexcept                 { return running; }

    /** Draws the whole background over black into area. */
    void paint (juce::Graphics&, juce::Rectangle<float> area);

    /** Moves on one frame and asks window to repaint where it changes; nothing while frozen or off. */
    void tick (juce::Component& window, bool frozen);

    const jif::JIF& getAnimation() const noexcept   { return animation; }

private:
    jif::JIF animation;
    bool running;
};
