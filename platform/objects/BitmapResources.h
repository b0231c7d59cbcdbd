// Bitmap resources built into a module, decoded once and shared (platform/drawing/BmpDecoder.h
// reads their .bmp bytes).
#pragma once

#include "platform/api/Win32Api.h"
#include "platform/drawing/Surface.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace win32layer {

struct EmbeddedBitmap {
    int id;
    const unsigned char* data;
    std::size_t size;
};

struct ModuleBitmaps {
    HINSTANCE module;
    const EmbeddedBitmap* table;
    std::size_t count;
    // The decoded pixels of each resource while some bitmap loaded from it reads them; they go
    // with the last such bitmap.
    std::vector<std::weak_ptr<const Surface>> decoded;
};

// Called by the code that the build generates for each module that carries bitmaps, when the
// module is loaded and when it is unloaded.
void registerEmbeddedBitmaps(HINSTANCE module, const EmbeddedBitmap* table, std::size_t count);
void unregisterEmbeddedBitmaps(const EmbeddedBitmap* table);

// The pixels of a bitmap resource of a module, decoded once and shared by every bitmap loaded from
// it; null when the module has no such resource or its data is damaged. The caller holds the lock.
std::shared_ptr<const Surface> decodedResource(std::vector<ModuleBitmaps>& modules,
                                               HINSTANCE module, int id);

} // namespace win32layer
