#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostParameters.h"
#include "PingPongEngine.h"
#include "SyncDivisions.h"
#include "ParameterIDs.h"
#include "ValueText.h"

#include <array>
#include <atomic>

/** The Trevask Ping Pong processor: a stereo ping-pong delay with a swept band-pass tone stage. */
class PingPongDelayAudioProcessor  : public juce::AudioProcessor,
                                     private juce::AudioProcessorParameter::Listener,
                                     private SyncedDelayNames
{
public:
    PingPongDelayAudioProcessor();
    ~PingPongDelayAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** "bypass" itself, so a host's bypass button and the BYPASS switch are one control. Not in
        LV2, whose wrapper writes the bypass parameter from its own port on every run, which
        would undo every click on the switch; a host-disabled LV2 plug-in passes its input instead. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Recomputes the tone filters' coefficients from filterFrequency and the prepared sample rate. */
    void updateFilters() noexcept  { engine.updateFilters(); }

    /** Message thread: switch bypass or sync the way a click does, telling the host inside a gesture. */
    void setBypassedFromEditor (bool shouldBeBypassed);
    void setSyncEnabledFromEditor (bool shouldSync);

    /** Message thread: set the feel and the delay a typed division's name asks for, as one gesture
        each; false, changing nothing, for text that names no division reachable now. The window's
        type-in takes a dotted or triplet name whatever the feel, and sets the feel to match. */
    bool setDivisionFromEditor (const juce::String& name);

    /** Message thread: remember the factory preset the user picked, in presetIndex and in "presets". */
    void setPresetIndexFromEditor (int presetId);

    /** The seven texts as the editor shows them, made from the parameters' current values, so
        they are right with or without audio. The tempo text stays empty until a host reports one.
        Formats into fixed buffers: no allocation. */
    ValueTexts readValueTexts() const noexcept;

    static constexpr float outputGain = PingPongEngine::outputGain;
    static constexpr float lineSeconds = PingPongEngine::lineSeconds;

    //==============================================================================
    /** The audio path. The members below name its state (the lines, the filters, the LFO and
        the follower) as references into the engine, so tests and tools read, and may set, it
        through the processor without copies. */
    PingPongEngine engine;

    juce::AudioBuffer<float> delayBuffer;   // the engine's lines, without a copy: set up by prepareToPlay
    int& delayBufferLength = engine.delayBufferLength;
    int& delayWritePosition = engine.delayWritePosition;
    std::array<ToneFilter, 2>& filters = engine.filters;
    float& filterFrequency = engine.filterFrequency;
    float& lfoPhase = engine.lfoPhase;
    float& inverseSampleRate = engine.inverseSampleRate;
    float& envelopeLevel = engine.envelopeLevel;

    std::atomic<bool> bypassed { false };
    std::atomic<int> presetIndex { 1 };
    std::atomic<bool> syncEnabled { false };

    juce::AudioProcessorValueTreeState treeState;

    juce::AudioPlayHead::CurrentPositionInfo positionInfo;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    const char* divisionNameFor (float delaySeconds) const noexcept override;
    std::optional<float> delayForDivisionName (const juce::String& name) const override;

    BlockSettings readBlockValues() const noexcept;
    void followSwitchParameters() noexcept;
    void updateTempoFromHost() noexcept;
    void clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept;
    float delaySecondsFor (float delayParameterSeconds, bool synced) const noexcept;
    SyncFeel currentFeel() const noexcept;
    std::optional<float> reachableDelayFor (std::size_t divisionIndex) const noexcept;

    /** A division's name as typed, with the delay that picks it now; nothing while not synced or
        for a name of no division within reach. */
    struct TypedDivision
    {
        NamedDivision division;
        float delay;
    };

    std::optional<TypedDivision> typedDivisionFor (const juce::String& name) const;
    ChangeMode currentChangeMode() const noexcept;

    juce::AudioParameterFloat* balanceParameter = nullptr;
    juce::AudioParameterFloat* delayParameter = nullptr;
    juce::AudioParameterFloat* feedbackParameter = nullptr;
    juce::AudioParameterFloat* lfoParameter = nullptr;
    juce::AudioParameterFloat* frequencyParameter = nullptr;
    juce::AudioParameterFloat* mixParameter = nullptr;
    juce::AudioParameterInt* syncParameter = nullptr;
    juce::AudioParameterInt* bypassParameter = nullptr;
    juce::AudioParameterInt* presetsParameter = nullptr;
    juce::AudioParameterInt* changesParameter = nullptr;
    juce::AudioParameterInt* feelParameter = nullptr;

    // 240 / bpm; 120 BPM until a host reports a valid tempo. Atomic because the host may ask for
    // the tail length, and the editor for the texts, on other threads.
    std::atomic<float> wholeNoteSeconds { 2.0f };

    // The tempo the sync follows, for the editor's read-out; 0 until a host with a play head ran a block.
    std::atomic<double> reportedBpm { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PingPongDelayAudioProcessor)
};
