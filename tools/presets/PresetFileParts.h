#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** Reading the parts of the preset files back: what the preset tool writes, and what the tests
    compare with the window's own pick. Needs the framework's core only. */
namespace PresetFileParts
{
    /** Where one chunk of a .vstpreset file lies: its four-letter ID, offset and size in bytes. */
    struct VstPresetChunk
    {
        juce::String id;
        juce::int64 offset = 0, size = 0;
    };

    /** The chunks of a .vstpreset file ("Comp": the component's state, "Cont": the controller's),
        in the order of the file's chunk list; empty when the file is not one. */
    inline std::vector<VstPresetChunk> readVstPresetChunkList (const juce::MemoryBlock& file)
    {
        // Header: "VST3", a version, the class ID as 32 characters, then where the chunk list starts.
        constexpr size_t headerSize = 4 + 4 + 32 + 8;
        constexpr size_t listEntrySize = 4 + 8 + 8;

        juce::MemoryInputStream in (file, false);

        if (file.getSize() < headerSize || file.toString().substring (0, 4) != "VST3")
            return {};

        in.setPosition (40);
        const auto listOffset = in.readInt64();

        if (listOffset < (juce::int64) headerSize || ! in.setPosition (listOffset))
            return {};

        char listId[4] {};
        if (in.read (listId, 4) != 4 || juce::String (listId, 4) != "List")
            return {};

        const auto numEntries = in.readInt();
        std::vector<VstPresetChunk> chunks;

        for (int i = 0; i < numEntries && in.getNumBytesRemaining() >= (juce::int64) listEntrySize; ++i)
        {
            char id[4] {};
            in.read (id, 4);
            VstPresetChunk chunk { juce::String (id, 4) };
            chunk.offset = in.readInt64();
            chunk.size = in.readInt64();

            if (chunk.offset < 0 || chunk.size < 0 || (juce::uint64) (chunk.offset + chunk.size) > file.getSize())
                return {};

            chunks.push_back (chunk);
        }

        return chunks;
    }

    /** The bytes of one chunk of a .vstpreset file; empty when the file has none. */
    inline juce::MemoryBlock readVstPresetChunk (const juce::MemoryBlock& file, const char* chunkId)
    {
        for (const auto& chunk : readVstPresetChunkList (file))
            if (chunk.id == chunkId)
                return { static_cast<const char*> (file.getData()) + chunk.offset, (size_t) chunk.size };

        return {};
    }

    /** The plug-in's own saved block from the state JUCE's VST3 wrapper saves: the wrapper puts its
        private data (8 zero bytes, the data, its size, "JUCEPrivateData") after the block. */
    inline juce::MemoryBlock pluginBlockOfComponentState (const juce::MemoryBlock& componentState)
    {
        static constexpr char identifier[] = "JUCEPrivateData";
        constexpr auto identifierSize = sizeof (identifier) - 1;
        constexpr auto sizeField = sizeof (juce::int64);

        const auto size = componentState.getSize();
        const auto* bytes = static_cast<const char*> (componentState.getData());

        if (size < identifierSize + 2 * sizeField || std::memcmp (bytes + size - identifierSize, identifier, identifierSize) != 0)
            return componentState;

        const auto privateSize = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + size - identifierSize - sizeField);

        if (privateSize > size - identifierSize - 2 * sizeField)
            return {};

        return { bytes, (size_t) (size - identifierSize - 2 * sizeField - privateSize) };
    }

    /** The parameters' values in the plug-in's saved block (a magic number, the text's length, the
        XML text with its terminating zero), by parameter ID; empty when the block holds none. */
    inline std::map<juce::String, double> parameterValuesOf (const juce::MemoryBlock& pluginBlock)
    {
        constexpr size_t headerSize = 8;
        std::map<juce::String, double> values;

        if (pluginBlock.getSize() <= headerSize)
            return values;

        const auto textLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (pluginBlock.getData()) + 4);
        const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (pluginBlock.getData()) + headerSize,
                                                                 (int) juce::jmin ((size_t) textLength, pluginBlock.getSize() - headerSize)));

        if (xml != nullptr)
            for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

        return values;
    }
}
