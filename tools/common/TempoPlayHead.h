#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A play head for offline hosts: always playing, always at one tempo. */
struct TempoPlayHead  : public juce::AudioPlayHead
{
    explicit TempoPlayHead (double tempo = 120.0) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }

    double bpm;
};
