#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Arbitrary bytes as a saved state, then a save and a restore of whatever was accepted: nothing
// may crash or leak, and a block the plug-in wrote itself must restore to the same bytes.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Started once and never shut down: libFuzzer leaves through exit(), after the framework's own
    // statics are gone, and a scoped initialiser would then free them twice.
    [[maybe_unused]] static const bool juceStarted = []
    {
        juce::initialiseJuce_GUI();
        return true;
    }();

    PingPongDelayAudioProcessor first;
    first.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    juce::MemoryBlock saved;
    first.getStateInformation (saved);

    PingPongDelayAudioProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock savedAgain;
    second.getStateInformation (savedAgain);

    if (savedAgain != saved)
        __builtin_trap();

    for (auto* parameter : second.getParameters())
        if (! std::isfinite (parameter->getValue()))
            __builtin_trap();

    return 0;
}
