#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "AnimatedBackground.h"
#include "CaptionValueEntry.h"
#include "ChoiceSwitch.h"
#include "EditorPreferences.h"
#include "FilmStripKnob.h"
#include "FocusOrder.h"
#include "HoverTooltips.h"
#include "KnobTable.h"
#include "PictureButton.h"
#include "PluginProcessor.h"
#include "ScaledEditorBacking.h"
#include "WindowZoom.h"

/** The 640 × 480 bitmap window: six film-strip knobs, the preset selector with its arrows, the bypass
    and sync switches, a help overlay, two links and the full-window animation.

    The layout is always 640 × 480 logical pixels; the window is that layout scaled by the host's
    display scale times the user's zoom (100, 125, 150 or 200 %, from the right-click menu), with
    pictures of twice the density from 150 % on. Zoom and animation are the user's preferences,
    never part of a project. */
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
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** What a host calls with its display scale; the user's zoom multiplies it. */
    void setScaleFactor (float newScale) override;

    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    void timerCallback() override;

    /** One step of the animation, every animationIntervalMs: the next frame, and the texts if the
        processor's have changed. Frozen while bypassed or with the animation switched off. */
    void animationTick();

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** A knob caption: the label and at most the first four characters of the value text. */
    static juce::String makeCaption (const juce::String& label, const ValueText& text);

    /** The window's version mark: "V" and the major and minor parts of a version such as "1.0.0". */
    static juce::String makeVersionCaption (const juce::String& version);

    // Called by paint() with one consistent copy of the processor's texts.
    void paintBPM (juce::Graphics&, const ValueTexts&) const;
    void paintVersion (juce::Graphics&) const;
    void paintKnobNames (juce::Graphics&, const ValueTexts&) const;

    static constexpr int animationIntervalMs = 20;
    static constexpr int layoutWidth = 640, layoutHeight = 480;

    const jif::JIF& getAnimation() const noexcept  { return background.getAnimation(); }

    /** The window menu: the sizes and the animation switch, ticked as they are now. */
    juce::PopupMenu createWindowMenu();

    void setZoomPercent (int percent);
    int getZoomPercent() const noexcept           { return zoom.getZoomPercent(); }
    void setAnimationOn (bool shouldAnimate);
    bool isAnimationOn() const noexcept           { return background.isRunning(); }

    /** The window's total scale: the host's times the user's zoom. */
    float getTotalScale() const noexcept          { return zoom.getTotalScale(); }

    /** 1 or 2: the pixel density of the pictures on show. */
    int getPictureDensity() const noexcept        { return pictureDensity; }

    /** The field a double-click on a knob's caption opens, or nullptr. */
    juce::TextEditor* getValueEntry() const noexcept   { return valueEntry.getField(); }

private:
    using Knobs = std::array<std::unique_ptr<FilmStripKnob>, knobTable.size()>;
    static Knobs makeKnobs();

    void addImageButton (PictureButton&, const EditorPictures::Picture&);
    void addKnob (FilmStripKnob&, const KnobRow&);
    void addPresetBox();
    void attachKnobs();
    void nameChildren();

    void showBypassState (bool isBypassed);
    void showSyncState (bool isSyncing);
    void showPresetIndex (int presetId);
    void repaintTextsIfChanged();
    void selectNeighbourPreset (int step);
    void applyPreset (int presetId);
    void moveKnobTo (FilmStripKnob&, const KnobRow&, float value);
    void toggleHelp();

    void describeControls();
    void applyScale();
    void updatePictureDensity();
    void showPicturesAtDensity (int density);
    void showWindowMenu();
    std::function<bool (const juce::String&)> typedTextReaderFor (const KnobRow&);

    PingPongDelayAudioProcessor& audioProcessor;
    EditorPreferences preferences;
    WindowZoom zoom { preferences };
    AnimatedBackground background { preferences.isAnimationOn() };
    int pictureDensity = 1;

    // Declared before every child so that none of them still refers to it when it goes.
    juce::LookAndFeel_V4 editorLookAndFeel;

    // The window menu's own: the editor's look-and-feel gives pop-up menus a transparent background
    // for the preset box, which would leave this menu's text over whatever lies behind it.
    juce::LookAndFeel_V4 windowMenuLookAndFeel;

    PictureButton helpOverlay, helpFiller;

    Knobs knobs;   // in the order of knobTable

    juce::ComboBox presetBox;

    PictureButton makerLinkButton, videoLinkButton, previousPresetButton, nextPresetButton,
                  helpButton, bypassButton, syncButton, logoButton;

    // How changes are heard and the synced delay's feel, each a caption that steps through its values.
    ChoiceSwitch changesSwitch, feelSwitch;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::array<std::unique_ptr<SliderAttachment>, knobTable.size()> knobAttachments;

    // The texts last sent to the screen, so the text areas repaint only when one changes.
    ValueTexts shownTexts;

    CaptionValueEntry valueEntry { *this };
    KeyboardFocusMark focusMark { *this };

    // Names a control and its value on hover; a desktop window, not a child of the layout, there
    // only while the pointer is over the window.
    HoverTooltips tooltips { *this, 700 };

    // Spares a host's wrapper from filling its background under the window while it is scaled.
    ScaledEditorBacking scaledBacking { *this };

    // Keep the switch pictures and the preset box in step when the host or a restored state
    // changes "bypass", "sync" or "presets". Declared last: they call back into the children,
    // so they must go first.
    juce::ParameterAttachment bypassFollower, syncFollower, presetFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PingPongDelayAudioProcessorEditor)
};
