#pragma once

#include <clap/clap.h>

#include <string>

/** A .clap file loaded as a host loads it: the library, its entry initialised with the file's
    path, and the plug-in factory. The entry is deinitialised and the library closed on destruction. */
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    /** Null when the file could not be loaded; error() says why. */
    const clap_plugin_factory* factory() const noexcept  { return pluginFactory; }
    const std::string& error() const noexcept            { return failure; }

private:
    void* library = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* pluginFactory = nullptr;
    std::string failure;
};
