#pragma once

#include "EditorPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An image button that shows one picture, the same in every state, centred at its logical size
    whatever the picture's pixel density, so the 2x pictures take the place of the 1x ones without
    moving. The whole bounds are clickable; Space and Return click it from the keyboard. */
class PictureButton  : public juce::ImageButton
{
public:
    PictureButton();

    void setPicture (const EditorPictures::Picture&, int density);
    const EditorPictures::Picture* getPicture() const noexcept   { return picture; }
    int getDensity() const noexcept                              { return density; }

    bool keyPressed (const juce::KeyPress&) override;

protected:
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    const EditorPictures::Picture* picture = nullptr;
    int density = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PictureButton)
};
