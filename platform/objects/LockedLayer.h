// The preamble of every call of the Win32 surface: the process's layer, locked for the length of
// the call, and the object the call's handle names. Use it with a structured binding,
//     auto [layer, guard, context] = lockDc(dc);
// so that the call reads the layer, may release the guard early (before a window procedure runs)
// and finds the device context or window null when the handle names none or no longer does.
#pragma once

#include "platform/objects/Layer.h"

#include <mutex>
#include <utility>

namespace win32layer {

struct LockedLayer {
    Layer& layer;
    std::unique_lock<SpinMutex> guard;
};

struct LockedDc {
    Layer& layer;
    std::unique_lock<SpinMutex> guard;
    DeviceContext* context;
};

struct LockedWindow {
    Layer& layer;
    std::unique_lock<SpinMutex> guard;
    Window* window;
};

inline LockedLayer lockLayer() {
    Layer& layer = Layer::instance();
    return {layer, layer.lock()};
}

inline LockedDc lockDc(HDC dc) {
    auto [layer, guard] = lockLayer();
    DeviceContext* context = layer.dc(dc);
    return {layer, std::move(guard), context};
}

template <typename Handle> LockedWindow lockWindow(Handle handle) {
    auto [layer, guard] = lockLayer();
    Window* window = layer.window(handle);
    return {layer, std::move(guard), window};
}

} // namespace win32layer
