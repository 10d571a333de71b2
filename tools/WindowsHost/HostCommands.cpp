/*
 * Runs plug-in and WAV jobs from the command line, each ending in exit status 0 for success or 1
 * for failure. The commands that host a plug-in share one path: check or parse the arguments, load
 * the first VST3 type in the bundle, apply any settings, then render, save, restore or show it.
 * The helpers print their own failures and return null or false, so a command only has to pass on
 * status 1; the WAV reader is the exception and leaves the message to its caller. Nothing is kept
 * between calls.
 */
#include "HostCommands.h"
#include "TempoPlayHead.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // Used where no audio file sets the rate; process takes the rate of its input file instead.
    constexpr double defaultSampleRate = 48000.0;
    constexpr int defaultBlockSize = 512;

    // Returns 1 so a command can print and leave in one statement, as in "return fail (...)".
    // Helpers that return a pointer or a bool ignore the value.
    int fail (const juce::String& message)
    {
        std::cerr << "TrevaskWindowsHost: " << message << std::endl;
        return 1;
    }

    /** The module stays loaded for as long as the format and instance live; the instance goes first. */
    struct LoadedPlugin
    {
        juce::VST3PluginFormat format;
        juce::PluginDescription description;
        // Must stay the last member: members are destroyed in reverse order, so the instance goes
        // before the format that made it.
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    /** JUCE 7.0.5 hosts a Windows VST3 only through its module file, not through the bundle folder. */
    juce::String moduleToLoad (const juce::String& bundle)
    {
       #if JUCE_WINDOWS
        const juce::File folder (bundle);

        // A folder "Filler.vst3" becomes "Filler.vst3/Contents/x86_64-win/Filler.vst3", the module
        // having the same name as its bundle. A path that is already a file passes through
        // unchanged.
        if (folder.isDirectory())
            return folder.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (folder.getFileName()).getFullPathName();
       #endif

        return bundle;
    }

    // Returns null after printing the reason, so callers must not report the failure again. The
    // sample rate and block size are those the instance is created with.
    std::unique_ptr<LoadedPlugin> loadPlugin (const juce::String& bundle, double sampleRate, int blockSize)
    {
        auto loaded = std::make_unique<LoadedPlugin>();
        juce::OwnedArray<juce::PluginDescription> types;
        loaded->format.findAllTypesForFile (types, moduleToLoad (bundle));

        if (types.isEmpty())
        {
            fail ("no VST3 plug-in found in " + bundle);
            return {};
        }

        // A module can hold several plug-in types; the first is used. It is copied because the
        // array deletes its descriptions when this function returns.
        loaded->description = *types.getFirst();
        juce::String error;
        loaded->instance = loaded->format.createInstanceFromDescription (loaded->description, sampleRate, blockSize, error);

        if (loaded->instance == nullptr)
        {
            fail ("cannot instantiate " + bundle + ": " + error);
            return {};
        }

        return loaded;
    }

    /** Options after the positional arguments: --set ID=NORMALISED, --block N, --bpm N, --tail SECONDS. */
    struct Options
    {
        juce::StringArray positional;
        juce::StringPairArray settings;
        int blockSize = defaultBlockSize;
        double bpm = 120.0;
        double tailSeconds = 0.0;
        // Empty on success. Callers check it before the other fields, since positional has the
        // expected length only then.
        juce::String error;
    };

    /** A wrong number of positional arguments is an error too, reported with the usage. */
    Options parseOptions (const juce::StringArray& arguments, int numPositional)
    {
        Options options;

        for (int i = 0; i < arguments.size(); ++i)
        {
            const auto& argument = arguments[i];
            // Each known option takes exactly one value, so an option in last place is an error.
            // This check also keeps the ++i steps below inside the array.
            const auto hasValue = i + 1 < arguments.size();

            if (argument.startsWith ("--") && ! hasValue)
            {
                options.error = argument + " needs a value";
                break;
            }

            if (argument == "--set")
            {
                // The increment consumes the value, so the loop doesn't see it again as a
                // positional argument, even if it starts with "--".
                const auto setting = arguments[++i];

                if (! setting.containsChar ('='))
                    options.error = "--set wants ID=NORMALISED, not " + setting;

                // Splits at the first "=", so "Mix=0.5" stores "0.5" under "Mix". Keys compare
                // without regard to case, and a repeated key replaces the earlier value: "Mix=0.2"
                // then "mix=0.7" leaves 0.7.
                options.settings.set (setting.upToFirstOccurrenceOf ("=", false, false),
                                      setting.fromFirstOccurrenceOf ("=", false, false));
            }
            else if (argument == "--block")
            {
                options.blockSize = arguments[++i].getIntValue();

                // Text that is not a number reads as 0 and is refused here too. A block size of 0
                // would keep the render loop in process from advancing.
                if (options.blockSize < 1)
                    options.error = "--block wants a positive number";
            }
            else if (argument == "--bpm")
            {
                options.bpm = arguments[++i].getDoubleValue();
            }
            else if (argument == "--tail")
            {
                options.tailSeconds = arguments[++i].getDoubleValue();
            }
            else if (argument.startsWith ("--"))
            {
                // Parsing goes on after this, so the unknown option's value may land among the
                // positional arguments. That does no harm, because the error is already set.
                options.error = "unknown option " + argument;
            }
            else
            {
                options.positional.add (argument);
            }
        }

        // The count is checked only if nothing else went wrong, so the usage text doesn't replace
        // a more precise message.
        if (options.error.isEmpty() && options.positional.size() != numPositional)
            options.error = HostCommands::usage();

        return options;
    }

    /** Hosted VST3 parameters carry numeric IDs; the plug-in's names are its IDs capitalised. */
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64).equalsIgnoreCase (id))
                return parameter;

        return nullptr;
    }

    // Stops at the first unknown name. Settings before it have been applied by then, but the
    // callers give up on the instance when this returns false.
    bool applySettings (juce::AudioPluginInstance& instance, const juce::StringPairArray& settings)
    {
        for (const auto& id : settings.getAllKeys())
        {
            auto* parameter = findParameter (instance, id);

            if (parameter == nullptr)
            {
                fail ("the plug-in has no parameter " + id);
                return false;
            }

            // The value is the normalised one, from 0 to 1, not the figure in the parameter's own
            // unit.
            parameter->setValueNotifyingHost (settings[id].getFloatValue());
        }

        return true;
    }

    // The data goes to a temporary file that then replaces the target, so a failed write doesn't
    // leave a half-written state file.
    bool writeFile (const juce::File& file, const juce::MemoryBlock& data)
    {
        if (file.replaceWithData (data.getData(), data.getSize()))
            return true;

        fail ("cannot write " + file.getFullPathName());
        return false;
    }

    // Returns null, without a message, for a file that can't be opened or isn't a WAV the format
    // can read.
    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        auto stream = file.createInputStream();

        if (stream == nullptr)
            return {};

        // With true, the stream is deleted if no reader can be made; otherwise the reader owns it.
        // Releasing it is therefore right in both cases.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        // An output stream opened on an existing file writes after its old contents, so the old
        // file has to go first.
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
        {
            fail ("cannot write " + file.getFullPathName());
            return false;
        }

        juce::WavAudioFormat wav;
        // At 32 bits JUCE writes floating-point samples, so values beyond -1 to 1 are not clipped
        // and small differences survive for compare.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) audio.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
        {
            fail ("cannot make a WAV writer for " + file.getFullPathName());
            return false;
        }

        stream.release();   // the writer owns it now
        // The writer is destroyed on return, which completes the WAV header with the final length.
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Loads the whole file into memory as float samples, whatever sample format the file has.
    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
    {
        juce::AudioBuffer<float> audio ((int) reader.numChannels, (int) reader.lengthInSamples);
        reader.read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    juce::String yesNo (bool value)
    {
        return value ? "yes" : "no";
    }
}

namespace HostCommands
{
    // Printed by the commands for a wrong argument count and by main for a missing or unknown
    // command, so new commands and options belong here too.
    const char* usage()
    {
        return "usage: TrevaskWindowsHost COMMAND ...\n"
               "  info BUNDLE                                  identity and parameters\n"
               "  process BUNDLE IN.wav OUT.wav [options]      render a file through the plug-in\n"
               "  save BUNDLE OUT.state [options]              write the host's state block\n"
               "  restore BUNDLE IN.state OUT.state            restore a state block, then save it again\n"
               "  editor BUNDLE SECONDS                        open the editor in a window\n"
               "  impulse OUT.wav SAMPLE_RATE SECONDS          write a stereo impulse (left 1, right 0.5)\n"
               "  compare A.wav B.wav TOLERANCE                largest sample difference, fails above TOLERANCE\n"
               "options: --set ID=NORMALISED  --block N  --bpm N  --tail SECONDS";
    }

    int info (const juce::StringArray& arguments)
    {
        if (arguments.size() != 1)
            return fail (usage());

        const auto loaded = loadPlugin (arguments[0], defaultSampleRate, defaultBlockSize);

        if (loaded == nullptr)
            return 1;

        const auto& description = loaded->description;
        auto& instance = *loaded->instance;

        std::cout << "name: " << description.name << "\n"
                  << "vendor: " << description.manufacturerName << "\n"
                  << "version: " << description.version << "\n"
                  << "category: " << description.category << "\n"
                  << "format: " << description.pluginFormatName << "\n"
                  << "instrument: " << yesNo (description.isInstrument) << "\n"
                  << "inputs: " << instance.getTotalNumInputChannels() << "\n"
                  << "outputs: " << instance.getTotalNumOutputChannels() << "\n"
                  << "midi input: " << yesNo (instance.acceptsMidi()) << "\n"
                  << "midi output: " << yesNo (instance.producesMidi()) << "\n"
                  << "editor: " << yesNo (instance.hasEditor()) << "\n"
                  << "parameters: " << instance.getParameters().size() << "\n";

        // Only Windows reads a module's version resource; elsewhere there is nothing to print.
        for (const auto& module : juce::File (arguments[0]).getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.vst3"))
            if (const auto version = module.getVersion(); version.isNotEmpty())
                std::cout << "module version: " << version << "\n";

        int midiControllerParameters = 0;

        for (auto* parameter : instance.getParameters())
        {
            // The VST3 wrapper adds thousands of these for MIDI controllers; count them only.
            if (parameter->getName (64).startsWith ("MIDI CC "))
            {
                ++midiControllerParameters;
                continue;
            }

            // Only hosted parameters have an ID to show; for another kind the cast gives null and
            // the listing prints "?". The default is printed as a normalised value.
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
            std::cout << "parameter " << parameter->getParameterIndex()
                      << ": id=" << (hosted != nullptr ? hosted->getParameterID() : juce::String ("?"))
                      << " name=" << parameter->getName (64)
                      << " default=" << juce::String (parameter->getDefaultValue(), 6)
                      << " steps=" << parameter->getNumSteps() << "\n";
        }

        std::cout << "midi controller parameters: " << midiControllerParameters << "\n";

        std::cout << std::flush;
        return 0;
    }

    // Renders offline in one pass. The input, padded with silence for the tail, sits in one buffer
    // that is overwritten block by block with the plug-in's output.
    int process (const juce::StringArray& arguments)
    {
        const auto options = parseOptions (arguments, 3);

        if (options.error.isNotEmpty())
            return fail (options.error);

        const auto reader = openWav (juce::File (options.positional[1]));

        if (reader == nullptr)
            return fail ("cannot read " + options.positional[1]);

        // The file's own rate is used for the plug-in and the output file, so nothing is
        // resampled.
        const auto sampleRate = reader->sampleRate;
        const auto loaded = loadPlugin (options.positional[0], sampleRate, options.blockSize);

        if (loaded == nullptr || ! applySettings (*loaded->instance, options.settings))
            return 1;

        auto& instance = *loaded->instance;
        TempoPlayHead playHead (options.bpm);
        instance.setPlayHead (&playHead);
        instance.prepareToPlay (sampleRate, options.blockSize);

        const auto input = readAll (*reader);
        // processBlock reads and writes the same buffer, so it needs room for the larger side: one
        // input and two outputs make two channels.
        const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        // One second at 48000 Hz with a tail of 0.5 gives 48000 + 24000 = 72000 samples.
        const auto length = input.getNumSamples() + (int) std::ceil (options.tailSeconds * sampleRate);

        juce::AudioBuffer<float> output (numChannels, length);
        // A new AudioBuffer is not zeroed. The tail and the channels the file doesn't fill must be
        // silent when they reach the plug-in.
        output.clear();

        // Surplus file channels are dropped. A mono file fills only the first channel and is not
        // copied to the others.
        for (int channel = 0; channel < juce::jmin (numChannels, input.getNumChannels()); ++channel)
            output.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

        juce::AudioBuffer<float> block (numChannels, options.blockSize);
        juce::MidiBuffer midi;

        for (int position = 0; position < length; position += options.blockSize)
        {
            // The last block may be short: 1200 samples in blocks of 512 run as 512, 512 and 176.
            const auto blockLength = juce::jmin (options.blockSize, length - position);
            // The final true keeps the allocated memory when the block shrinks. The old contents
            // needn't be kept, as the copy below overwrites them.
            block.setSize (numChannels, blockLength, false, false, true);

            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, output, channel, position, blockLength);

            // The plug-in may leave its own MIDI output in this buffer, which would otherwise come
            // back as input with the next block.
            midi.clear();
            instance.processBlock (block, midi);

            // Safe to write back in place, since this stretch has already been read as input and
            // later blocks read only beyond it.
            for (int channel = 0; channel < numChannels; ++channel)
                output.copyFrom (channel, position, block, channel, 0, blockLength);
        }

        instance.releaseResources();
        // The play head is a local that is destroyed before the plug-in, so the plug-in must not
        // keep a pointer to it.
        instance.setPlayHead (nullptr);

        if (! writeWav (juce::File (options.positional[2]), output, sampleRate))
            return 1;

        std::cout << "processed " << length << " samples in blocks of " << options.blockSize << std::endl;
        return 0;
    }

    int save (const juce::StringArray& arguments)
    {
        const auto options = parseOptions (arguments, 2);

        if (options.error.isNotEmpty())
            return fail (options.error);

        const auto loaded = loadPlugin (options.positional[0], defaultSampleRate, options.blockSize);

        // Set on the message thread, the values reach the plug-in's controller and processor at once.
        if (loaded == nullptr || ! applySettings (*loaded->instance, options.settings))
            return 1;

        // This is the block the hosting instance produces, which restore can hand back to
        // setStateInformation.
        juce::MemoryBlock state;
        loaded->instance->getStateInformation (state);

        if (! writeFile (juce::File (options.positional[1]), state))
            return 1;

        std::cout << "saved " << state.getSize() << " bytes" << std::endl;
        return 0;
    }

    int restore (const juce::StringArray& arguments)
    {
        if (arguments.size() != 3)
            return fail (usage());

        juce::MemoryBlock saved;

        // Read before the plug-in is loaded, so a wrong path fails without starting it.
        if (! juce::File (arguments[1]).loadFileAsData (saved))
            return fail ("cannot read " + arguments[1]);

        const auto loaded = loadPlugin (arguments[0], defaultSampleRate, defaultBlockSize);

        if (loaded == nullptr)
            return 1;

        loaded->instance->setStateInformation (saved.getData(), (int) saved.getSize());
        // setStateInformation returns no result, so saving again is what shows how much of the
        // state the plug-in took over.
        juce::MemoryBlock state;
        loaded->instance->getStateInformation (state);

        if (! writeFile (juce::File (arguments[2]), state))
            return 1;

        std::cout << "restored " << saved.getSize() << " bytes, saved " << state.getSize() << " bytes" << std::endl;
        return 0;
    }

    int editor (const juce::StringArray& arguments)
    {
        // Text that is not a number reads as 0 and so gets the usage as well.
        if (arguments.size() != 2 || arguments[1].getDoubleValue() <= 0.0)
            return fail (usage());

        const auto loaded = loadPlugin (arguments[0], defaultSampleRate, defaultBlockSize);

        if (loaded == nullptr)
            return 1;

        // The caller owns the editor, and it must be deleted before its plug-in. Being declared
        // after the loaded plug-in, it goes first on the early returns too.
        std::unique_ptr<juce::AudioProcessorEditor> editor (loaded->instance->createEditorIfNeeded());

        if (editor == nullptr)
            return fail ("the plug-in made no editor");

        // Taken before the window adopts the editor, so this is the size the editor chose for
        // itself.
        const auto width = editor->getWidth();
        const auto height = editor->getHeight();

        {
            juce::DocumentWindow window (loaded->description.name, juce::Colours::black, 0);
            window.setUsingNativeTitleBar (true);
            // Non-owned, because the unique_ptr above deletes the editor; true makes the window
            // fit the editor's size.
            window.setContentNonOwned (editor.get(), true);
            window.setTopLeftPosition (64, 64);

            // The pointer starts in the screen's middle, over the window's corner, whose tooltip
            // would then sit in every screenshot of it.
            juce::Desktop::setMousePosition ({ 0, 0 });
            window.setVisible (true);
            window.toFront (true);

            // Half a second of message handling lets the native window appear and settle before
            // its position is read.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

            if (window.getPeer() == nullptr)
                return fail ("the editor window has no native peer");

            // These are the bounds of the editor itself, without the title bar, in screen
            // coordinates.
            const auto screen = editor->getScreenBounds();
            std::cout << "editor: " << width << "x" << height
                      << " at " << screen.getX() << "," << screen.getY() << std::endl;

            // Messages must keep running for the editor to paint and respond; 2.5 seconds becomes
            // 2500 ms.
            juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (arguments[1].getDoubleValue() * 1000.0));
            // Detaches the editor while both still exist; the window is then destroyed at the end
            // of this scope, before the editor.
            window.clearContentComponent();
        }

        editor.reset();
        return 0;
    }

    int impulse (const juce::StringArray& arguments)
    {
        if (arguments.size() != 3)
            return fail (usage());

        const auto sampleRate = arguments[1].getDoubleValue();
        // The cast drops fractions: 48000 Hz for 0.00001 seconds is 0.48 samples, hence 0, which
        // the check below refuses.
        const auto length = (int) (sampleRate * arguments[2].getDoubleValue());

        if (sampleRate <= 0.0 || length < 1)
            return fail (usage());

        juce::AudioBuffer<float> audio (2, length);
        audio.clear();
        // The unequal levels make swapped or mixed channels visible in a render of this file.
        audio.setSample (0, 0, 1.0f);
        audio.setSample (1, 0, 0.5f);
        return writeWav (juce::File (arguments[0]), audio, sampleRate) ? 0 : 1;
    }

    int compare (const juce::StringArray& arguments)
    {
        if (arguments.size() != 3)
            return fail (usage());

        const auto first = openWav (juce::File (arguments[0]));
        const auto second = openWav (juce::File (arguments[1]));

        if (first == nullptr || second == nullptr)
            return fail ("cannot read " + (first == nullptr ? arguments[0] : arguments[1]));

        // Equal shapes are required because the loops below index both buffers with the first
        // one's channel and sample counts.
        if (first->numChannels != second->numChannels || first->lengthInSamples != second->lengthInSamples
            || first->sampleRate != second->sampleRate)
        {
            return fail ("the files differ in shape: " + juce::String (first->numChannels) + " channels, "
                         + juce::String (first->lengthInSamples) + " samples, " + juce::String (first->sampleRate) + " Hz against "
                         + juce::String (second->numChannels) + " channels, " + juce::String (second->lengthInSamples)
                         + " samples, " + juce::String (second->sampleRate) + " Hz");
        }

        const auto a = readAll (*first);
        const auto b = readAll (*second);
        float largestDifference = 0.0f;
        float peak = 0.0f;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
        {
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto x = a.getSample (channel, i);
                const auto y = b.getSample (channel, i);
                // A NaN would slip through jmax, since comparisons with it are false. Any
                // non-finite sample on either side therefore counts as an infinite difference,
                // even if both files have the same one.
                const auto difference = std::isfinite (x) && std::isfinite (y) ? std::abs (x - y) : std::numeric_limits<float>::infinity();
                largestDifference = juce::jmax (largestDifference, difference);
                peak = juce::jmax (peak, std::abs (x));
            }
        }

        std::cout << "largest difference " << largestDifference << ", peak " << peak
                  << ", " << a.getNumSamples() << " samples x " << a.getNumChannels() << " channels" << std::endl;

        // Two silent files agree trivially and would prove nothing about the processing.
        if (peak == 0.0f)
            return fail ("the first file is silent");

        // The limit is inclusive, so a tolerance of 0 passes only if all samples are equal.
        // Exceeding it gives status 1 with no further message; the line printed above holds the
        // figures.
        return largestDifference <= arguments[2].getFloatValue() ? 0 : 1;
    }
}
