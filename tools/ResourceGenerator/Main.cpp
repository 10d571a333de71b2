// TrevaskResourceGenerator: draws the plug-in's pictures and writes them as files.
//
//   TrevaskResourceGenerator OUTPUT_DIR [--contact-sheets DOCS_DIR] [--font-dir DIR]
//   TrevaskResourceGenerator --list-fonts [--font-dir DIR]
//
// Writes the 17 resources into OUTPUT_DIR, the Audio Unit's filler into OUTPUT_DIR/au/ and the
// Standalone app's desktop icon into OUTPUT_DIR/app/.
// --list-fonts prints each font file it reads and the Debian package that installs it.
// The output depends only on these sources and the Debian font packages: no time stamps,
// no randomness, so running it again gives byte-identical files.

#include "ContactSheet.h"
#include "Fonts.h"
#include "ResourceSet.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "TrevaskResourceGenerator: " << message << std::endl;
        return 1;
    }

    /** Writes the file only when its contents change, so unchanged resources keep their time stamps. */
    bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes, bool& changed)
    {
        juce::MemoryBlock existing;
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
        {
            changed = false;
            return true;
        }

        changed = true;
        return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.getData(), bytes.getSize());
    }
}

int run (const juce::StringArray& args);

int main (int argc, char* argv[])
{
    int result = 0;
    {
        // Sets JUCE up and, at the end, deletes its shared caches (glyphs, typefaces) in order.
        const juce::ScopedJuceInitialiser_GUI juceLifetime;

        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));

        result = run (args);
        trevask::resgen::Fonts::unload();
    }
    return result;
}

int run (const juce::StringArray& args)
{
    juce::String outputDir, docsDir;
    juce::String fontDir = TREVASK_FONT_DIR;
    bool listFonts = false;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--contact-sheets" && i + 1 < args.size())
            docsDir = args[++i];
        else if (args[i] == "--font-dir" && i + 1 < args.size())
            fontDir = args[++i];
        else if (args[i] == "--list-fonts")
            listFonts = true;
        else if (args[i].startsWith ("-"))
            return fail ("unknown option " + args[i] + "\nusage: TrevaskResourceGenerator OUTPUT_DIR [--contact-sheets DOCS_DIR] [--font-dir DIR]");
        else if (outputDir.isEmpty())
            outputDir = args[i];
        else
            return fail ("more than one output folder given");
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (listFonts)
    {
        std::cout << trevask::resgen::Fonts::listFiles (cwd.getChildFile (fontDir));
        return 0;
    }

    if (outputDir.isEmpty())
        return fail ("usage: TrevaskResourceGenerator OUTPUT_DIR [--contact-sheets DOCS_DIR] [--font-dir DIR]");

    const auto output = cwd.getChildFile (outputDir);

    if (const auto error = trevask::resgen::Fonts::load (cwd.getChildFile (fontDir)); error.isNotEmpty())
        return fail (error);

    const auto resources = trevask::resgen::generateResources();
    if (resources.error.isNotEmpty())
        return fail (resources.error);

    for (const auto& file : resources.files)
    {
        bool changed = false;
        const auto target = output.getChildFile (file.relativePath);
        if (! writeIfChanged (target, file.bytes, changed))
            return fail ("cannot write " + target.getFullPathName());

        std::cout << (changed ? "wrote     " : "unchanged ") << file.relativePath << " ("
                  << (int) file.bytes.getSize() << " bytes)" << std::endl;
    }

    if (docsDir.isNotEmpty())
    {
        const auto docs = cwd.getChildFile (docsDir);
        if (auto error = trevask::resgen::writeContactSheets (resources, docs); error.isNotEmpty())
            return fail (error);
        if (auto error = trevask::resgen::writeResourceDoc (resources, docs); error.isNotEmpty())
            return fail (error);
        std::cout << "wrote the contact sheets and resources.md into " << docs.getFullPathName() << std::endl;
    }

    return 0;
}
