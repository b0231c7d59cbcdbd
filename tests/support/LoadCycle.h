// The plug-in library as a host's scan uses it, and as a user's inserting and removing it does:
// loaded by path, its main called, the effect opened (and its editor opened, idled and closed),
// the effect closed and the library unloaded.
#pragma once

#include "effect/HostRecord.h"

#include <cstdint>
#include <string>

enum class EditorUse {
    none,
    inMemory, // in a window of the layer's own that the host made (hosts that link the layer)
    onServer, // inside a host window on the X server that DISPLAY names
};

// The library, loaded by path (dlopen) for as long as the object lives.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle != nullptr && entry != nullptr; }
    // A new effect through main, opened and set up as hosts do; null when main fails.
    HostRecord* createEffect();

private:
    void* handle = nullptr;
    MainEntry entry = nullptr;
};

HostValue sendOpcode(HostRecord* record, std::int32_t opcode, HostValue value = 0,
                     void* data = nullptr);
// Opens the editor in the parent window (a handle of the layer's, or an X window id), idles it a
// few times and closes it; false when it did not open.
bool openIdleAndCloseEditor(HostRecord* record, void* parent);
// Closes the effect; the record is gone afterwards.
void closeEffect(HostRecord* record);

// One whole cycle from load to unload, with the editor opened in the parent unless the use is
// none; false when a step failed.
bool runLoadCycle(const std::string& path, EditorUse editor, void* parent = nullptr);
