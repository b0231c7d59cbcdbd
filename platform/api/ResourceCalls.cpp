// Resources and system objects: LoadBitmapA, LoadCursorA, GetSysColorBrush, GetSysColor.
#include "platform/objects/BitmapResources.h"
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

using namespace win32layer;

namespace {

constexpr std::uintptr_t firstSystemCursor = 32512;
constexpr std::uintptr_t lastSystemCursor = 32651;

} // namespace

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    // Only numbered resources are built into modules.
    if (!instance || !name || !IS_INTRESOURCE(name)) {
        return nullptr;
    }
    const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    auto [layer, guard] = lockLayer();
    // Every bitmap is an object of its own; they share the decoded pixels until one is drawn into.
    std::shared_ptr<const Surface> pixels = decodedResource(layer.moduleBitmaps, instance, id);
    if (!pixels) {
        return nullptr;
    }
    return asHandle<HBITMAP>(layer.table.insert(std::make_unique<Bitmap>(std::move(pixels))));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    if (instance || !IS_INTRESOURCE(name) || id < firstSystemCursor || id > lastSystemCursor) {
        return nullptr;
    }
    auto [layer, guard] = lockLayer();
    return asHandle<HCURSOR>(layer.arrowCursor);
}

HBRUSH GetSysColorBrush(int index) {
    auto [layer, guard] = lockLayer();
    return asHandle<HBRUSH>(layer.systemColorBrush(index));
}

DWORD GetSysColor(int index) {
    return systemColor(index);
}
