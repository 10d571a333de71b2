#include "GifEncoder.h"

namespace trevask::resgen
{

namespace
{
    constexpr int maxCodes = 4096;

    /** Packs variable-width codes least-significant bit first. */
    class BitPacker
    {
    public:
        void write (int code, int width)
        {
            accumulator |= (std::uint32_t) code << numBits;
            numBits += width;
            while (numBits >= 8)
            {
                bytes.push_back ((std::uint8_t) (accumulator & 0xffu));
                accumulator >>= 8;
                numBits -= 8;
            }
        }

        std::vector<std::uint8_t> finish()
        {
            if (numBits > 0)
                bytes.push_back ((std::uint8_t) (accumulator & 0xffu));
            accumulator = 0;
            numBits = 0;
            return std::move (bytes);
        }

    private:
        std::vector<std::uint8_t> bytes;
        std::uint32_t accumulator = 0;
        int numBits = 0;
    };

    void writeLE16 (juce::MemoryOutputStream& out, int value)
    {
        out.writeByte ((char) (value & 0xff));
        out.writeByte ((char) ((value >> 8) & 0xff));
    }

    void writeByte (juce::MemoryOutputStream& out, int value)
    {
        out.writeByte ((char) (std::uint8_t) value);
    }

    /** Data sub-blocks of at most 255 bytes, then the block terminator. */
    void writeSubBlocks (juce::MemoryOutputStream& out, const std::uint8_t* data, size_t size)
    {
        size_t pos = 0;
        while (pos < size)
        {
            const auto chunk = std::min<size_t> (255, size - pos);
            writeByte (out, (int) chunk);
            out.write (data + pos, chunk);
            pos += chunk;
        }
        writeByte (out, 0);
    }

    int colourTableSizeField (size_t entries)
    {
        int field = 0;
        while ((size_t) (2 << field) < entries)
            ++field;
        jassert ((size_t) (2 << field) == entries); // the table must have a power-of-two size
        return field;
    }
}

std::vector<std::uint8_t> lzwCompress (const std::uint8_t* indices, size_t count, int minimumCodeSize)
{
    jassert (minimumCodeSize >= 2 && minimumCodeSize <= 8);

    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;

    // The string table as a trie: child[code * alphabet + index] is the code of (string of code) + index,
    // or 0 for none (0 is never a child, since children are numbered from clearCode + 2 upwards).
    const int alphabet = clearCode;
    std::vector<std::uint16_t> child ((size_t) maxCodes * (size_t) alphabet, 0);

    BitPacker packer;
    int codeWidth = minimumCodeSize + 1;
    int nextCode = endCode + 1;

    auto resetTable = [&]
    {
        std::fill (child.begin(), child.end(), (std::uint16_t) 0);
        codeWidth = minimumCodeSize + 1;
        nextCode = endCode + 1;
    };

    packer.write (clearCode, codeWidth);

    if (count > 0)
    {
        int prefix = indices[0];
        jassert (prefix < clearCode);

        for (size_t i = 1; i < count; ++i)
        {
            const int index = indices[i];
            jassert (index < clearCode);
            const auto slot = (size_t) prefix * (size_t) alphabet + (size_t) index;

            if (child[slot] != 0)
            {
                prefix = child[slot];
                continue;
            }

            packer.write (prefix, codeWidth);

            // The decoder adds its table entry one code later than the encoder, so the encoder widens
            // its codes only once the code it has just assigned no longer fits the current width.
            const int assigned = nextCode++;
            child[slot] = (std::uint16_t) assigned;

            if (assigned >= (1 << codeWidth) && codeWidth < 12)
                ++codeWidth;

            if (assigned == maxCodes - 1)
            {
                // Table full: start again, so no decoder ever needs more than 4,096 entries.
                packer.write (clearCode, codeWidth);
                resetTable();
            }

            prefix = index;
        }

        packer.write (prefix, codeWidth);
    }

    packer.write (endCode, codeWidth);
    return packer.finish();
}

juce::MemoryBlock encodeGif (const GifAnimation& animation)
{
    jassert (! animation.palette.empty() && animation.palette.size() <= 256);

    juce::MemoryOutputStream out;

    // Header and logical screen descriptor.
    out.write ("GIF89a", 6);
    writeLE16 (out, animation.screenWidth);
    writeLE16 (out, animation.screenHeight);
    const int sizeField = colourTableSizeField (animation.palette.size());
    writeByte (out, 0x80            // global colour table present
                    | (7 << 4)      // colour resolution: 8 bits per primary
                    | sizeField);   // not sorted; table size 2^(field + 1)
    writeByte (out, animation.backgroundIndex);
    writeByte (out, 0);             // no pixel aspect ratio

    for (const auto& rgb : animation.palette)
        out.write (rgb.data(), 3);

    // NETSCAPE2.0 looping extension.
    writeByte (out, 0x21);
    writeByte (out, 0xff);
    writeByte (out, 11);
    out.write ("NETSCAPE2.0", 11);
    writeByte (out, 3);
    writeByte (out, 1);
    writeLE16 (out, animation.loopCount);
    writeByte (out, 0);

    // Comment extension.
    if (! animation.comment.empty())
    {
        writeByte (out, 0x21);
        writeByte (out, 0xfe);
        writeSubBlocks (out, reinterpret_cast<const std::uint8_t*> (animation.comment.data()), animation.comment.size());
    }

    for (const auto& frame : animation.frames)
    {
        jassert (frame.indices.size() == (size_t) frame.width * (size_t) frame.height);

        // Graphic control extension.
        writeByte (out, 0x21);
        writeByte (out, 0xf9);
        writeByte (out, 4);
        writeByte (out, ((animation.disposalMethod & 7) << 2) | (animation.transparentIndex >= 0 ? 1 : 0));
        writeLE16 (out, animation.delayCentiseconds);
        writeByte (out, animation.transparentIndex >= 0 ? animation.transparentIndex : 0);
        writeByte (out, 0);

        // Image descriptor: no local colour table, not interlaced.
        writeByte (out, 0x2c);
        writeLE16 (out, frame.left);
        writeLE16 (out, frame.top);
        writeLE16 (out, frame.width);
        writeLE16 (out, frame.height);
        writeByte (out, 0);

        writeByte (out, animation.minimumCodeSize);
        const auto codes = lzwCompress (frame.indices.data(), frame.indices.size(), animation.minimumCodeSize);
        writeSubBlocks (out, codes.data(), codes.size());
    }

    writeByte (out, 0x3b); // trailer
    return out.getMemoryBlock();
}

} // namespace trevask::resgen
