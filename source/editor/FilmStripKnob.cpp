/*
 * Draws a slider as one picture cut from a vertical strip and adds keyboard steps and fine
 * dragging. The slider's value is the only state behind the picture: paint() turns it into a
 * proportion, then a frame index, then a row offset in the strip. Keys set the value through
 * moveByKey(), while drags reach the base class with an adjusted mouse position.
 */
#include "FilmStripKnob.h"

FilmStripKnob::FilmStripKnob (juce::Image strip, int /*requestedNumFrames*/, bool /*isHorizontalStrip*/)
    : numFrames (stripFrames)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseClickGrabsKeyboardFocus (false);   // the focus mark is for keyboard users
    setWantsKeyboardFocus (true);
    setStrip (std::move (strip));
}

FilmStripKnob::~FilmStripKnob() = default;

void FilmStripKnob::setStrip (juce::Image newStrip)
{
    filmStrip = std::move (newStrip);
    frameWidth = filmStrip.isValid() ? filmStrip.getWidth() : 0;
    // An invalid image gives frames of size 0. The division drops any rows left over after 31
    // equal frames.
    frameHeight = filmStrip.isValid() ? filmStrip.getHeight() / numFrames : 0;
    repaint();
}

int FilmStripKnob::frameIndexForProportion (double proportion) noexcept
{
    // The range spans 30 steps between 31 frames: 0.5 gives frame 15, 0.99 gives 29.7 and so frame
    // 29, and only 1.0 reaches frame 30.
    const auto position = static_cast<float> (proportion) * static_cast<float> (stripFrames - 1);
    return juce::jlimit (0, stripFrames - 1, static_cast<int> (position));
}

int FilmStripKnob::getFrameIndex()
{
    return frameIndexForProportion (valueToProportionOfLength (getValue()));
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    // The frame is scaled to the knob's bounds, so a denser strip needs no change of layout.
    g.drawImage (filmStrip,
                 0, 0, getWidth(), getHeight(),
                 0, getFrameIndex() * frameHeight, frameWidth, frameHeight,
                 false);
}

juce::String FilmStripKnob::getTooltip()
{
    return getTitle() + ": " + getTextFromValue (getValue());
}

bool FilmStripKnob::keyPressed (const juce::KeyPress& key)
{
    // Key combinations are left unhandled, so they can pass on to the parent or host.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    // A continuous slider reports an interval of 0, which would make the arrow keys do nothing; it
    // moves by a hundredth of its range instead.
    const auto step = getInterval() > 0.0 ? getInterval() : (getMaximum() - getMinimum()) / 100.0;
    const auto coarseStep = (getMaximum() - getMinimum()) / 10.0;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)      moveByKey (getValue() + step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey) moveByKey (getValue() - step);
    else if (code == juce::KeyPress::pageUpKey)                                  moveByKey (getValue() + coarseStep);
    else if (code == juce::KeyPress::pageDownKey)                                moveByKey (getValue() - coarseStep);
    else if (code == juce::KeyPress::homeKey)                                    moveByKey (getMinimum());
    else if (code == juce::KeyPress::endKey)                                     moveByKey (getMaximum());
    else return false;

    return true;
}

void FilmStripKnob::moveByKey (double newValue)
{
    // The host records a key press as one complete gesture, as it records a drag.
    const ScopedDragNotification gesture (*this);
    // Sent synchronously so that listeners hear the change before gesture goes out of scope and
    // ends the drag.
    setValue (juce::jlimit (getMinimum(), getMaximum(), newValue), juce::sendNotificationSync);
}

void FilmStripKnob::mouseDown (const juce::MouseEvent& e)
{
    lastMousePosition = draggedPosition = e.position;
    juce::Slider::mouseDown (e);
}

void FilmStripKnob::mouseDrag (const juce::MouseEvent& e)
{
    const auto movement = e.position - lastMousePosition;
    lastMousePosition = e.position;
    // With Shift down, 20 pixels of real movement add 2 here.
    draggedPosition += e.mods.isShiftDown() ? movement / fineDragDivisor : movement;

    juce::Slider::mouseDrag (e.withNewPosition (draggedPosition));
}
