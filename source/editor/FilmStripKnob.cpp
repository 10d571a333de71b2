#include "FilmStripKnob.h"

FilmStripKnob::FilmStripKnob (juce::Image strip, int /*requestedNumFrames*/, bool /*isHorizontalStrip*/)
    : numFrames (stripFrames),
      filmStrip (std::move (strip))
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    if (filmStrip.isValid())
    {
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / numFrames;
    }
}

FilmStripKnob::~FilmStripKnob() = default;

int FilmStripKnob::frameIndexForProportion (double proportion) noexcept
{
    const auto position = static_cast<float> (proportion) * static_cast<float> (stripFrames - 1);
    return juce::jlimit (0, stripFrames - 1, static_cast<int> (position));
}

int FilmStripKnob::getFrameIndex()
{
    return frameIndexForProportion (valueToProportionOfLength (getValue()));
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    g.drawImage (filmStrip,
                 0, 0, getWidth(), getHeight(),
                 0, getFrameIndex() * frameHeight, frameWidth, frameHeight,
                 false);
}
