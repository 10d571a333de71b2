#include "AnimatedBackground.h"

AnimatedBackground::AnimatedBackground (bool startsRunning)
    : running (startsRunning)
{
    if (! running)
        animation.rewind();
}

void AnimatedBackground::setRunning (bool shouldRun)
{
    running = shouldRun;

    if (! running)
        animation.rewind();
}

void AnimatedBackground::paint (juce::Graphics& g, juce::Rectangle<float> area)
{
    // With the animation off the first frame is drawn whole on every paint: a still picture.
    if (! running)
        animation.rewind();

    // The window's background is black: the animation fills it along with its frames.
    animation.paintOverBlack (g, area);
}

// Each frame is shown over black on its own and covers only part of the middle: a tick changes only
// where the new frame differs from the one on screen, which the animation works out as a few bands.
// The window gathers them into one paint, and clears, fills and copies to the screen only those.
void AnimatedBackground::tick (juce::Component& window, bool frozen)
{
    if (frozen || ! running)
        return;

    animation.advanceFrame();

    for (const auto& changed : animation.getAreaToRepaint (window.getLocalBounds().toFloat()))
        window.repaint (changed.getSmallestIntegerContainer());
}
