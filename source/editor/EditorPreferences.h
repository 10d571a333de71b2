#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The user's own choices for the window (size, animation), kept apart from any project: they live
    in a settings file in the user's settings folder, read when an editor opens and written only when
    the user changes one, on the message thread. A project's saved state never sees them.

    Where the file lives can be moved with the environment variable TREVASK_SETTINGS_DIR, so tests and
    scripts never touch the real user's settings. */
class EditorPreferences
{
public:
    EditorPreferences();

    static constexpr std::array<int, 4> zoomChoices { 100, 125, 150, 200 };
    static constexpr int defaultZoomPercent = 100;

    /** One of zoomChoices: whatever the file holds, a value outside them reads as 100. */
    int getZoomPercent() const;

    /** Values outside zoomChoices are ignored. */
    void setZoomPercent (int percent);

    bool isAnimationOn() const;
    void setAnimationOn (bool shouldAnimate);

    /** The settings file, whether or not it exists yet. */
    static juce::File getSettingsFile();

    static constexpr const char* settingsFolderVariable = "TREVASK_SETTINGS_DIR";

private:
    void save();

    juce::PropertiesFile file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPreferences)
};
