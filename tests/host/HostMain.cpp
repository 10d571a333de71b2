#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The LV2 host finds bundles on LV2_PATH; point it at the freshly built one only.
    setenv ("LV2_PATH", TREVASK_LV2_DIR, 1);

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
