#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "NewerParameters.h"
#include "ParameterGesture.h"
#include "RestoreChecks.h"
#include "SavedStateBlock.h"
#include "SyncDivisions.h"

#include <cmath>
#include <limits>

namespace
{
    // Rates outside this span are a host fault; they are pulled in so the lines stay a sane size.
    constexpr double lowestSampleRate = 1000.0;
    constexpr double highestSampleRate = 1536000.0;
    constexpr double fallbackSampleRate = 44100.0;

    constexpr double defaultBpm = 120.0;
    constexpr double maximumShownBpm = 999999999.0;   // keeps the text inside its fixed buffer

    // The tail lasts until the echoes reach exact silence, not a level: a host that stops
    // processing once it has passed must not cut off anything still playing. Echoes start at
    // most this far over full scale (24 dB).
    constexpr double loudestEcho = 16.0;
    constexpr double sixtyDecibels = 0.001;

    // Passes round the lines for an echo to fall by ratio when each scales it by at most gain.
    double passesToFall (double ratio, double gain) noexcept
    {
        return gain > 0.0 ? std::ceil (std::log (ratio) / -std::log (gain)) : 0.0;
    }

    float readClamped (const juce::AudioParameterFloat& parameter) noexcept
    {
        const auto& range = parameter.range;
        const auto value = parameter.get();
        return value >= range.start ? juce::jmin (value, range.end) : range.start;
    }

    template <typename ParameterType>
    ParameterType* findParameter (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* parameter = dynamic_cast<ParameterType*> (state.getParameter (id));
        jassert (parameter != nullptr);
        return parameter;
    }
}

//==============================================================================
PingPongDelayAudioProcessor::PingPongDelayAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      treeState (*this, nullptr, "TrevaskSettingsState", createParameterLayout (*this))
{
    balanceParameter   = findParameter<juce::AudioParameterFloat> (treeState, ParameterIDs::balance);
    delayParameter     = findParameter<juce::AudioParameterFloat> (treeState, ParameterIDs::delay);
    feedbackParameter  = findParameter<juce::AudioParameterFloat> (treeState, ParameterIDs::feedback);
    lfoParameter       = findParameter<juce::AudioParameterFloat> (treeState, ParameterIDs::lfo);
    frequencyParameter = findParameter<juce::AudioParameterFloat> (treeState, ParameterIDs::frequency);
    mixParameter       = findParameter<juce::AudioParameterFloat> (treeState, ParameterIDs::mix);
    syncParameter      = findParameter<juce::AudioParameterInt>   (treeState, ParameterIDs::sync);
    bypassParameter    = findParameter<juce::AudioParameterInt>   (treeState, ParameterIDs::bypass);
    presetsParameter   = findParameter<juce::AudioParameterInt>   (treeState, ParameterIDs::presets);
    changesParameter   = findParameter<juce::AudioParameterInt>   (treeState, ParameterIDs::changes);
    feelParameter      = findParameter<juce::AudioParameterInt>   (treeState, ParameterIDs::feel);

    // The switches follow their parameters as soon as a host, a restored state or the editor
    // changes them, so a save never writes back a stale switch.
    for (auto* parameter : { static_cast<juce::AudioProcessorParameter*> (bypassParameter),
                             static_cast<juce::AudioProcessorParameter*> (syncParameter),
                             static_cast<juce::AudioProcessorParameter*> (presetsParameter) })
        parameter->addListener (this);
}

PingPongDelayAudioProcessor::~PingPongDelayAudioProcessor()
{
    bypassParameter->removeListener (this);
    syncParameter->removeListener (this);
    presetsParameter->removeListener (this);
}

//==============================================================================
const juce::String PingPongDelayAudioProcessor::getName() const  { return "Trevask Ping Pong"; }

// The LV2 build declares no MIDI: its one input atom port also carries the host's time position,
// and Ardour connects a port that lists MIDI only to a track's MIDI, which an audio track has
// not, so the tempo never arrived. Without MIDI the port is a port of its own kind, fed with the
// position on every track. The other formats keep MIDI in and out (passed through untouched);
// CLAP among them, whose wrapper creates the plug-in as wrapperType_Undefined and so gets note
// ports both ways.
bool PingPongDelayAudioProcessor::acceptsMidi() const   { return wrapperType != wrapperType_LV2; }
bool PingPongDelayAudioProcessor::producesMidi() const  { return wrapperType != wrapperType_LV2; }
bool PingPongDelayAudioProcessor::isMidiEffect() const  { return false; }

juce::AudioProcessorEditor* PingPongDelayAudioProcessor::createEditor()  { return new PingPongDelayAudioProcessorEditor (*this); }
bool PingPongDelayAudioProcessor::hasEditor() const                      { return true; }

int PingPongDelayAudioProcessor::getNumPrograms()     { return 1; }
int PingPongDelayAudioProcessor::getCurrentProgram()  { return 0; }
void PingPongDelayAudioProcessor::setCurrentProgram (int) {}
void PingPongDelayAudioProcessor::changeProgramName (int, const juce::String&) {}

const juce::String PingPongDelayAudioProcessor::getProgramName (int index)
{
    // VST3 hosts list the single program by name, and validators reject an unnamed one.
    return index == 0 ? "Default" : juce::String();
}

bool PingPongDelayAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void PingPongDelayAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const auto rate = std::isfinite (sampleRate) && sampleRate > 0.0
                        ? juce::jlimit (lowestSampleRate, highestSampleRate, sampleRate)
                        : fallbackSampleRate;

    engine.prepare (rate, getTotalNumInputChannels());
    delayBuffer.setDataToReferTo (engine.getLines(), engine.getNumLines(), engine.delayBufferLength);

    bypassed.store (bypassParameter->get() != 0);
    syncEnabled.store (syncParameter->get() != 0);
    presetIndex.store (presetsParameter->get());
}

void PingPongDelayAudioProcessor::releaseResources() {}

//==============================================================================
void PingPongDelayAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    // On or off is the parameter's own integer value, which the switches' range makes on from a
    // normalised 0.5 up, as the host reads it. The framework has stored the value by now.
    if (parameterIndex == bypassParameter->getParameterIndex())
        bypassed.store (bypassParameter->get() != 0);
    else if (parameterIndex == syncParameter->getParameterIndex())
        syncEnabled.store (syncParameter->get() != 0);
    else if (parameterIndex == presetsParameter->getParameterIndex())
        presetIndex.store (presetsParameter->get());
}

// VST3 hosts merge their bypass button with this parameter, and so do CLAP hosts, through the
// bypass flag our copy of the CLAP wrapper sets on it.
juce::AudioProcessorParameter* PingPongDelayAudioProcessor::getBypassParameter() const
{
    return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
}

void PingPongDelayAudioProcessor::followSwitchParameters() noexcept
{
    // The listener follows every notified change at once; this also catches a host that wrote a
    // value without notifying. Switch and parameter are always set together, so this never undoes a click.
    bypassed.store (bypassParameter->get() != 0, std::memory_order_relaxed);
    syncEnabled.store (syncParameter->get() != 0, std::memory_order_relaxed);
}

void PingPongDelayAudioProcessor::setBypassedFromEditor (bool shouldBeBypassed)
{
    setParameterInOneGesture (*bypassParameter, shouldBeBypassed ? 1.0f : 0.0f);
    bypassed.store (shouldBeBypassed);
}

void PingPongDelayAudioProcessor::setSyncEnabledFromEditor (bool shouldSync)
{
    setParameterInOneGesture (*syncParameter, shouldSync ? 1.0f : 0.0f);
    syncEnabled.store (shouldSync);
}

void PingPongDelayAudioProcessor::setPresetIndexFromEditor (int presetId)
{
    presetIndex.store (presetId);
    setParameterInOneGesture (*presetsParameter, presetsParameter->convertTo0to1 ((float) presetId));
}

//==============================================================================
void PingPongDelayAudioProcessor::updateTempoFromHost() noexcept
{
    if (auto* hostPlayHead = getPlayHead())
    {
        const auto lastValidBpm = positionInfo.bpm;

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        hostPlayHead->getCurrentPosition (positionInfo);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        // A tempo that is not a finite positive number is a host fault: keep the last good one.
        if (! (std::isfinite (positionInfo.bpm) && positionInfo.bpm > 0.0))
            positionInfo.bpm = std::isfinite (lastValidBpm) && lastValidBpm > 0.0 ? lastValidBpm : defaultBpm;

        reportedBpm.store (positionInfo.bpm, std::memory_order_relaxed);
    }

    wholeNoteSeconds.store ((float) (240.0 / positionInfo.bpm), std::memory_order_relaxed);
}

BlockSettings PingPongDelayAudioProcessor::readBlockValues() const noexcept
{
    return { readClamped (*balanceParameter),
             readClamped (*delayParameter),
             readClamped (*feedbackParameter),
             readClamped (*mixParameter),
             readClamped (*lfoParameter),
             readClamped (*frequencyParameter) };
}

SyncFeel PingPongDelayAudioProcessor::currentFeel() const noexcept
{
    return (SyncFeel) juce::jlimit (0, 2, feelParameter->get());
}

ChangeMode PingPongDelayAudioProcessor::currentChangeMode() const noexcept
{
    return (ChangeMode) juce::jlimit (0, 2, changesParameter->get());
}

float PingPongDelayAudioProcessor::delaySecondsFor (float delayParameterSeconds, bool synced) const noexcept
{
    if (! synced)
        return delayParameterSeconds;

    // Straight multiplies by exactly 1: the same time, bit for bit, as before there was a feel.
    const auto wholeNote = wholeNoteSeconds.load (std::memory_order_relaxed);
    return wholeNote * syncDivisions[findSyncDivision (delayParameterSeconds, wholeNote)].timeFactor * lengthFactorOf (currentFeel());
}

const char* PingPongDelayAudioProcessor::divisionNameFor (float delaySeconds) const noexcept
{
    if (! syncEnabled.load (std::memory_order_relaxed))
        return nullptr;

    return nameOf (syncDivisions[findSyncDivision (delaySeconds, wholeNoteSeconds.load (std::memory_order_relaxed))], currentFeel());
}

std::optional<float> PingPongDelayAudioProcessor::reachableDelayFor (std::size_t divisionIndex) const noexcept
{
    // At slow tempi the longest divisions lie past the delay's range, where a delay held to the
    // range would pick another one: those are out of reach.
    const auto wholeNote = wholeNoteSeconds.load (std::memory_order_relaxed);
    const auto& range = delayParameter->range;
    const auto delay = juce::jlimit (range.start, range.end, delaySelectingSyncDivision (divisionIndex, wholeNote));

    if (findSyncDivision (delay, wholeNote) != divisionIndex)
        return std::nullopt;

    return delay;
}

std::optional<PingPongDelayAudioProcessor::TypedDivision> PingPongDelayAudioProcessor::typedDivisionFor (const juce::String& name) const
{
    const auto named = findDivisionNamed (name.trim().toStdString());

    if (! syncEnabled.load (std::memory_order_relaxed) || ! named.has_value())
        return std::nullopt;

    const auto delay = reachableDelayFor (named->index);

    if (! delay.has_value())
        return std::nullopt;

    return TypedDivision { *named, *delay };
}

std::optional<float> PingPongDelayAudioProcessor::delayForDivisionName (const juce::String& name) const
{
    // A parameter's text sets that parameter alone: a mark that asks for another feel is not read.
    const auto typed = typedDivisionFor (name);

    if (! typed.has_value() || (typed->division.feel.has_value() && *typed->division.feel != currentFeel()))
        return std::nullopt;

    return typed->delay;
}

bool PingPongDelayAudioProcessor::setDivisionFromEditor (const juce::String& name)
{
    const auto typed = typedDivisionFor (name);

    if (! typed.has_value())
        return false;

    if (typed->division.feel.has_value() && *typed->division.feel != currentFeel())
        setParameterInOneGesture (*feelParameter, feelParameter->convertTo0to1 ((float) *typed->division.feel));

    setParameterInOneGesture (*delayParameter, delayParameter->convertTo0to1 (typed->delay));
    return true;
}

ValueTexts PingPongDelayAudioProcessor::readValueTexts() const noexcept
{
    const auto values = readBlockValues();
    ValueTexts texts;

    if (const auto bpm = reportedBpm.load (std::memory_order_relaxed); bpm > 0.0)
        formatInteger ((std::int64_t) juce::jmin (bpm, maximumShownBpm), texts.bpmText);

    formatSixDecimals (values.balance, texts.balanceText);
    formatSixDecimals (values.delay, texts.delayText);
    formatSixDecimals (values.feedback, texts.feedbackText);
    formatSixDecimals (values.lfo, texts.lfoText);
    formatSixDecimals (values.frequency, texts.frequencyText);
    formatSixDecimals (values.mix, texts.mixText);

    // The delay's host text names the division through the same function.
    if (const auto* division = divisionNameFor (values.delay))
        texts.delayText.assign (division);

    return texts;
}

//==============================================================================
void PingPongDelayAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    updateTempoFromHost();

    const juce::ScopedNoDenormals noDenormals;

    followSwitchParameters();

    const auto synced = syncEnabled.load (std::memory_order_relaxed);
    const auto values = readBlockValues();

    if (! bypassed.load (std::memory_order_relaxed) && buffer.getNumSamples() > 0 && engine.isPrepared())
    {
        const auto delaySamples = engine.delaySamplesFor (delaySecondsFor (values.delay, synced));
        engine.processChanging (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), values,
                                delaySamples, currentChangeMode());
        engine.recoverFromOverflow();
    }

    clearOutputsWithoutInput (buffer);
}

void PingPongDelayAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host that disables the plug-in gets what the switch gives: the dry input, with the lines
    // and the tone stage left as they are for when it comes back.
    updateTempoFromHost();
    clearOutputsWithoutInput (buffer);
}

void PingPongDelayAudioProcessor::clearOutputsWithoutInput (juce::AudioBuffer<float>& buffer) const noexcept
{
    for (auto channel = getTotalNumInputChannels(); channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

//==============================================================================
double PingPongDelayAudioProcessor::getTailLengthSeconds() const
{
    const auto values = readBlockValues();
    const auto delaySeconds = juce::jmin ((double) delaySecondsFor (values.delay, syncEnabled.load()), (double) lineSeconds);

    // Without wet signal there are no echoes to wait for.
    if (delaySeconds <= 0.0 || values.mix <= 0.0f)
        return 0.0;

    // Each pass round the lines scales an echo by at most feedback times mix while the tone
    // filters pass it, and by half that once their output snaps to zero (a level of 1e-8 and
    // below); with denormals flushed, as the audio thread runs, anything under the smallest
    // normal float becomes exact silence. Measured against the factory presets in the tests.
    // Never shorter than sixty decibels of the feedback alone, which a host may expect.
    const auto loop = (double) values.feedback * (double) values.mix;
    const auto snap = (double) ToneFilter::snapThreshold;
    const auto toSilence = passesToFall (loudestEcho / snap, loop)
                         + passesToFall (snap / (double) std::numeric_limits<float>::min(), 0.5 * loop);
    const auto passes = juce::jmax (toSilence, passesToFall (1.0 / sixtyDecibels, (double) values.feedback));
    return delaySeconds * (1.0 + passes);
}

//==============================================================================
void PingPongDelayAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts save for autosaves, undo snapshots and dirty checks: reading must change nothing.
    // The switches equal their parameters at every change, so the tree already holds them.
    auto state = treeState.copyState();
    NewerParameters::leaveOutThoseAtDefault (state, treeState);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PingPongDelayAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto xml = readSavedStateXml (data, sizeInBytes))
    {
        if (xml->hasTagName (treeState.state.getType()) && ! hasRepeatedAttributes (*xml))
        {
            auto restored = juce::ValueTree::fromXml (*xml);
            dropUnreadableValues (restored);
            NewerParameters::defaultThoseMissingFromAWholeProject (restored);
            keepParametersMissingFrom (restored, treeState);
            treeState.replaceState (restored);
        }
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PingPongDelayAudioProcessor();
}
