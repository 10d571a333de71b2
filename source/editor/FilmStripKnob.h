#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary slider drawn entirely from one picture of a vertical film strip.

    The strip holds the knob's pictures from its lowest to its highest position, stacked top to
    bottom. Everything but the drawing (mouse handling, range, attachment) is plain juce::Slider.
*/
class FilmStripKnob  : public juce::Slider
{
public:
    /** The picture count and orientation arguments are kept for the usual film-strip signature;
        every strip this product ships has 31 pictures stacked vertically, so both are ignored. */
    FilmStripKnob (juce::Image strip, int requestedNumFrames, bool isHorizontalStrip);
    ~FilmStripKnob() override;

    void paint (juce::Graphics&) override;

    /** The picture shown for the current value. */
    int getFrameIndex();

    /** The picture for a proportion of the range (0 to 1, skew applied). Truncated, not rounded,
        so the last picture appears only at the very top of the range. */
    static int frameIndexForProportion (double proportion) noexcept;

    static constexpr int stripFrames = 31;

private:
    int numFrames;
    juce::Image filmStrip;
    int frameWidth = 0;
    int frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripKnob)
};
