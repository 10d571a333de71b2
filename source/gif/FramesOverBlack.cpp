#include "FramesOverBlack.h"

namespace jif
{

void FramesOverBlack::reset (size_t numFrames)
{
    entries.clear();
    entries.resize (numFrames);
    lastDoubled = {};
    lastDoubledParts.clear();
    holdsDoubled = false;
}

const juce::Image& FramesOverBlack::atOwnSize (size_t index, const juce::Image& frame)
{
    return entryFor (index, frame).overBlack;
}

// A pass of the animation repaints the same parts of each frame every time round: kept doubled, they
// are copied instead of worked out again fifty times a second.
void FramesOverBlack::keepDoubled (size_t index, const juce::Image& frame, const juce::RectangleList<int>& parts)
{
    auto& entry = entryFor (index, frame);

    if (entry.keptDoubled.has_value())
        return;

    std::vector<DoubledPart> kept;

    for (const auto& part : parts)
        if (const auto within = part.getIntersection (entry.overBlack.getBounds()); ! within.isEmpty())
            kept.push_back ({ within, doubled (index, entry.overBlack, within).getClippedImage (within * 2).createCopy() });

    entry.keptDoubled = std::move (kept);
    holdsDoubled = true;
}

void FramesOverBlack::forgetDoubled()
{
    if (! holdsDoubled)
        return;

    for (auto& entry : entries)
        entry.keptDoubled.reset();

    upscaler = {};
    lastDoubled = {};
    lastDoubledParts.clear();
    holdsDoubled = false;
}

juce::Image FramesOverBlack::doubledPart (size_t index, const juce::Image& frame, juce::Rectangle<int> part)
{
    const auto& entry = entryFor (index, frame);
    part = part.getIntersection (entry.overBlack.getBounds());

    if (part.isEmpty())
        return {};

    if (const auto* kept = findKeptPartHolding (entry, part))
        return kept->pixels.getClippedImage ((part - kept->part.getPosition()) * 2);

    return doubled (index, entry.overBlack, part).getClippedImage (part * 2);
}

const FramesOverBlack::DoubledPart* FramesOverBlack::findKeptPartHolding (const Entry& entry, juce::Rectangle<int> part)
{
    if (entry.keptDoubled.has_value())
        for (const auto& kept : *entry.keptDoubled)
            if (kept.part.contains (part))
                return &kept;

    return nullptr;
}

// The picture doubled at least where it doubles the part.
const juce::Image& FramesOverBlack::doubled (size_t index, const juce::Image& picture, juce::Rectangle<int> part)
{
    // With the animation still, the same first frame is drawn on every paint: what is worked out of
    // it already stays, and only what a paint needs beyond that is added.
    const auto sameFrame = lastDoubled.isValid() && lastDoubledIndex == index;
    juce::RectangleList<int> missing (part);

    if (sameFrame)
        missing.subtract (lastDoubledParts);

    if (! missing.isEmpty() || ! sameFrame)
    {
        lastDoubled = upscaler.upscale (picture, missing);
        lastDoubledIndex = index;
        holdsDoubled = true;

        if (! sameFrame)
            lastDoubledParts.clear();

        lastDoubledParts.add (missing);
    }

    return lastDoubled;
}

bool FramesOverBlack::coversEverything (size_t index, const juce::Image& frame)
{
    auto& entry = entryFor (index, frame);

    if (! entry.opaque.has_value())
        entry.opaque = hasNoTransparency (frame);

    return *entry.opaque;
}

FramesOverBlack::Entry& FramesOverBlack::entryFor (size_t index, const juce::Image& frame)
{
    jassert (index < entries.size());
    auto& entry = entries[index];

    if (entry.source == frame && entry.overBlack.isValid())
        return entry;

    // A GIF that ends on its trailer repeats its last picture: the copy is shared, not made twice.
    if (index > 0 && entries[index - 1].source == frame && entries[index - 1].overBlack.isValid())
        entry = entries[index - 1];
    else
        entry = composite (frame);

    return entry;
}

FramesOverBlack::Entry FramesOverBlack::composite (const juce::Image& frame)
{
    Entry entry { frame, {}, {}, {} };

    if (frame.getFormat() == juce::Image::RGB)
    {
        entry.overBlack = frame;
        return entry;
    }

    // Drawn by the renderer itself, as a paint over a black fill draws it, so every pixel matches.
    entry.overBlack = juce::Image (juce::Image::RGB, frame.getWidth(), frame.getHeight(), false, juce::SoftwareImageType());
    juce::Graphics g (entry.overBlack);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (frame, 0, 0);
    return entry;
}

bool FramesOverBlack::hasNoTransparency (const juce::Image& frame)
{
    if (frame.getFormat() == juce::Image::RGB)
        return true;

    jassert (frame.getFormat() == juce::Image::ARGB);   // what the decoder makes

    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* alpha = pixels.getLinePointer (y) + juce::PixelARGB::indexA;

        for (int x = 0; x < pixels.width; ++x, alpha += pixels.pixelStride)
            if (*alpha != 0xff)
                return false;
    }

    return true;
}

} // namespace jif
