/*
 * Keeps the layer's registry of bitmap tables built into loaded modules and decodes their .bmp
 * bytes on demand. Registering and unregistering take the layer's lock. decodedResource expects
 * that lock to be held already, finds the table by module and id, and caches each decoded Surface
 * as a weak_ptr. Bitmaps loaded from the same resource therefore share one copy until the last of
 * them lets go.
 */
#include "platform/objects/BitmapResources.h"

#include "platform/drawing/BmpDecoder.h"
#include "platform/objects/Layer.h"

#include <algorithm>

namespace win32layer {

void registerEmbeddedBitmaps(HINSTANCE module, const EmbeddedBitmap* table, std::size_t count) {
    Layer& layer = Layer::instance();
    auto guard = layer.lock();
    layer.moduleBitmaps.push_back({module, table, count, {}});
}

void unregisterEmbeddedBitmaps(const EmbeddedBitmap* table) {
    Layer& layer = Layer::instance();
    auto guard = layer.lock();
    auto& all = layer.moduleBitmaps;
    // Entries are matched by table pointer, not by module, so every entry registered with this
    // table goes.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [table](const ModuleBitmaps& entry) { return entry.table == table; }),
              all.end());
}

std::shared_ptr<const Surface> decodedResource(std::vector<ModuleBitmaps>& modules,
                                               HINSTANCE module, int id) {
    for (ModuleBitmaps& entry : modules) {
        if (entry.module != module) {
            continue;
        }
        for (std::size_t i = 0; i < entry.count; ++i) {
            if (entry.table[i].id != id) {
                continue;
            }
            // The cache is sized at first use. resize keeps existing weak pointers, so later calls
            // lose nothing.
            entry.decoded.resize(entry.count);
            // An expired pointer means every bitmap that read these pixels is gone, so the
            // resource is decoded afresh.
            if (auto pixels = entry.decoded[i].lock()) {
                return pixels;
            }
            // The module's bytes are read under the lock that keeps the module registered.
            auto pixels = std::make_shared<Surface>();
            if (!decodeBmp(entry.table[i].data, entry.table[i].size, *pixels)) {
                // A damaged resource is not cached, so each later load tries the decode again.
                return nullptr;
            }
            entry.decoded[i] = pixels;
            return pixels;
        }
    }
    return nullptr;
}

} // namespace win32layer
