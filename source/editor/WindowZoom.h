#pragma once

#include "EditorPictures.h"
#include "EditorPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** How large the window is drawn: the host's display scale times the user's zoom, and which of the
    pictures (1× or 2×) suit that. The zoom is the user's preference, kept for every window and
    project; it is read from the preferences once, since the timer asks for it on every tick. */
class WindowZoom
{
public:
    explicit WindowZoom (EditorPreferences& preferencesToKeepIn)
        : preferences (preferencesToKeepIn), zoomPercent (preferences.getZoomPercent())
    {
    }

    void setHostScale (float newScale) noexcept   { hostScale = newScale; }

    /** Keeps the new zoom in the preferences; one they do not offer leaves the zoom as it was. */
    void setZoomPercent (int percent)
    {
        preferences.setZoomPercent (percent);
        zoomPercent = preferences.getZoomPercent();
    }

    int getZoomPercent() const noexcept           { return zoomPercent; }
    float getTotalScale() const noexcept          { return hostScale * (float) zoomPercent / 100.0f; }

    /** 1 or 2, for the window shown by peer: a display that scales everything itself (a
        high-density screen on Linux) counts as well. */
    int pictureDensityFor (const juce::ComponentPeer* peer) const
    {
        const auto displayScale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;
        return EditorPictures::densityForScale (getTotalScale() * displayScale);
    }

private:
    EditorPreferences& preferences;
    int zoomPercent;
    float hostScale = 1.0f;
};
