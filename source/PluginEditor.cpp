#include "PluginEditor.h"

#include "EditorFonts.h"
#include "FactoryPresets.h"
#include "KnobRanges.h"
#include "ParameterText.h"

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

    struct KnobCaption
    {
        const char* label;
        ValueText ValueTexts::* text;
        float x;
        const char* parameterId;
    };

    constexpr std::array<KnobCaption, 6> knobCaptions
    {{
        { "BALANCE: ",   &ValueTexts::balanceText,   1.0f,   ParameterIDs::balance },
        { "DELAY: ",     &ValueTexts::delayText,     77.0f,  ParameterIDs::delay },
        { "FEEDBACK: ",  &ValueTexts::feedbackText,  152.0f, ParameterIDs::feedback },
        { "LFO: ",       &ValueTexts::lfoText,       410.0f, ParameterIDs::lfo },
        { "FREQUENCY: ", &ValueTexts::frequencyText, 486.0f, ParameterIDs::frequency },
        { "MIX: ",       &ValueTexts::mixText,       561.0f, ParameterIDs::mix },
    }};

    constexpr int filmStripFrames = FilmStripKnob::stripFrames;

    const juce::Rectangle<float> bpmTextArea (86.0f, 0.0f, 70.0f, 30.0f);
    const juce::Rectangle<float> captionStrip (0.0f, 457.0f, 640.0f, 30.0f);   // all six captions

    // Where a double-click opens the type-in field: the visible part of each caption.
    juce::Rectangle<int> captionArea (const KnobCaption& caption)
    {
        return juce::Rectangle<float> (caption.x, captionStrip.getY(), 80.0f, 23.0f).toNearestInt();
    }

    constexpr int animationMenuItem = 1;
    constexpr int zoomMenuItemBase = 1000;   // plus the percentage

    const juce::KeyPress windowMenuKey (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0);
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

    // Every paint covers its whole area, so the framework need not draw what lies behind the window.
    setOpaque (true);
    setSize (designWidth, designHeight);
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

    addKnob (balanceKnob,   ParameterIDs::balance);
    addKnob (delayKnob,     ParameterIDs::delay);
    addKnob (feedbackKnob,  ParameterIDs::feedback);
    addKnob (lfoKnob,       ParameterIDs::lfo);
    addKnob (frequencyKnob, ParameterIDs::frequency);
    addKnob (mixKnob,       ParameterIDs::mix);

    addImageButton (helpOverlay, EditorPictures::helpOverlay);
    helpOverlay.setVisible (false);

    addImageButton (helpFiller, EditorPictures::helpFiller);
    helpFiller.setVisible (false);

    nameChildren();
    describeControls();

    if (! animationOn)
        animation.rewind();

    juce::Desktop::getInstance().addFocusChangeListener (this);
    applyScale();
    nameChildren();
}

PingPongDelayAudioProcessorEditor::~PingPongDelayAudioProcessorEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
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

void PingPongDelayAudioProcessorEditor::addImageButton (PictureButton& button, const EditorPictures::Picture& picture)
{
    button.setPicture (picture, pictureDensity);
    button.addListener (this);
    addAndMakeVisible (button);
}

void PingPongDelayAudioProcessorEditor::addKnob (FilmStripKnob& knob, const char* parameterId)
{
    // Replaces the range the attachment took from the parameter, so no knob goes below 0.1. A
    // parameter lower than that keeps its value until the knob is moved.
    const auto& range = *findKnobRange (parameterId);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setRange (range.minimum, range.maximum, range.interval);

    // A double-click goes back to the parameter's own default, the value a fresh instance starts with.
    knob.setDoubleClickReturnValue (true, findParameterRow (parameterId)->defaultValue);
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

    struct Description
    {
        juce::Component& component;
        const char* title;
        const char* description;
    };

    const Description descriptions[]
    {
        { makerLinkButton,      "Nolvane web site",  "Opens the maker's web site in your browser" },
        { syncButton,           "Sync",              "Locks the delay time to the host's tempo" },
        { previousPresetButton, "Previous preset",   "Selects and loads the previous factory preset" },
        { presetBox,            "Presets",           "Factory presets; choosing one loads it" },
        { nextPresetButton,     "Next preset",       "Selects and loads the next factory preset" },
        { videoLinkButton,      "Video",             "Opens the video playlist in your browser" },
        { bypassButton,         "Bypass",            "Passes the audio through untouched and stops the animation" },
        { helpButton,           "Help",              "Shows or hides the help" },
        { balanceKnob,          "Balance",           "Which input feeds the effect: 0 the left side only, 1 the right side only" },
        { delayKnob,            "Delay",             "Echo time; with Sync on, a note value of the host's tempo" },
        { feedbackKnob,         "Feedback",          "How much of each echo is sent back to the other side" },
        { lfoKnob,              "LFO",               "What sweeps the tone filter: 0 the LFO, 1 the echo level" },
        { frequencyKnob,        "Frequency",         "Speed of the LFO" },
        { mixKnob,              "Mix",               "The dry sound against the echoes" },
        { helpOverlay,          "Help text",         "Explains every control; click it to close the help" },
    };

    int order = 1;

    for (const auto& d : descriptions)
    {
        d.component.setTitle (d.title);
        d.component.setDescription (d.description);
        d.component.setExplicitFocusOrder (order++);
        d.component.setWantsKeyboardFocus (true);
        d.component.setMouseClickGrabsKeyboardFocus (false);

        if (auto* button = dynamic_cast<juce::Button*> (&d.component))
            button->setTooltip (d.title);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&d.component))
            box->setTooltip (d.title);
    }

    // The switches read as on or off to assistive technology; a click still goes through buttonClicked.
    for (auto* button : { &syncButton, &bypassButton })
        button->setToggleable (true);

    syncButton.setToggleState (audioProcessor.syncEnabled.load(), juce::dontSendNotification);
    bypassButton.setToggleState (audioProcessor.bypassed.load(), juce::dontSendNotification);

    // Decoration: nothing to reach or to read.
    for (auto* decoration : { &logoButton, &helpFiller })
    {
        decoration->setWantsKeyboardFocus (false);
        decoration->setAccessible (false);
    }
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
    // With the animation off the first frame is drawn whole on every paint: a still picture.
    if (! isAnimationOn())
        animation.rewind();

    // The window's background is black: the animation fills it along with its frames.
    animation.paintOverBlack (g, getLocalBounds().toFloat());

    const auto texts = audioProcessor.readValueTexts();
    paintBPM (g, texts);
    paintVersion (g);
    paintKnobNames (g, texts);
}

void PingPongDelayAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // The keyboard focus mark: a thin ring around the control that takes the keys.
    if (auto* marked = focusedChild())
    {
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.drawRoundedRectangle (marked->getBounds().toFloat().reduced (1.5f), 4.0f, 2.0f);
    }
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
    animationTick();
}

void PingPongDelayAudioProcessorEditor::animationTick()
{
    // Bypass freezes the animation, and the user may switch it off, but the texts still follow the
    // host and the knobs, with or without audio.
    if (audioProcessor.bypassed.load() || ! isAnimationOn())
    {
        repaintTextsIfChanged();
        return;
    }

    animation.advanceFrame();
    repaintAnimationArea();
    repaintTextsIfChanged();
}

// Each frame is shown over black on its own and covers only part of the middle: a tick changes only
// where the new frame differs from the one on screen, which the animation works out as a few bands.
// The window gathers them into one paint, and clears, fills and copies to the screen only those.
void PingPongDelayAudioProcessorEditor::repaintAnimationArea()
{
    for (const auto& changed : animation.getAreaToRepaint (getLocalBounds().toFloat()))
        repaint (changed.getSmallestIntegerContainer());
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

//==============================================================================
void PingPongDelayAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    applyScale();
}

void PingPongDelayAudioProcessorEditor::setZoomPercent (int percent)
{
    preferences.setZoomPercent (percent);
    zoomPercent = preferences.getZoomPercent();
    applyScale();
}

void PingPongDelayAudioProcessorEditor::setAnimationOn (bool shouldAnimate)
{
    preferences.setAnimationOn (shouldAnimate);
    animationOn = shouldAnimate;

    if (! shouldAnimate)
        animation.rewind();

    repaint();
}

// The layout stays 640 × 480; the host's wrapper sizes its window from the editor's transform.
void PingPongDelayAudioProcessorEditor::applyScale()
{
    juce::AudioProcessorEditor::setScaleFactor (getTotalScale());
    updatePictureDensity();
}

// A display that scales everything itself (a high-density screen on Linux) counts as well.
void PingPongDelayAudioProcessorEditor::updatePictureDensity()
{
    const auto* peer = getPeer();
    const auto displayScale = peer != nullptr ? (float) peer->getPlatformScaleFactor() : 1.0f;
    showPicturesAtDensity (EditorPictures::densityForScale (getTotalScale() * displayScale));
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

    for (auto* knob : { &balanceKnob, &delayKnob, &feedbackKnob, &lfoKnob, &frequencyKnob, &mixKnob })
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

    for (size_t i = 0; i < knobCaptions.size(); ++i)
        if (captionArea (knobCaptions[i]).contains (position))
            openValueEntry ((int) i);
}

bool PingPongDelayAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == windowMenuKey)
    {
        showWindowMenu();
        return true;
    }

    // From the window itself Tab enters the controls; between controls the framework moves on.
    const auto isTab = key == juce::KeyPress::tabKey;
    const auto isShiftTab = key == juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

    if ((isTab || isShiftTab) && focusedChild() == nullptr)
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
    juce::PopupMenu menu;
    menu.setLookAndFeel (&windowMenuLookAndFeel);
    menu.addSectionHeader ("Window size");

    for (const auto percent : EditorPreferences::zoomChoices)
        menu.addItem (zoomMenuItemBase + percent, juce::String (percent) + " %", true, percent == getZoomPercent());

    menu.addSeparator();
    menu.addItem (animationMenuItem, "Animation", true, isAnimationOn());
    return menu;
}

void PingPongDelayAudioProcessorEditor::showWindowMenu()
{
    createWindowMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                      [safeThis = juce::Component::SafePointer (this)] (int result)
    {
        if (safeThis == nullptr || result == 0)
            return;

        if (result == animationMenuItem)
            safeThis->setAnimationOn (! safeThis->isAnimationOn());
        else
            safeThis->setZoomPercent (result - zoomMenuItemBase);
    });
}

//==============================================================================
FilmStripKnob& PingPongDelayAudioProcessorEditor::knobForCaption (int captionIndex)
{
    const std::array<FilmStripKnob*, 6> knobs { &balanceKnob, &delayKnob, &feedbackKnob, &lfoKnob, &frequencyKnob, &mixKnob };
    return *knobs[(size_t) captionIndex];
}

void PingPongDelayAudioProcessorEditor::openValueEntry (int captionIndex)
{
    closeValueEntry();

    auto& knob = knobForCaption (captionIndex);
    valueEntryCaption = captionIndex;
    valueEntry = std::make_unique<juce::TextEditor> ("valueEntry");

    auto& field = *valueEntry;
    field.setComponentID ("valueEntry");
    field.setTitle (knob.getTitle() + " value");
    field.setFont (EditorFonts::bold (11.0f));
    field.setJustification (juce::Justification::centred);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.6f));
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    field.setText (knob.getTextFromValue (knob.getValue()), false);
    field.setSelectAllWhenFocused (true);
    field.setBounds (captionArea (knobCaptions[(size_t) captionIndex]).withTrimmedTop (3).withHeight (18));

    field.onReturnKey = [this] { commitValueEntry(); };
    field.onEscapeKey = [this] { closeValueEntry(); };
    field.onFocusLost = [this] { closeValueEntry(); };

    addAndMakeVisible (field);
    field.grabKeyboardFocus();
    field.selectAll();
}

// Text the parameter cannot read changes nothing; a value it can read goes through the knob, so it
// is held to the knob's range and reaches the host in one gesture, as a drag does.
void PingPongDelayAudioProcessorEditor::commitValueEntry()
{
    if (valueEntry == nullptr)
        return;

    const auto& caption = knobCaptions[(size_t) valueEntryCaption];
    const auto* row = findParameterRow (caption.parameterId);
    const auto typed = ParameterText::parse (row->unit, valueEntry->getText());

    if (typed.has_value())
    {
        auto& knob = knobForCaption (valueEntryCaption);
        const juce::Slider::ScopedDragNotification gesture (knob);
        knob.setValue (*typed, juce::sendNotificationSync);
    }

    closeValueEntry();
}

void PingPongDelayAudioProcessorEditor::closeValueEntry()
{
    if (valueEntry == nullptr)
        return;

    // The field may be the one calling: it goes once its callback has returned.
    std::shared_ptr<juce::TextEditor> closing (std::move (valueEntry));
    closing->onFocusLost = nullptr;
    closing->setVisible (false);
    removeChildComponent (closing.get());
    valueEntryCaption = -1;

    juce::MessageManager::callAsync ([closing] {});
}

//==============================================================================
juce::Component* PingPongDelayAudioProcessorEditor::focusedChild() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && focused->getParentComponent() == this && focused != valueEntry.get() ? focused : nullptr;
}

void PingPongDelayAudioProcessorEditor::globalFocusChanged (juce::Component*)
{
    auto* nowMarked = focusedChild();

    if (nowMarked == markedChild.getComponent())
        return;

    for (auto* c : { markedChild.getComponent(), nowMarked })
        if (c != nullptr)
            repaint (c->getBounds().expanded (2));

    markedChild = nowMarked;
}
