/*
 * Hands one picture to juce::ImageButton, which paints it itself at density 1; at higher densities
 * paintButton draws it scaled down to its logical size.
 */
#include "PictureButton.h"

PictureButton::PictureButton()
{
    setMouseClickGrabsKeyboardFocus (false);   // the focus mark is for keyboard users
}

void PictureButton::setPicture (const EditorPictures::Picture& newPicture, int newDensity)
{
    // Only the address is kept, so the picture must outlive every use of getPicture().
    picture = &newPicture;
    density = newDensity;

    setImages (false, false, true,
               EditorPictures::load (newPicture, newDensity), 1.0f, juce::Colours::transparentBlack,
               juce::Image(), 1.0f, juce::Colours::transparentBlack,
               juce::Image(), 1.0f, juce::Colours::transparentBlack);
}

bool PictureButton::keyPressed (const juce::KeyPress& key)
{
    // These comparisons match only without modifier keys; other combinations go on to the base
    // class.
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
    {
        triggerClick();
        return true;
    }

    return juce::ImageButton::keyPressed (key);
}

void PictureButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    if (density == 1)
    {
        juce::ImageButton::paintButton (g, isHighlighted, isDown);
        return;
    }

    const auto image = getNormalImage();

    if (! image.isValid())
        return;

    // The same whole-pixel placement the 1x picture gets, so nothing shifts between densities.
    const auto width = image.getWidth() / density;
    // Whole-number division: at density 2 an image 48 pixels wide takes 24 units, and a button 40
    // wide puts it at x = 8.
    const auto height = image.getHeight() / density;
    const juce::Rectangle<int> area ((getWidth() - width) / 2, (getHeight() - height) / 2, width, height);

    g.drawImage (image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}
