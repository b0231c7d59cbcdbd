// Windows and window classes as the layer keeps them.
#pragma once

#include "platform/api/Win32Api.h"
#include "platform/drawing/Surface.h"
#include "platform/objects/HandleTable.h"

#include <memory>
#include <string>
#include <vector>

namespace win32layer {

class Display;

struct WindowClass {
    std::string name;
    std::string key; // lower-case name: class names compare without case
    WNDCLASSA description{};
    ATOM atom = 0;
    int windowCount = 0;
    // A class the layer provides itself, such as "EDIT": never unregistered, not counted as a leak.
    bool builtIn = false;
};

// What a built-in window class keeps for each of its windows. Told apart by a kind rather than by
// run-time type information, which differs between the copies of the layer in one process.
class ClassState {
public:
    enum class Kind { edit, menu };
    explicit ClassState(Kind kind) : classKind(kind) {}
    virtual ~ClassState() = default;
    Kind kind() const { return classKind; }

private:
    Kind classKind;
};

// Window sizes are limited so that a client area never needs more than 64 MiB of pixels.
constexpr int maxWindowSide = 8192;
constexpr std::int64_t maxWindowPixels = std::int64_t{1} << 24;
inline void limitWindowSize(int& width, int& height) {
    width = width < 0 ? 0 : (width > maxWindowSide ? maxWindowSide : width);
    height = height < 0 ? 0 : (height > maxWindowSide ? maxWindowSide : height);
    if (width > 0 && static_cast<std::int64_t>(width) * height > maxWindowPixels) {
        height = static_cast<int>(maxWindowPixels / width);
    }
}

class Window : public LayerObject {
public:
    static constexpr ObjectKind objectKind = ObjectKind::window;
    Window() : LayerObject(objectKind) {}

    std::uintptr_t parent = 0;
    std::vector<std::uintptr_t> children; // back to front
    std::string classKey;
    HINSTANCE classInstance = nullptr;
    WNDPROC procedure = nullptr;
    HBRUSH classBrush = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    // Relative to the parent's client area; on the screen for a top-level window. The client area
    // is the whole window: the layer draws no frames.
    PixelRect rect;
    Surface client;
    PixelRect invalid;
    bool eraseNeeded = false;
    bool destroying = false;
    std::unique_ptr<ClassState> classState;
    // The display the window lives on, told of its changes: the in-memory screen, or the display
    // server for a window made inside a window of another program (foreignParent, the server's id
    // of it), its children and its menus. Null once that server's connection closed under it.
    Display* display = nullptr;
    std::uint64_t foreignParent = 0;
    // Drawn into since its pixels last went to its display.
    bool touched = false;

    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool isChild() const { return (style & WS_CHILD) != 0; }
    // The top of a chain of the layer's windows: a top-level window or one inside a foreign window.
    bool isRoot() const { return !isChild() || foreignParent != 0; }
    // The class state when it is of the kind T keeps, null otherwise.
    template <typename T> T* stateAs() const {
        return classState && classState->kind() == T::stateKind ? static_cast<T*>(classState.get())
                                                                : nullptr;
    }
    PixelRect clientRect() const { return {0, 0, rect.right - rect.left, rect.bottom - rect.top}; }
};

} // namespace win32layer
