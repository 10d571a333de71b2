/*
 * Runs one WAV command per process: the first argument selects a function from a map, and the
 * function's return value becomes the exit status. An unknown name prints the usage to standard
 * error and exits with 2, or with 0 for --help.
 */
#include "WavCommands.h"

#include <iostream>
#include <map>

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const std::map<juce::String, int (*) (const juce::StringArray&)> commands { { "compare", WavCommands::compare },
                                                                               { "onsets", WavCommands::onsets },
                                                                               { "peak", WavCommands::peak },
                                                                               { "highband", WavCommands::highband },
                                                                               { "scale", WavCommands::scale },
                                                                               { "click", WavCommands::click },
                                                                               { "noise", WavCommands::noise },
                                                                               { "sine", WavCommands::sine } };

    // With no arguments, index 0 gives an empty string, which matches no command and so leads to
    // the usage.
    const auto command = commands.find (arguments[0]);

    if (command == commands.end())
    {
        std::cerr << WavCommands::usage();
        return arguments[0] == "--help" ? 0 : 2;
    }

    // The commands count their operands from 0, so their own name has to go first.
    arguments.remove (0);
    return command->second (arguments);
}
