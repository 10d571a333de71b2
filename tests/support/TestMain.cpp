#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The editor's per-user preferences go to a scratch folder, never into the real user's settings.
    const auto settingsFolder = std::filesystem::temp_directory_path() / ("trevask-test-settings-" + std::to_string (getpid()));
    setenv ("TREVASK_SETTINGS_DIR", settingsFolder.c_str(), 1);

    // The editor tests open real windows and menus, as a host application does; the framework then
    // tolerates a display without a window manager only for applications, which this suite says it is.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    // One framework instance for the whole run: message manager, image cache, fonts.
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (settingsFolder, ignored);
    return result;
}
