#include "PluginEditor.h"

#include "ChoiceNames.h"
#include "EditorFonts.h"
#include "FactoryPresets.h"
#include "ParameterGesture.h"
#include "WindowMenu.h"

namespace
{
    const EditorPictures::Picture& bypassPicture (bool isBypassed)
    {
        return isBypassed ? EditorPictures::bypassOn : EditorPictures::bypassOff;
    }

    const EditorPictures::Picture& syncPicture (bool isSyncing)
    {
        return isSyncing ? EditorPictures::syncOn : EditorPictures::syncOff;
    }

    juce::Image knobStrip()
    {
        return EditorPictures::load (EditorPictures::knobStrip, 1);
    }

    constexpr int filmStripFrames = FilmStripKnob::stripFrames;
    constexpr int knobTop = 400, knobSize = 64;

    const juce::Rectangle<float> bpmTextArea (86.0f, 0.0f, 70.0f, 30.0f);
    const juce::Rectangle<float> captionStrip (0.0f, 457.0f, 640.0f, 30.0f);   // all six captions

    juce::String captionLabel (const KnobRow& knob)
    {
        return juce::String (knob.name).toUpperCase() + ": ";
    }

    // Where a double-click opens the type-in field: the visible part of each caption.
    juce::Rectangle<int> captionArea (const KnobRow& knob)
    {
        return juce::Rectangle<float> (knob.captionX, captionStrip.getY(), 80.0f, 23.0f).toNearestInt();
    }
}

//==============================================================================
PingPongDelayAudioProcessorEditor::PingPongDelayAudioProcessorEditor (PingPongDelayAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      audioProcessor (p),
      knobs (makeKnobs()),
      changesSwitch (*p.treeState.getParameter (ParameterIDs::changes), "Changes", ChoiceNames::changes),
      feelSwitch (*p.treeState.getParameter (ParameterIDs::feel), "Feel", ChoiceNames::feel),
      // Each gets the parameter's own integer value (the framework rounds it as the parameter
      // does), since these may run before the processor has updated its switches.
      bypassFollower (*p.treeState.getParameter (ParameterIDs::bypass), [this] (float value) { showBypassState (value != 0.0f); }),
      syncFollower (*p.treeState.getParameter (ParameterIDs::sync), [this] (float value) { showSyncState (value != 0.0f); }),
      presetFollower (*p.treeState.getParameter (ParameterIDs::presets), [this] (float value) { showPresetIndex (juce::roundToInt (value)); })
{
    // Whatever is the default until editorLookAndFeel takes over paints black as well.
    getLookAndFeel().setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);

    // Every paint covers its whole area, so the framework need not draw what lies behind the window.
    setOpaque (true);
    setSize (layoutWidth, layoutHeight);
    startTimer (animationIntervalMs);

    attachKnobs();

    editorLookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);

    // The framework holds the default by weak reference, so it falls back to its own once this
    // editor (and with it editorLookAndFeel) is gone; nothing needs undoing in the destructor.
    juce::LookAndFeel::setDefaultLookAndFeel (&editorLookAndFeel);
    getLookAndFeel().setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    getLookAndFeel().setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::darkgrey);

    addPresetBox();

    addImageButton (makerLinkButton,      EditorPictures::makerLogo);
    addImageButton (videoLinkButton,      EditorPictures::videoLogo);
    addImageButton (logoButton,           EditorPictures::productLogo);
    addImageButton (previousPresetButton, EditorPictures::previousArrow);
    addImageButton (nextPresetButton,     EditorPictures::nextArrow);
    addImageButton (helpButton,           EditorPictures::helpIcon);
    addImageButton (bypassButton,         bypassPicture (audioProcessor.bypassed.load()));
    addImageButton (syncButton,           syncPicture (audioProcessor.syncEnabled.load()));

    addAndMakeVisible (changesSwitch);
    addAndMakeVisible (feelSwitch);

    for (size_t i = 0; i < knobs.size(); ++i)
        addKnob (*knobs[i], knobTable[i]);

    addImageButton (helpOverlay, EditorPictures::helpOverlay);
    helpOverlay.setVisible (false);

    addImageButton (helpFiller, EditorPictures::helpFiller);
    helpFiller.setVisible (false);

    nameChildren();
    describeControls();
    applyScale();
}

PingPongDelayAudioProcessorEditor::~PingPongDelayAudioProcessorEditor() = default;

PingPongDelayAudioProcessorEditor::Knobs PingPongDelayAudioProcessorEditor::makeKnobs()
{
    Knobs made;

    for (auto& knob : made)
        knob = std::make_unique<FilmStripKnob> (knobStrip(), filmStripFrames, false);

    return made;
}

// Each child can be found from outside (tests, debugging) by what it is, without reaching into the class.
void PingPongDelayAudioProcessorEditor::nameChildren()
{
    const std::pair<juce::Component*, const char*> ids[]
    {
        { &presetBox, "presetBox" }, { &makerLinkButton, "makerLinkButton" },
        { &videoLinkButton, "videoLinkButton" }, { &logoButton, "logoButton" },
        { &previousPresetButton, "previousPresetButton" }, { &nextPresetButton, "nextPresetButton" },
        { &helpButton, "helpButton" }, { &bypassButton, "bypassButton" }, { &syncButton, "syncButton" },
        { &helpOverlay, "helpOverlay" }, { &helpFiller, "helpFiller" },
        { &changesSwitch, "changesSwitch" }, { &feelSwitch, "feelSwitch" },
    };

    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    // A knob goes by its parameter: "delayKnob" turns "delay".
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setComponentID (juce::String (knobTable[i].parameterId) + "Knob");
}

void PingPongDelayAudioProcessorEditor::attachKnobs()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        knobAttachments[i] = std::make_unique<SliderAttachment> (audioProcessor.treeState, knobTable[i].parameterId, *knobs[i]);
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

void PingPongDelayAudioProcessorEditor::addImageButton (PictureButton& button, const EditorPictures::Picture& picture)
{
    button.setPicture (picture, pictureDensity);
    button.addListener (this);
    addAndMakeVisible (button);
}

void PingPongDelayAudioProcessorEditor::addKnob (FilmStripKnob& knob, const KnobRow& row)
{
    // Replaces the range the attachment took from the parameter, so no knob goes below 0.1. A
    // parameter lower than that keeps its value until the knob is moved.
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRange (row.minimum, row.maximum(), row.interval);

    // A double-click goes back to the parameter's own default, the value a fresh instance starts with.
    knob.setDoubleClickReturnValue (true, row.parameter().defaultValue);
    addAndMakeVisible (knob);
}

// Titles and descriptions for screen readers and tooltips, and the order Tab visits the controls in:
// the top row from left to right, then the knobs from left to right.
void PingPongDelayAudioProcessorEditor::describeControls()
{
    setTitle ("Trevask Ping Pong");
    setDescription ("Stereo ping-pong delay. Right-click the background, or press Shift+F10, for the window size and animation.");
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    std::vector<ControlDescription> controls
    {
        { makerLinkButton,      "Nolvane web site",  "Opens the maker's web site in your browser" },
        { syncButton,           "Sync",              "Locks the delay time to the host's tempo" },
        { feelSwitch,           "Feel",              "With Sync on: straight, dotted (half as long again) or triplet (two thirds) note values" },
        { changesSwitch,        "Changes",           "How a change is heard: Step at once, Smooth gliding and fading in, Tape bending the echoes' pitch" },
        { previousPresetButton, "Previous preset",   "Selects and loads the previous factory preset" },
        { presetBox,            "Presets",           "Factory presets; choosing one loads it" },
        { nextPresetButton,     "Next preset",       "Selects and loads the next factory preset" },
        { videoLinkButton,      "Video",             "Opens the video playlist in your browser" },
        { bypassButton,         "Bypass",            "Passes the audio through untouched and stops the animation" },
        { helpButton,           "Help",              "Shows or hides the help" },
    };

    for (size_t i = 0; i < knobs.size(); ++i)
        controls.push_back ({ *knobs[i], knobTable[i].name, knobTable[i].description });

    controls.push_back ({ helpOverlay, "Help text", "Explains every control; click it to close the help" });
    FocusOrder::describeInOrder (controls);

    // The switches read as on or off to assistive technology; a click still goes through buttonClicked.
    for (auto* button : { &syncButton, &bypassButton })
        button->setToggleable (true);

    syncButton.setToggleState (audioProcessor.syncEnabled.load(), juce::dontSendNotification);
    bypassButton.setToggleState (audioProcessor.bypassed.load(), juce::dontSendNotification);

    FocusOrder::markAsDecoration ({ &logoButton, &helpFiller });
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
    changesSwitch.setBounds (4, 27, 100, 15);
    feelSwitch.setBounds (122, 27, 100, 15);

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (knobTable[i].stripX, knobTop, knobSize, knobSize);

    logoButton.setBounds (254, 431, 133, 38);
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::paint (juce::Graphics& g)
{
    background.paint (g, getLocalBounds().toFloat());

    const auto texts = audioProcessor.readValueTexts();
    paintBPM (g, texts);
    paintVersion (g);
    paintKnobNames (g, texts);
}

void PingPongDelayAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    focusMark.paint (g);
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
    g.drawText (makeVersionCaption (JucePlugin_VersionString), juce::Rectangle<float> (591.0f, 0.0f, 70.0f, 30.0f),
                juce::Justification::left, true);
}

juce::String PingPongDelayAudioProcessorEditor::makeVersionCaption (const juce::String& version)
{
    // A patch release changes nothing a musician sees in the window, so the mark stays short.
    const auto parts = juce::StringArray::fromTokens (version, ".", "");
    return "V" + parts[0] + "." + (parts.size() > 1 ? parts[1] : juce::String ("0"));
}

void PingPongDelayAudioProcessorEditor::paintKnobNames (juce::Graphics& g, const ValueTexts& texts) const
{
    g.setColour (juce::Colours::ghostwhite);
    g.setFont (EditorFonts::bold (10.0f));

    for (const auto& knob : knobTable)
        g.drawText (makeCaption (captionLabel (knob), texts.*(knob.valueText)),
                    juce::Rectangle<float> (knob.captionX, captionStrip.getY(), 80.0f, captionStrip.getHeight()),
                    juce::Justification::centred, true);
}

juce::String PingPongDelayAudioProcessorEditor::makeCaption (const juce::String& label, const ValueText& text)
{
    // A number shows its first four characters (0.40); a division's name shows whole, its dotted
    // or triplet mark included (1/16., 1/16T).
    const juce::String whole (text.c_str());
    return label + (whole.containsOnly ("-0123456789.") ? whole.substring (0, 4) : whole);
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::timerCallback()
{
    animationTick();
}

void PingPongDelayAudioProcessorEditor::animationTick()
{
    // Bypass freezes the animation, and the user may switch it off, but the texts still follow the
    // host and the knobs, with or without audio.
    background.tick (*this, audioProcessor.bypassed.load());
    repaintTextsIfChanged();
}

void PingPongDelayAudioProcessorEditor::repaintTextsIfChanged()
{
    // Compared here rather than in paint(): a paint may cover only the animation's area.
    const auto texts = audioProcessor.readValueTexts();

    if (texts == shownTexts)
        return;

    shownTexts = texts;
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
    bypassButton.setPicture (bypassPicture (isBypassed), pictureDensity);
    bypassButton.setToggleState (isBypassed, juce::dontSendNotification);
}

void PingPongDelayAudioProcessorEditor::showSyncState (bool isSyncing)
{
    syncButton.setPicture (syncPicture (isSyncing), pictureDensity);
    syncButton.setToggleState (isSyncing, juce::dontSendNotification);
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

    const auto values = knobValuesOf (*preset);

    for (size_t i = 0; i < knobs.size(); ++i)
        moveKnobTo (*knobs[i], knobTable[i], values[i]);

    audioProcessor.setPresetIndexFromEditor (presetId);
}

void PingPongDelayAudioProcessorEditor::moveKnobTo (FilmStripKnob& knob, const KnobRow& row, float value)
{
    // The knob clamps and snaps, and the parameter gets what the knob took. The parameter is
    // written here rather than left to the attachment, which stays silent when the knob does
    // not move: a knob resting at its 0.1 floor over a parameter at 0 must still pass on 0.1.
    knob.setValue (value, juce::dontSendNotification);

    auto& parameter = *audioProcessor.treeState.getParameter (row.parameterId);
    const auto normalised = parameter.convertTo0to1 (static_cast<float> (knob.getValue()));

    if (parameter.getValue() != normalised)
        setParameterInOneGesture (parameter, normalised);
}

void PingPongDelayAudioProcessorEditor::toggleHelp()
{
    const auto show = ! helpOverlay.isVisible();
    helpOverlay.setVisible (show);
    helpFiller.setVisible (show);
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::setScaleFactor (float newScale)
{
    zoom.setHostScale (newScale);
    applyScale();
}

void PingPongDelayAudioProcessorEditor::setZoomPercent (int percent)
{
    zoom.setZoomPercent (percent);
    applyScale();
}

void PingPongDelayAudioProcessorEditor::setAnimationOn (bool shouldAnimate)
{
    preferences.setAnimationOn (shouldAnimate);
    background.setRunning (shouldAnimate);
    repaint();
}

// The layout stays 640 × 480; the host's wrapper sizes its window from the editor's transform.
void PingPongDelayAudioProcessorEditor::applyScale()
{
    juce::AudioProcessorEditor::setScaleFactor (getTotalScale());
    updatePictureDensity();
}

void PingPongDelayAudioProcessorEditor::updatePictureDensity()
{
    showPicturesAtDensity (zoom.pictureDensityFor (getPeer()));
}

void PingPongDelayAudioProcessorEditor::parentHierarchyChanged()
{
    updatePictureDensity();
}

void PingPongDelayAudioProcessorEditor::showPicturesAtDensity (int density)
{
    if (density == pictureDensity)
        return;

    pictureDensity = density;

    for (auto* button : { &makerLinkButton, &videoLinkButton, &logoButton, &previousPresetButton, &nextPresetButton,
                          &helpButton, &bypassButton, &syncButton, &helpOverlay, &helpFiller })
        button->setPicture (*button->getPicture(), density);

    const auto strip = EditorPictures::load (EditorPictures::knobStrip, density);

    for (auto& knob : knobs)
        knob->setStrip (strip);

    repaint();
}

//==============================================================================
void PingPongDelayAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showWindowMenu();
}

void PingPongDelayAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();

    for (size_t i = 0; i < knobs.size(); ++i)
        if (captionArea (knobTable[i]).contains (position))
            valueEntry.open (*knobs[i], *audioProcessor.treeState.getParameter (knobTable[i].parameterId), captionArea (knobTable[i]),
                             typedTextReaderFor (knobTable[i]));
}

std::function<bool (const juce::String&)> PingPongDelayAudioProcessorEditor::typedTextReaderFor (const KnobRow& knob)
{
    // The window's own entry takes a dotted or triplet name whatever the feel, and sets the feel
    // with the delay: the user asked for that note, in the only field there is to ask in.
    if (std::string_view (knob.parameterId) == ParameterIDs::delay)
        return [this] (const juce::String& text) { return audioProcessor.setDivisionFromEditor (text); };

    return {};
}

bool PingPongDelayAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == WindowMenu::openingKey)
    {
        showWindowMenu();
        return true;
    }

    // From the window itself Tab enters the controls; between controls the framework moves on.
    const auto isTab = key == juce::KeyPress::tabKey;
    const auto isShiftTab = key == juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

    if ((isTab || isShiftTab) && focusMark.focusedChild() == nullptr)
    {
        const auto controls = createKeyboardFocusTraverser()->getAllComponents (this);

        if (! controls.empty())
        {
            (isTab ? controls.front() : controls.back())->grabKeyboardFocus();
            return true;
        }
    }

    return false;
}

juce::PopupMenu PingPongDelayAudioProcessorEditor::createWindowMenu()
{
    return WindowMenu::create (getZoomPercent(), isAnimationOn(), windowMenuLookAndFeel);
}

void PingPongDelayAudioProcessorEditor::showWindowMenu()
{
    WindowMenu::show (*this, createWindowMenu(),
                      { [this] (int percent) { setZoomPercent (percent); },
                        [this] { setAnimationOn (! isAnimationOn()); } });
}
