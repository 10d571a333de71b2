#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Sets a parameter as one complete user gesture, so a host records a single automation step for a
    click or a typed value, just as it does for a drag. */
inline void setParameterInOneGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
