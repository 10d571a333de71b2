#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "FilmStripKnob.h"
#include "JIF.h"
#include "PluginProcessor.h"

/** The fixed 640 × 480 bitmap window: six film-strip knobs, the preset selector with its arrows,
    the bypass and sync switches, a help overlay, two links and the full-window animation. */
class PingPongDelayAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                           public juce::Timer,
                                           public juce::Slider::Listener,
                                           public juce::Button::Listener,
                                           public juce::ComboBox::Listener
{
public:
    explicit PingPongDelayAudioProcessorEditor (PingPongDelayAudioProcessor&);
    ~PingPongDelayAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** A knob caption: the label and at most the first four characters of the value text. */
    static juce::String makeCaption (const juce::String& label, const ValueText& text);

    // Called by paint() with one consistent copy of the processor's texts.
    void paintBPM (juce::Graphics&, const ValueTexts&) const;
    void paintVersion (juce::Graphics&) const;
    void paintKnobNames (juce::Graphics&, const ValueTexts&) const;

    static constexpr int animationIntervalMs = 20;

    const jif::JIF& getAnimation() const noexcept  { return animation; }

private:
    void addImageButton (juce::ImageButton&, const char* imageData, int imageSize);
    void addKnob (FilmStripKnob&, double minimum, double maximum, double interval);
    void addPresetBox();
    void attachKnobs();
    void nameChildren();

    void showBypassState (bool isBypassed);
    void showSyncState (bool isSyncing);
    void showPresetIndex (int presetId);
    void repaintTextsIfChanged();
    void selectNeighbourPreset (int step);
    void applyPreset (int presetId);
    void moveKnobTo (FilmStripKnob&, const char* parameterId, float value);
    void toggleHelp();

    jif::JIF animation;
    PingPongDelayAudioProcessor& audioProcessor;

    // Declared before every child so that none of them still refers to it when it goes.
    juce::LookAndFeel_V4 editorLookAndFeel;

    juce::ImageButton helpOverlay, helpFiller;

    FilmStripKnob balanceKnob, delayKnob, feedbackKnob, lfoKnob, frequencyKnob, mixKnob;

    juce::ComboBox presetBox;

    juce::ImageButton makerLinkButton, videoLinkButton, previousPresetButton, nextPresetButton,
                      helpButton, bypassButton, syncButton, logoButton;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<SliderAttachment> balanceAttachment, delayAttachment, feedbackAttachment,
                                      mixAttachment, lfoAttachment, frequencyAttachment;

    // The texts the last paint drew, so a frozen window repaints only when one changes.
    ValueTexts paintedTexts;

    // Keep the switch pictures and the preset box in step when the host or a restored state
    // changes "bypass", "sync" or "presets". Declared last: they call back into the children,
    // so they must go first.
    juce::ParameterAttachment bypassFollower, syncFollower, presetFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PingPongDelayAudioProcessorEditor)
};
