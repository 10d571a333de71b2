/*
 * Loads a CLAP library on Windows or a dlopen platform, checks and initialises its entry, and
 * fetches the plug-in factory. Each step depends on the one before; the first that fails leaves a
 * message in failure and the factory null. The destructor undoes just the steps that succeeded.
 */
#include "ClapModule.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
    void* openLibrary (const std::string& path)
    {
       #if defined (_WIN32)
        return static_cast<void*> (LoadLibraryA (path.c_str()));
       #else
        // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and
        // RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded
        // afterwards.
        return dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
       #endif
    }

    const clap_plugin_entry* findEntry (void* library)
    {
       #if defined (_WIN32)
        return reinterpret_cast<const clap_plugin_entry*> (GetProcAddress (static_cast<HMODULE> (library), "clap_entry"));
       #else
        return static_cast<const clap_plugin_entry*> (dlsym (library, "clap_entry"));
       #endif
    }

    void closeLibrary (void* library)
    {
       #if defined (_WIN32)
        FreeLibrary (static_cast<HMODULE> (library));
       #else
        dlclose (library);
       #endif
    }

    std::string lastLibraryError()
    {
       #if defined (_WIN32)
        return "error " + std::to_string (GetLastError());
       #else
        const auto* text = dlerror();
        return text != nullptr ? text : "unknown error";
       #endif
    }
}

ClapModule::ClapModule (const std::string& path)
{
    library = openLibrary (path);

    if (library == nullptr)
    {
        failure = "cannot load " + path + ": " + lastLibraryError();
        return;
    }

    entry = findEntry (library);

    if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version))
    {
        failure = path + " has no compatible clap_entry";
        // Cleared so that the destructor does not call deinit on an entry that was never
        // initialised. The library pointer stays set and is still closed.
        entry = nullptr;
        return;
    }

    if (! entry->init (path.c_str()))
    {
        failure = "the entry of " + path + " did not initialise";
        entry = nullptr;
        return;
    }

    pluginFactory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (pluginFactory == nullptr)
        failure = path + " has no plug-in factory";
}

ClapModule::~ClapModule()
{
    // deinit is code inside the library, so it has to run before the library is closed.
    if (entry != nullptr)
        entry->deinit();

    if (library != nullptr)
        closeLibrary (library);
}
