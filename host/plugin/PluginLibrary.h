// A plug-in library loaded from a path, with its entry function resolved. The library stays
// loaded until the process ends: a plug-in may keep state meant to outlive its instances (shared
// module state, exit handlers), and unloading it would leave that state dangling or unreleased
// while the host is about to exit anyway.
#pragma once

#include "effect/HostRecord.h"

#include <string>

class PluginLibrary {
public:
    // Throws HostError when the library cannot be loaded or exports no entry function.
    explicit PluginLibrary(const std::string& path);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    MainEntry mainEntry() const { return entry; }
    // The exported name the entry was found under: main, or a longer name ending in PluginMain.
    const std::string& entryName() const { return entrySymbol; }
    const std::string& path() const { return libraryPath; }
    // Whether the library carries its own copy of our Win32 layer, whose windows the host's
    // window handles are; a library without it draws its editor some other way.
    bool carriesWindowLayer() const { return hasWindowLayer; }

private:
    std::string libraryPath;
    std::string entrySymbol;
    MainEntry entry = nullptr;
    bool hasWindowLayer = false;
};
