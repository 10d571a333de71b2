#include "PluginEditor.h"

#include "BinaryData.h"
#include "EditorFonts.h"
#include "FactoryPresets.h"

namespace
{
    struct ImageResource
    {
        const char* data;
        int size;
    };

    juce::Image loadImage (ImageResource resource)
    {
        return juce::ImageCache::getFromMemory (resource.data, resource.size);
    }

    juce::Image knobStrip()
    {
        return loadImage ({ BinaryData::phaser_png, BinaryData::phaser_pngSize });
    }

    ImageResource bypassImage (bool isBypassed)
    {
        return isBypassed ? ImageResource { BinaryData::bypassred_png, BinaryData::bypassred_pngSize }
                          : ImageResource { BinaryData::bypasswhite_png, BinaryData::bypasswhite_pngSize };
    }

    ImageResource syncImage (bool isSyncing)
    {
        return isSyncing ? ImageResource { BinaryData::syncred_png, BinaryData::syncred_pngSize }
                         : ImageResource { BinaryData::syncwhite_png, BinaryData::syncwhite_pngSize };
    }

    // Natural size, centred, the same picture in every state, and the whole bounds clickable.
    void setButtonImage (juce::ImageButton& button, ImageResource resource)
    {
        button.setImages (false, false, true,
                          loadImage (resource), 1.0f, juce::Colours::transparentBlack,
                          juce::Image(), 1.0f, juce::Colours::transparentBlack,
                          juce::Image(), 1.0f, juce::Colours::transparentBlack);
    }

    struct KnobCaption
    {
        const char* label;
        ValueText ValueTexts::* text;
        float x;
    };

    constexpr std::array<KnobCaption, 6> knobCaptions
    {{
        { "BALANCE: ",   &ValueTexts::balanceText,   1.0f },
        { "DELAY: ",     &ValueTexts::delayText,     77.0f },
        { "FEEDBACK: ",  &ValueTexts::feedbackText,  152.0f },
        { "LFO: ",       &ValueTexts::lfoText,       410.0f },
        { "FREQUENCY: ", &ValueTexts::frequencyText, 486.0f },
        { "MIX: ",       &ValueTexts::mixText,       561.0f },
    }};

    constexpr int filmStripFrames = FilmStripKnob::stripFrames;

    const juce::Rectangle<float> bpmTextArea (86.0f, 0.0f, 70.0f, 30.0f);
    const juce::Rectangle<float> captionStrip (0.0f, 457.0f, 640.0f, 30.0f);   // all six captions
}

//==============================================================================
PingPongDelayAudioProcessorEditor::PingPongDelayAudioProcessorEditor (PingPongDelayAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      audioProcessor (p),
      balanceKnob   (knobStrip(), filmStripFrames, false),
      delayKnob     (knobStrip(), filmStripFrames, false),
      feedbackKnob  (knobStrip(), filmStripFrames, false),
      lfoKnob       (knobStrip(), filmStripFrames, false),
      frequencyKnob (knobStrip(), filmStripFrames, false),
      mixKnob       (knobStrip(), filmStripFrames, false),
      // Each gets the parameter's own integer value (the framework rounds it as the parameter
      // does), since these may run before the processor has updated its switches.
      bypassFollower (*p.treeState.getParameter (ParameterIDs::bypass), [this] (float value) { showBypassState (value != 0.0f); }),
      syncFollower (*p.treeState.getParameter (ParameterIDs::sync), [this] (float value) { showSyncState (value != 0.0f); }),
      presetFollower (*p.treeState.getParameter (ParameterIDs::presets), [this] (float value) { showPresetIndex (juce::roundToInt (value)); })
{
    // Whatever is the default until editorLookAndFeel takes over paints black as well.
    getLookAndFeel().setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);
    setSize (640, 480);
    startTimer (animationIntervalMs);

    attachKnobs();

    editorLookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);

    // The framework holds the default by weak reference, so it falls back to its own once this
    // editor (and with it editorLookAndFeel) is gone; nothing needs undoing in the destructor.
    juce::LookAndFeel::setDefaultLookAndFeel (&editorLookAndFeel);
    getLookAndFeel().setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    getLookAndFeel().setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::darkgrey);

    addPresetBox();

    addImageButton (makerLinkButton,      BinaryData::Nolvane2_png,     BinaryData::Nolvane2_pngSize);
    addImageButton (videoLinkButton,      BinaryData::youtubeBW_png,    BinaryData::youtubeBW_pngSize);
    addImageButton (logoButton,           BinaryData::logo_png,         BinaryData::logo_pngSize);
    addImageButton (previousPresetButton, BinaryData::arrowleft30_png,  BinaryData::arrowleft30_pngSize);
    addImageButton (nextPresetButton,     BinaryData::arrowright30_png, BinaryData::arrowright30_pngSize);
    addImageButton (helpButton,           BinaryData::help20_png,       BinaryData::help20_pngSize);

    const auto bypassPicture = bypassImage (audioProcessor.bypassed.load());
    addImageButton (bypassButton, bypassPicture.data, bypassPicture.size);

    const auto syncPicture = syncImage (audioProcessor.syncEnabled.load());
    addImageButton (syncButton, syncPicture.data, syncPicture.size);

    addKnob (balanceKnob,   0.1, 1.0, 0.01);
    addKnob (delayKnob,     0.1, 2.0, 0.05);
    addKnob (feedbackKnob,  0.1, 0.9, 0.01);
    addKnob (lfoKnob,       0.1, 1.0, 0.01);
    addKnob (frequencyKnob, 0.1, 5.0, 0.01);
    addKnob (mixKnob,       0.1, 1.0, 0.01);

    addImageButton (helpOverlay, BinaryData::Trevask_Help_png, BinaryData::Trevask_Help_pngSize);
    helpOverlay.setVisible (false);

    addImageButton (helpFiller, BinaryData::Trevask_Filler_png, BinaryData::Trevask_Filler_pngSize);
    helpFiller.setVisible (false);

    nameChildren();
}

PingPongDelayAudioProcessorEditor::~PingPongDelayAudioProcessorEditor() = default;

// Each child can be found from outside (tests, debugging) by what it is, without reaching into the class.
void PingPongDelayAudioProcessorEditor::nameChildren()
{
    const std::pair<juce::Component*, const char*> ids[]
    {
        { &presetBox, "presetBox" }, { &makerLinkButton, "makerLinkButton" },
        { &videoLinkButton, "videoLinkButton" }, { &logoButton, "logoButton" },
        { &previousPresetButton, "previousPresetButton" }, { &nextPresetButton, "nextPresetButton" },
        { &helpButton, "helpButton" }, { &bypassButton, "bypassButton" }, { &syncButton, "syncButton" },
        { &balanceKnob, "balanceKnob" }, { &delayKnob, "delayKnob" }, { &feedbackKnob, "feedbackKnob" },
        { &lfoKnob, "lfoKnob" }, { &frequencyKnob, "frequencyKnob" }, { &mixKnob, "mixKnob" },
        { &helpOverlay, "helpOverlay" }, { &helpFiller, "helpFiller" },
    };

    for (const auto& [component, id] : ids)
        component->setComponentID (id);
}

void PingPongDelayAudioProcessorEditor::attachKnobs()
{
    auto& state = audioProcessor.treeState;
    balanceAttachment   = std::make_unique<SliderAttachment> (state, ParameterIDs::balance,   balanceKnob);
    delayAttachment     = std::make_unique<SliderAttachment> (state, ParameterIDs::delay,     delayKnob);
    feedbackAttachment  = std::make_unique<SliderAttachment> (state, ParameterIDs::feedback,  feedbackKnob);
    mixAttachment       = std::make_unique<SliderAttachment> (state, ParameterIDs::mix,       mixKnob);
    frequencyAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::frequency, frequencyKnob);
    lfoAttachment       = std::make_unique<SliderAttachment> (state, ParameterIDs::lfo,       lfoKnob);
}

void PingPongDelayAudioProcessorEditor::addPresetBox()
{
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentWhite);
    presetBox.setColour (juce::ComboBox::focusedOutlineColourId, juce::Colours::transparentWhite);
    presetBox.setTextWhenNothingSelected ("Presets");

    for (const auto& preset : factoryPresets)
        presetBox.addItem (preset.name, preset.id);

    // Opening the window only shows the stored choice; applying it would move the knobs.
    presetBox.setSelectedId (audioProcessor.presetIndex.load(), juce::dontSendNotification);

    presetBox.addListener (this);
    addAndMakeVisible (presetBox);
}

void PingPongDelayAudioProcessorEditor::addImageButton (juce::ImageButton& button, const char* imageData, int imageSize)
{
    setButtonImage (button, { imageData, imageSize });
    button.addListener (this);
    addAndMakeVisible (button);
}

void PingPongDelayAudioProcessorEditor::addKnob (FilmStripKnob& knob, double minimum, double maximum, double interval)
{
    // Replaces the range the attachment took from the parameter, so no knob goes below 0.1. A
    // parameter lower than that keeps its value until the knob is moved.
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRange (minimum, maximum, interval);
    addAndMakeVisible (knob);
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::resized()
{
    presetBox.setBounds (250, 3, 140, 21);
    makerLinkButton.setBounds (-12, -2, 110, 30);
    videoLinkButton.setBounds (465, 0, 70, 30);
    syncButton.setBounds (120, -1, 70, 30);
    previousPresetButton.setBounds (220, -1, 30, 30);
    nextPresetButton.setBounds (390, -1, 30, 30);
    bypassButton.setBounds (523, -1, 70, 30);
    helpButton.setBounds (612, -1, 30, 30);
    helpOverlay.setBounds (100, 45, 450, 350);
    helpFiller.setBounds (210, 395, 230, 40);
    balanceKnob.setBounds (10, 400, 64, 64);
    delayKnob.setBounds (85, 400, 64, 64);
    feedbackKnob.setBounds (160, 400, 64, 64);
    lfoKnob.setBounds (417, 400, 64, 64);
    frequencyKnob.setBounds (492, 400, 64, 64);
    mixKnob.setBounds (567, 400, 64, 64);
    logoButton.setBounds (254, 431, 133, 38);
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    animation.paint (g, getLocalBounds().toFloat());

    paintedTexts = audioProcessor.readValueTexts();
    paintBPM (g, paintedTexts);
    paintVersion (g);
    paintKnobNames (g, paintedTexts);
}

void PingPongDelayAudioProcessorEditor::paintBPM (juce::Graphics& g, const ValueTexts& texts) const
{
    g.setColour (juce::Colours::white);
    g.setFont (EditorFonts::bold (11.0f));
    g.drawText ("BPM: " + juce::String (texts.bpmText.c_str()), bpmTextArea, juce::Justification::left, true);
}

void PingPongDelayAudioProcessorEditor::paintVersion (juce::Graphics& g) const
{
    g.setColour (juce::Colours::white);
    g.setFont (EditorFonts::bold (11.0f));
    g.drawText ("V1.0", juce::Rectangle<float> (591.0f, 0.0f, 70.0f, 30.0f), juce::Justification::left, true);
}

void PingPongDelayAudioProcessorEditor::paintKnobNames (juce::Graphics& g, const ValueTexts& texts) const
{
    g.setColour (juce::Colours::ghostwhite);
    g.setFont (EditorFonts::bold (10.0f));

    for (const auto& caption : knobCaptions)
        g.drawText (makeCaption (caption.label, texts.*(caption.text)),
                    juce::Rectangle<float> (caption.x, captionStrip.getY(), 80.0f, captionStrip.getHeight()),
                    juce::Justification::centred, true);
}

juce::String PingPongDelayAudioProcessorEditor::makeCaption (const juce::String& label, const ValueText& text)
{
    return label + juce::String (text.c_str(), 4);
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::timerCallback()
{
    // Bypass freezes the animation, but the texts still follow the host and the knobs, with or
    // without audio.
    if (audioProcessor.bypassed.load())
    {
        repaintTextsIfChanged();
        return;
    }

    animation.advanceFrame();
    repaint();
}

void PingPongDelayAudioProcessorEditor::repaintTextsIfChanged()
{
    if (audioProcessor.readValueTexts() == paintedTexts)
        return;

    repaint (bpmTextArea.toNearestIntEdges());
    repaint (captionStrip.toNearestIntEdges());
}

void PingPongDelayAudioProcessorEditor::sliderValueChanged (juce::Slider*)
{
    // The knobs reach their parameters through the attachments alone.
}

void PingPongDelayAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &bypassButton)
    {
        const auto nowBypassed = ! audioProcessor.bypassed.load();
        audioProcessor.setBypassedFromEditor (nowBypassed);
        showBypassState (nowBypassed);
    }
    else if (button == &syncButton)
    {
        const auto nowSyncing = ! audioProcessor.syncEnabled.load();
        audioProcessor.setSyncEnabledFromEditor (nowSyncing);
        showSyncState (nowSyncing);
    }
    else if (button == &makerLinkButton)
    {
        juce::URL (TREVASK_MAKER_URL).launchInDefaultBrowser();
    }
    else if (button == &videoLinkButton)
    {
        juce::URL (TREVASK_VIDEO_URL).launchInDefaultBrowser();
    }
    else if (button == &previousPresetButton)
    {
        selectNeighbourPreset (-1);
    }
    else if (button == &nextPresetButton)
    {
        selectNeighbourPreset (1);
    }
    else if (button == &helpButton || button == &helpOverlay)
    {
        toggleHelp();
    }
}

void PingPongDelayAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    applyPreset (box->getSelectedId());
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::showBypassState (bool isBypassed)
{
    setButtonImage (bypassButton, bypassImage (isBypassed));
}

void PingPongDelayAudioProcessorEditor::showSyncState (bool isSyncing)
{
    setButtonImage (syncButton, syncImage (isSyncing));
}

void PingPongDelayAudioProcessorEditor::showPresetIndex (int presetId)
{
    // Shows the host's or the restored choice without applying it: only a user's pick moves knobs.
    presetBox.setSelectedId (presetId, juce::dontSendNotification);
}

void PingPongDelayAudioProcessorEditor::selectNeighbourPreset (int step)
{
    const auto lastIndex = presetBox.getNumItems() - 1;
    const auto current = presetBox.getSelectedItemIndex();   // -1 when nothing is selected

    const auto target = step < 0 ? (current >= 1 ? current - 1 : lastIndex)
                                 : (current < lastIndex ? current + 1 : 0);

    presetBox.setSelectedId (presetBox.getItemId (target), juce::sendNotificationAsync);
}

void PingPongDelayAudioProcessorEditor::applyPreset (int presetId)
{
    const auto* preset = findFactoryPreset (presetId);

    if (preset == nullptr)
        return;

    moveKnobTo (balanceKnob,   ParameterIDs::balance,   preset->balance);
    moveKnobTo (delayKnob,     ParameterIDs::delay,     preset->delay);
    moveKnobTo (feedbackKnob,  ParameterIDs::feedback,  preset->feedback);
    moveKnobTo (lfoKnob,       ParameterIDs::lfo,       preset->lfo);
    moveKnobTo (frequencyKnob, ParameterIDs::frequency, preset->frequency);
    moveKnobTo (mixKnob,       ParameterIDs::mix,       preset->mix);

    audioProcessor.setPresetIndexFromEditor (presetId);
}

void PingPongDelayAudioProcessorEditor::moveKnobTo (FilmStripKnob& knob, const char* parameterId, float value)
{
    // The knob clamps and snaps, and the parameter gets what the knob took. The parameter is
    // written here rather than left to the attachment, which stays silent when the knob does
    // not move: a knob resting at its 0.1 floor over a parameter at 0 must still pass on 0.1.
    knob.setValue (value, juce::dontSendNotification);

    auto& parameter = *audioProcessor.treeState.getParameter (parameterId);
    const auto normalised = parameter.convertTo0to1 (static_cast<float> (knob.getValue()));

    if (parameter.getValue() != normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
}

void PingPongDelayAudioProcessorEditor::toggleHelp()
{
    const auto show = ! helpOverlay.isVisible();
    helpOverlay.setVisible (show);
    helpFiller.setVisible (show);
}
