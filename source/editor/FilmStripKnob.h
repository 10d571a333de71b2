#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary slider drawn entirely from one picture of a vertical film strip.

    The strip holds the knob's pictures from its lowest to its highest position, stacked top to
    bottom. Everything but the drawing is juce::Slider, plus what people expect of a plug-in knob:
    arrow keys (one step), Page Up/Down (a tenth of the range), Home/End (the ends), Shift-drag for
    fine moves and a tooltip with the value. Every change from the keyboard reaches the host inside
    a change gesture, as a drag does.
*/
class FilmStripKnob  : public juce::Slider
{
public:
    /** The picture count and orientation arguments are kept for the usual film-strip signature;
        every strip this product ships has 31 pictures stacked vertically, so both are ignored. */
    FilmStripKnob (juce::Image strip, int requestedNumFrames, bool isHorizontalStrip);
    ~FilmStripKnob() override;

    void paint (juce::Graphics&) override;

    /** Swaps the strip, e.g. for one of twice the pixel density; the knob keeps its bounds. */
    void setStrip (juce::Image newStrip);
    const juce::Image& getStrip() const noexcept   { return filmStrip; }

    /** The picture shown for the current value. */
    int getFrameIndex();

    /** The picture for a proportion of the range (0 to 1, skew applied). Truncated, not rounded,
        so the last picture appears only at the very top of the range. */
    static int frameIndexForProportion (double proportion) noexcept;

    static constexpr int stripFrames = 31;

    /** Shift-drag moves this many times more slowly than a plain drag. */
    static constexpr float fineDragDivisor = 10.0f;

    /** The knob's name and its value in its unit, e.g. "Delay: 0.40 s". */
    juce::String getTooltip() override;

    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void moveByKey (double newValue);

    int numFrames;
    juce::Image filmStrip;
    int frameWidth = 0;
    int frameHeight = 0;

    // Where the slider believes the mouse is: Shift-drag moves it a tenth as far as the real one, so
    // letting go of Shift mid-drag carries on from where the knob is, without a jump.
    juce::Point<float> lastMousePosition, draggedPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnob)
};
