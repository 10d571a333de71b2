/*
 * Picks a command by the first argument, runs it with the rest and returns its status; a missing
 * or unknown command prints the usage and returns 2.
 */
#include "HostCommands.h"

#include <iostream>
#include <map>

int main (int argc, char* argv[])
{
    // Lives until main returns, because hosting and the editor window need JUCE's message manager.
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    using Command = int (*) (const juce::StringArray&);
    const std::map<juce::String, Command> commands { { "info",    HostCommands::info },
                                                     { "process", HostCommands::process },
                                                     { "save",    HostCommands::save },
                                                     { "restore", HostCommands::restore },
                                                     { "editor",  HostCommands::editor },
                                                     { "impulse", HostCommands::impulse },
                                                     { "compare", HostCommands::compare } };

    const auto command = arguments.isEmpty() ? commands.end() : commands.find (arguments[0]);

    if (command == commands.end())
    {
        std::cerr << HostCommands::usage() << std::endl;
        return 2;
    }

    // Commands count from their own first argument, so the name has to go.
    arguments.remove (0);
    return command->second (arguments);
}
