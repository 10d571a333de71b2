#include "ResourceSet.h"

#include "Animation.h"
#include "Drawing.h"
#include "HelpOverlay.h"
#include "Icons.h"
#include "Knob.h"
#include "Logos.h"
#include "PngWriter.h"

namespace trevask::resgen
{

const GeneratedFile* GeneratedResources::find (const juce::String& relativePath) const
{
    for (const auto& file : files)
        if (file.relativePath == relativePath)
            return &file;
    return nullptr;
}

namespace
{
    GeneratedFile pngFile (const juce::String& path, const RgbaPixels& pixels, PngColourType type)
    {
        GeneratedFile file;
        file.relativePath = path;
        file.format = type == PngColourType::rgba ? "PNG, RGBA" : "PNG, grey + alpha";
        file.bytes = encodePng (pixels, type);
        file.preview = toImage (pixels);
        return file;
    }

    /** For grey + alpha files: the grey level of every pixel set to one value, alpha from the mask. */
    RgbaPixels greyMask (const juce::Image& mask, std::uint8_t grey)
    {
        return colourMask (mask, juce::Colour (grey, grey, grey));
    }
}

GeneratedResources generateResources()
{
    GeneratedResources result;
    auto& files = result.files;

    files.push_back (pngFile ("arrow-left-30.png", presetArrowIcon (false), PngColourType::rgba));
    files.push_back (pngFile ("arrow-right-30.png", presetArrowIcon (true), PngColourType::rgba));

    const auto bypassMask = switchWordMask ("BYPASS", 60, 19);
    files.push_back (pngFile ("bypass-red.png", colourMask (bypassMask, colours::red), PngColourType::rgba));
    files.push_back (pngFile ("bypass-white.png", colourMask (bypassMask, colours::white), PngColourType::rgba));

    files.push_back (pngFile ("help-20.png", helpIcon(), PngColourType::rgba));

    auto logo = pngFile ("logo.png", productLogo(), PngColourType::rgba);
    logo.format = "PNG, RGBA, opaque";
    files.push_back (std::move (logo));

    files.push_back (pngFile ("nolvane-white.png", greyMask (makerLogoMask (85, 20, 3.0f, 82.0f), 255), PngColourType::greyAlpha));
    files.push_back (pngFile ("Nolvane2.png", greyMask (makerLogoMask (100, 30, 9.0f, 88.0f), 255), PngColourType::greyAlpha));

    {
        result.animation = phaserAnimation();
        GeneratedFile gif;
        gif.relativePath = "phaser-BG.gif";
        gif.format = "GIF89a, animated";
        gif.bytes = encodeGif (result.animation);
        gif.preview = frameOverBlack (result.animation, 0);
        files.push_back (std::move (gif));
    }

    auto strip = pngFile ("phaser.png", knobFilmStrip(), PngColourType::rgba);
    strip.format = "PNG, RGBA, opaque";
    files.push_back (std::move (strip));

    const auto histogramMask = histogramIconMask();
    files.push_back (pngFile ("red-20-histo-icon.png", colourMask (histogramMask, colours::red), PngColourType::rgba));

    const auto syncMask = switchWordMask ("SYNC", 45, 19);
    files.push_back (pngFile ("sync-red.png", colourMask (syncMask, colours::red), PngColourType::rgba));
    files.push_back (pngFile ("sync-white.png", colourMask (syncMask, colours::white), PngColourType::rgba));

    files.push_back (pngFile ("Trevask Filler.png", helpFiller (170), PngColourType::rgba));

    auto help = helpOverlay (result.error);
    if (help.width == 0)
        return result;
    files.push_back (pngFile ("Trevask Help.png", help, PngColourType::rgba));

    files.push_back (pngFile ("white-20-histo-icon.png", colourMask (histogramMask, colours::white), PngColourType::rgba));
    files.push_back (pngFile ("you-tube-BW.png", greyMask (videoLogoMask(), colours::lightGrey.getRed()), PngColourType::greyAlpha));

    files.push_back (pngFile ("au/Trevask Filler.png", helpFiller (230), PngColourType::rgba));

    return result;
}

} // namespace trevask::resgen
