#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A continuous parameter whose value reads with its unit in a host ("0.40 s", "70.0 %"). Text a
    user types that cannot be read leaves the value as it is, rather than jumping to a range end. */
class UnitFloatParameter  : public juce::AudioParameterFloat
{
public:
    explicit UnitFloatParameter (const ParameterRow& row);

protected:
    UnitFloatParameter (const ParameterRow& row, const juce::AudioParameterFloatAttributes& attributes);

    float getValueForText (const juce::String& text) const override;

private:
    const ParameterUnit unit;
};

/** While sync is on, the delay's value picks a note division instead of a time. The processor,
    which follows the tempo, answers for it. Hosts ask for texts on any thread, so an answer may
    read atomics but must take no lock. */
class SyncedDelayNames
{
public:
    virtual ~SyncedDelayNames() = default;

    /** The name of the division this delay selects now, or nullptr while sync is off. */
    virtual const char* divisionNameFor (float delaySeconds) const noexcept = 0;

    /** A delay in seconds, within the parameter's range, that selects the division named (in any
        case, with the current feel's mark or none) now; nothing while sync is off, for text that
        names no division, for a mark of another feel, or for a division the range does not reach. */
    virtual std::optional<float> delayForDivisionName (const juce::String& name) const = 0;
};

/** The delay: seconds, or while synced the division its value selects ("1/4"), as the window's
    caption shows it. Typed text may then name a division as well as give seconds. */
class DelayParameter  : public UnitFloatParameter
{
public:
    DelayParameter (const ParameterRow& row, const SyncedDelayNames& names);

private:
    float getValueForText (const juce::String& text) const override;

    const SyncedDelayNames& names;
};

/** A switch or the preset number, read as "Off"/"On" or the preset's name. */
class UnitIntParameter  : public juce::AudioParameterInt
{
public:
    explicit UnitIntParameter (const ParameterRow& row);

private:
    float getValueForText (const juce::String& text) const override;

    const ParameterUnit unit;
};

/** "sync" and "bypass": on from a normalised 0.5 up, as VST3 reads a two-step parameter and as the
    framework tests its bypass (getValue() >= 0.5). The integer parameter alone rounds 0.5 to even,
    which is off, so a host could show the effect bypassed while it processes. Every value the
    parameter takes, from a host, typed text or a saved tree, passes through this range. */
class SwitchParameter  : public UnitIntParameter
{
public:
    explicit SwitchParameter (const ParameterRow& row);

    const juce::NormalisableRange<float>& getNormalisableRange() const override  { return onFromHalfway; }

private:
    const juce::NormalisableRange<float> onFromHalfway;
};

/** The parameters of parameterTable, in its order; the delay names its divisions through names. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const SyncedDelayNames& names);
