#include "host/plugin/PluginLibrary.h"

#include "host/HostError.h"
#include "host/plugin/LibraryFile.h"
#include "host/system/ExitGuard.h"
#include "platform/objects/LayerMarker.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32

void* openLibrary(const std::string& path, std::string& failure) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        failure = "system error " + std::to_string(GetLastError());
    }
    return reinterpret_cast<void*>(module);
}

void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

#else

void* openLibrary(const std::string& path, std::string& failure) {
    // A path without a slash would make the loader search the system's library directories.
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        failure = reason != nullptr ? reason : "unknown loader error";
    }
    return handle;
}

void* findSymbol(void* handle, const char* name) {
    dlerror();
    return dlsym(handle, name);
}

#endif

constexpr const char* longEntrySuffix = "PluginMain";

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Many libraries export their entry only under a longer name ending in PluginMain; main comes
// first when both exist. Among several long names the alphabetically first wins, so the choice
// never depends on how the linker ordered the table.
std::vector<std::string> entryCandidates(const LibraryFile& file) {
    std::vector<std::string> candidates{"main"};
    std::vector<std::string> longNames;
#ifndef _WIN32
    for (const std::string& name : file.exportedFunctions) {
        if (name.size() > std::string(longEntrySuffix).size() && endsWith(name, longEntrySuffix)) {
            longNames.push_back(name);
        }
    }
#else
    (void)file;
#endif
    std::sort(longNames.begin(), longNames.end());
    candidates.insert(candidates.end(), longNames.begin(), longNames.end());
    return candidates;
}

} // namespace

PluginLibrary::PluginLibrary(const std::string& path) : libraryPath(path) {
    std::string failure;
    void* handle = nullptr;
    {
        // Loading runs the library's own initialisation code.
        const exitguard::Phase phase("loading");
        const exitguard::InsidePlugin inside;
        handle = openLibrary(path, failure);
    }
    if (handle == nullptr) {
        throw HostError("cannot load plug-in library " + path + ": " + failure);
    }
    const LibraryFile file = readLibraryFile(path);
    for (const std::string& name : entryCandidates(file)) {
        entry = reinterpret_cast<MainEntry>(findSymbol(handle, name.c_str()));
        if (entry != nullptr) {
            entrySymbol = name;
            break;
        }
    }
    if (entry == nullptr) {
        throw HostError(path +
                        " is not a plug-in library: it exports no function named main, nor one "
                        "whose name ends in " +
                        longEntrySuffix);
    }
    hasWindowLayer = file.hasSection(BRISOLEN_LAYER_SECTION);
}
