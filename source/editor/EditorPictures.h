#pragma once

#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

/** Every picture the editor shows, at 1x and at 2x. The 2x pictures are drawn by the same code at
    twice the size, so a window shown at 150 % or more stays sharp instead of being enlarged. */
namespace EditorPictures
{
    struct Resource
    {
        const char* data;
        int size;
    };

    struct Picture
    {
        Resource normal, dense;
    };

    /** Pixels per logical pixel in the pictures chosen for a window shown at this scale. */
    inline int densityForScale (float scale) noexcept
    {
        return scale >= 1.5f ? 2 : 1;
    }

    inline juce::Image load (const Picture& picture, int density)
    {
        const auto& resource = density >= 2 ? picture.dense : picture.normal;
        return juce::ImageCache::getFromMemory (resource.data, resource.size);
    }

   #define TREVASK_PICTURE(name) Picture { { BinaryData::name##_png, BinaryData::name##_pngSize }, \
                                           { BinaryData::name##2x_png, BinaryData::name##2x_pngSize } }

    inline const Picture knobStrip       = TREVASK_PICTURE (phaser);
    inline const Picture makerLogo       = TREVASK_PICTURE (Nolvane2);
    inline const Picture videoLogo       = TREVASK_PICTURE (youtubeBW);
    inline const Picture productLogo     = TREVASK_PICTURE (logo);
    inline const Picture previousArrow   = TREVASK_PICTURE (arrowleft30);
    inline const Picture nextArrow       = TREVASK_PICTURE (arrowright30);
    inline const Picture helpIcon        = TREVASK_PICTURE (help20);
    inline const Picture bypassOn        = TREVASK_PICTURE (bypassred);
    inline const Picture bypassOff       = TREVASK_PICTURE (bypasswhite);
    inline const Picture syncOn          = TREVASK_PICTURE (syncred);
    inline const Picture syncOff         = TREVASK_PICTURE (syncwhite);
    inline const Picture helpOverlay     = TREVASK_PICTURE (Trevask_Help);
    inline const Picture helpFiller      = TREVASK_PICTURE (Trevask_Filler);

   #undef TREVASK_PICTURE
}
