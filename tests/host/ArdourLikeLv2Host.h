#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

/** Runs an LV2 bundle the way Ardour 7 runs a plug-in on an audio track, where the framework's
    own LV2 host is more lenient: an atom input port that lists MIDI is a MIDI port, and an audio
    track has no MIDI to give it, so it gets an empty sequence every cycle; an atom input port
    that takes time positions and no MIDI gets a position on the first cycle and again only when
    the tempo changes, never on every block. Parameters go in as patch:Set messages, as Ardour's
    generic controls send them.

    Built on lilv, the library Ardour itself uses to read the bundle. */
class ArdourLikeLv2Host
{
public:
    ArdourLikeLv2Host (const juce::File& bundle, const juce::String& pluginUri, double sampleRate, int blockSize);
    ~ArdourLikeLv2Host();

    /** Empty when the plug-in is loaded and instantiated, otherwise why not. */
    juce::String getError() const;

    /** Sent with the next cycle, as a patch:Set of the property to the value (in the parameter's own units). */
    void setParameter (const juce::String& propertyUri, float value);

    /** The session's tempo; a position goes out on the next cycle when it differs from the last sent. */
    void setTempo (double bpm);

    /** Runs the whole buffer through the plug-in in cycles of the block size, in place. */
    void process (juce::AudioBuffer<float>& buffer);

    /** The labels of the presets lilv relates to the plug-in, as Ardour lists them in the preset
        menu of the plug-in's window (each preset's resource loaded first, as Ardour does). */
    juce::StringArray getPresetLabels();

    /** Loads the preset with this label as Ardour does: lilv reads its state from the bundle and
        restores it into the running instance. False when there is no such preset. */
    bool applyPreset (const juce::String& label);

    /** What the plug-in stores under the property when the host saves the session, as text. */
    juce::String savedStateText (const juce::String& propertyUri);

    int getNumPositionsSent() const;
    bool hasMidiInput() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
