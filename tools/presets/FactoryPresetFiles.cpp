#include "FactoryPresetFiles.h"

#include "KnobTable.h"
#include "PresetFileParts.h"

#include <algorithm>

namespace FactoryPresetFiles
{
namespace
{
    juce::String presetUri (const juce::String& pluginUri, const FactoryPreset& preset)
    {
        // The framework names its program presets so; the first keeps the URI its "Default" had.
        return pluginUri + ":preset" + juce::String (preset.id);
    }

    /** The value the window's knob takes for a stored one: juce::Slider snaps it to the knob's
        range and step in double precision, as here, and the parameter gets it as a float. */
    float knobValue (const KnobRow& knob, float stored)
    {
        return (float) juce::NormalisableRange<double> (knob.minimum, knob.maximum(), knob.interval).snapToLegalValue ((double) stored);
    }

    /** A pick in the window moves the six knobs and sets the preset number, and nothing else. */
    bool isSetByAPick (const juce::String& parameterId)
    {
        return parameterId == ParameterIDs::presets
            || std::any_of (knobTable.begin(), knobTable.end(), [&] (const KnobRow& knob) { return parameterId == knob.parameterId; });
    }

    float normalised (const ParameterRow& row, float value)
    {
        return juce::NormalisableRange<float> (row.minimum, row.maximum).convertTo0to1 (value);
    }

    /** The fewest decimals that read back as the same float, so the Turtle shows 0.1 and not 0.100000001. */
    juce::String shortestText (float value)
    {
        for (int places = 0; places < 12; ++places)
        {
            const auto text = juce::String (value, places);

            if (text.getFloatValue() == value)
                return text;
        }

        return juce::String (value, 12);
    }

    /** The plug-in's parameter values as its saved block holds them, by ID, in the table's order. */
    std::vector<std::pair<juce::String, float>> savedValues (const juce::MemoryBlock& pluginBlock)
    {
        std::vector<std::pair<juce::String, float>> values;
        const auto saved = PresetFileParts::parameterValuesOf (pluginBlock);

        for (const auto& row : parameterTable)
            if (const auto found = saved.find (row.id); found != saved.end())
                values.emplace_back (row.id, (float) found->second);

        return values;
    }

    juce::String presetTurtle (const juce::String& pluginUri, const MadePreset& made)
    {
        // The framework's LV2 wrapper restores the plug-in from :StateString, its base64 text of
        // the saved block, as it stores it itself. It reads no other property of a preset; the
        // parameters' values are listed as well for whoever reads the preset.
        juce::String text;
        text << "<" << presetUri (pluginUri, *made.preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label \"" << made.preset->name << "\" ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << pluginUri << ":StateString> \"" << made.pluginBlock.toBase64Encoding() << "\" ;\n";

        for (const auto& [id, value] : savedValues (made.pluginBlock))
            text << "\t\tplug:" << id << " \"" << shortestText (value) << "\"^^xsd:float ;\n";

        text << "\t] .\n";
        return text;
    }

    juce::String manifestEntry (const juce::String& pluginUri, const FactoryPreset& preset)
    {
        juce::String text;
        text << "<" << presetUri (pluginUri, preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label \"" << preset.name << "\" ;\n"
             << "\trdfs:seeAlso <" << lv2PresetsFileName << "> .\n";
        return text;
    }
}

juce::String vstPresetFileName (const FactoryPreset& preset)
{
    return juce::String (preset.name) + ".vstpreset";
}

juce::MemoryBlock presetBlockOf (const juce::MemoryBlock& pluginBlock)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());

    if (xml == nullptr)
        return {};

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (! isSetByAPick (child->getStringAttribute ("id")))
            xml->removeChildElement (child, true);

        child = next;
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

juce::MemoryBlock withPluginBlock (const juce::MemoryBlock& vstPreset, const juce::MemoryBlock& pluginBlock)
{
    constexpr size_t listOffsetAt = 40;   // after "VST3", the format version and the class ID
    const auto chunks = PresetFileParts::readVstPresetChunkList (vstPreset);

    if (std::none_of (chunks.begin(), chunks.end(), [] (const auto& chunk) { return chunk.id == "Comp"; }))
        return {};

    // The chunks in their order, then the list that points at them, as the VST3 SDK writes a file.
    juce::MemoryOutputStream out;
    out.write (vstPreset.getData(), listOffsetAt);
    out.writeInt64 (0);   // the list's offset, known at the end
    std::vector<PresetFileParts::VstPresetChunk> written;

    for (const auto& chunk : chunks)
    {
        juce::MemoryBlock bytes (static_cast<const char*> (vstPreset.getData()) + chunk.offset, (size_t) chunk.size);

        if (chunk.id == "Comp")
        {
            const auto oldBlockSize = PresetFileParts::pluginBlockOfComponentState (bytes).getSize();
            juce::MemoryBlock component (pluginBlock);
            component.append (static_cast<const char*> (bytes.getData()) + oldBlockSize, bytes.getSize() - oldBlockSize);
            bytes = component;
        }

        written.push_back ({ chunk.id, out.getPosition(), (juce::int64) bytes.getSize() });
        out << bytes;
    }

    const auto listOffset = out.getPosition();
    out.write ("List", 4);
    out.writeInt ((int) written.size());

    for (const auto& chunk : written)
    {
        out.write (chunk.id.toRawUTF8(), 4);
        out.writeInt64 (chunk.offset);
        out.writeInt64 (chunk.size);
    }

    auto file = out.getMemoryBlock();
    const auto offsetField = juce::ByteOrder::swapIfBigEndian ((juce::uint64) listOffset);
    file.copyFrom (&offsetField, listOffsetAt, sizeof (offsetField));
    return file;
}

std::vector<std::pair<juce::String, float>> normalisedValuesOf (const FactoryPreset& preset)
{
    std::vector<std::pair<juce::String, float>> values;
    const auto stored = knobValuesOf (preset);

    for (size_t i = 0; i < knobTable.size(); ++i)
    {
        const auto& row = knobTable[i].parameter();
        values.emplace_back (row.name, normalised (row, knobValue (knobTable[i], stored[i])));
    }

    const auto& presetsRow = *findParameterRow (ParameterIDs::presets);
    values.emplace_back (presetsRow.name, normalised (presetsRow, (float) preset.id));
    return values;
}

juce::String lv2PresetsTurtle (const juce::String& pluginUri, const std::vector<MadePreset>& presets)
{
    juce::String text;
    text << "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
            "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
            "@prefix plug:  <" << pluginUri << ":> .\n"
            "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
            "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
            "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
            "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
            "\n"
            "<" << pluginUri << ":StateString>\n"
            "\ta rdf:Property ;\n"
            "\trdfs:label \"State\" ;\n"
            "\trdfs:comment \"The plug-in's saved settings, as the framework's LV2 wrapper stores and restores them.\" ;\n"
            "\trdfs:range atom:String .\n";

    for (const auto& made : presets)
        text << "\n" << presetTurtle (pluginUri, made);

    return text;
}

juce::Result putPresetsInManifest (juce::String& manifest, const juce::String& pluginUri, const std::vector<MadePreset>& presets)
{
    // Each preset is a subject of its own, from its URI's line to the line that ends it with " .".
    const auto presetSubjectStart = "<" + pluginUri + ":preset";
    juce::StringArray kept;
    int presetsTakenOut = 0;
    bool insidePreset = false;

    for (const auto& line : juce::StringArray::fromLines (manifest))
    {
        if (! insidePreset && line.startsWith (presetSubjectStart))
        {
            insidePreset = true;
            ++presetsTakenOut;
        }

        if (! insidePreset)
            kept.add (line);
        else if (line.endsWith (" ."))
            insidePreset = false;
    }

    if (! manifest.contains ("<" + pluginUri + ">\n\ta lv2:Plugin") || presetsTakenOut == 0 || insidePreset)
        return juce::Result::fail ("the manifest has no plug-in <" + pluginUri + "> with the framework's preset after it; "
                                   "has the framework's Turtle writer changed?");

    // One blank line between subjects, as the framework writes them, however many were taken out.
    juce::String text;

    for (int i = 0; i < kept.size(); ++i)
        if (kept[i].isNotEmpty() || (i > 0 && kept[i - 1].isNotEmpty()))
            text << kept[i] << "\n";

    text = text.trimEnd() + "\n";

    for (const auto& made : presets)
        text << "\n" << manifestEntry (pluginUri, *made.preset);

    manifest = text;
    return juce::Result::ok();
}
}
