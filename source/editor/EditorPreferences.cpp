#include "EditorPreferences.h"

#include <algorithm>

namespace
{
    constexpr const char* zoomKey = "zoomPercent";
    constexpr const char* animationKey = "animation";

    juce::PropertiesFile::Options fileOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Trevask Ping Pong";
        options.folderName = "Nolvane";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;   // saved at once by save(), never from a timer
        options.commonToAllUsers = false;
        return options;
    }
}

EditorPreferences::EditorPreferences()
    : file (getSettingsFile(), fileOptions())
{
}

juce::File EditorPreferences::getSettingsFile()
{
    const auto options = fileOptions();
    const auto overriddenFolder = juce::SystemStats::getEnvironmentVariable (settingsFolderVariable, {});

    if (overriddenFolder.isNotEmpty())
        return juce::File (overriddenFolder).getChildFile (options.applicationName + options.filenameSuffix);

   #if JUCE_MAC
    return options.getDefaultFile();   // ~/Library/Application Support/Nolvane
   #else
    // The user's settings folder: %APPDATA% on Windows, ~/.config on Linux (the framework's own
    // default there would be a folder directly in the home folder).
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile (options.folderName)
               .getChildFile (options.applicationName + options.filenameSuffix);
   #endif
}

int EditorPreferences::getZoomPercent() const
{
    const auto stored = file.getIntValue (zoomKey, defaultZoomPercent);

    for (const auto choice : zoomChoices)
        if (choice == stored)
            return choice;

    return defaultZoomPercent;
}

void EditorPreferences::setZoomPercent (int percent)
{
    const auto offered = std::find (zoomChoices.begin(), zoomChoices.end(), percent) != zoomChoices.end();

    if (! offered || percent == getZoomPercent())
        return;

    file.setValue (zoomKey, percent);
    save();
}

bool EditorPreferences::isAnimationOn() const
{
    return file.getBoolValue (animationKey, true);
}

void EditorPreferences::setAnimationOn (bool shouldAnimate)
{
    if (shouldAnimate == isAnimationOn())
        return;

    file.setValue (animationKey, shouldAnimate);
    save();
}

void EditorPreferences::save()
{
    // The folder may not exist before the first change; nothing is written until then.
    file.getFile().getParentDirectory().createDirectory();
    file.saveIfNeeded();
}
