// The plug-in library under test, loaded once with LoadLibraryA and kept for the whole run, as a
// host keeps it.
#pragma once

#include "effect/HostRecord.h"

#include <windows.h>

namespace testhost {

class PluginLibrary {
public:
    // The library named in the settings; null handle and entries when it does not load.
    static PluginLibrary& instance();

    HMODULE handle() const { return module; }
    MainEntry mainByName() const { return byName; }
    MainEntry mainByOrdinal() const { return byOrdinal; }

private:
    PluginLibrary();

    HMODULE module = nullptr;
    MainEntry byName = nullptr;
    MainEntry byOrdinal = nullptr;
};

} // namespace testhost
