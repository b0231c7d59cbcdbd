// USER32 calls for a window's lifetime and its data: creating and destroying windows, their
// long values and their texts.
#include "platform/api/WindowCallSupport.h"
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace win32layer;

namespace {

constexpr int defaultWidth = 640;
constexpr int defaultHeight = 480;

void collectSubtree(Layer& layer, std::uintptr_t handle, std::vector<std::uintptr_t>& out) {
    Window* window = layer.window(handle);
    if (!window) {
        return;
    }
    out.push_back(handle);
    for (std::uintptr_t child : window->children) {
        collectSubtree(layer, child, out);
    }
}

// Takes a window and whatever children it still has out of the layer.
void removeWindow(Layer& layer, std::uintptr_t handle) {
    Window* window = layer.window(handle);
    if (!window) {
        return;
    }
    const std::vector<std::uintptr_t> children = window->children;
    for (std::uintptr_t child : children) {
        removeWindow(layer, child);
    }
    std::vector<std::uintptr_t>& siblings = layer.siblingsOf(*window);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    if (auto found = layer.classes.find(window->classKey); found != layer.classes.end()) {
        --found->second.windowCount;
    }
    if (layer.focus == handle) {
        layer.focus = 0;
        layer.focusMoved(handle, 0);
    }
    layer.queue.erase(
        std::remove_if(layer.queue.begin(), layer.queue.end(),
                       [handle](const MSG& m) { return handleValue(m.hwnd) == handle; }),
        layer.queue.end());
    layer.tellDestroyed(handle, *window);
    layer.table.remove(handle);
}

// Where a new window goes: into one of our windows, into a host's window on its display server
// (a foreign parent), or at the top level.
struct ParentPlace {
    bool child = false;
    Window* parentWindow = nullptr;
    bool foreignParent = false;
};

// Finds the parent of a new window; false when it cannot take one: a child needs a parent, and a
// parent must be a live window of ours or a host's window on a display server we reach.
bool findParent(Layer& layer, DWORD style, HWND parent, ParentPlace& place) {
    place.child = (style & WS_CHILD) != 0;
    place.parentWindow = layer.window(parent);
    // A parent that is not ours is a host's window on its display server.
    place.foreignParent = place.child && parent && !place.parentWindow && layer.openServerDisplay();
    const bool parentFound = place.parentWindow || place.foreignParent;
    if ((place.child || parent) && !parentFound) {
        return false;
    }
    return !(place.parentWindow && place.parentWindow->destroying);
}

void applyDefaultsAndLimits(int& x, int& y, int& width, int& height) {
    if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = defaultWidth;
        height = defaultHeight;
    }
    limitWindowSize(width, height);
}

// The window as the creation messages will describe it, with its class's procedure and background.
std::unique_ptr<Window> newWindow(Layer& layer, const CREATESTRUCTA& create,
                                  const WindowClass& windowClass, const ParentPlace& place) {
    auto window = std::make_unique<Window>();
    const std::uintptr_t parent = handleValue(create.hwndParent); // zero unless a child
    window->parent = place.foreignParent ? 0 : parent;
    window->foreignParent = place.foreignParent ? static_cast<std::uint64_t>(parent) : 0;
    window->display = layer.displayFor(place.parentWindow, place.foreignParent);
    window->classKey = windowClass.key;
    window->procedure = windowClass.description.lpfnWndProc;
    window->classBrush = windowClass.description.hbrBackground;
    window->instance = create.hInstance;
    window->id =
        place.child ? static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(create.hMenu)) : 0;
    window->style = static_cast<DWORD>(create.style);
    window->exStyle = create.dwExStyle;
    window->rect = {create.x, create.y, static_cast<std::int64_t>(create.x) + create.cx,
                    static_cast<std::int64_t>(create.y) + create.cy};
    window->client = Surface(create.cx, create.cy, false, monoWhite);
    return window;
}

// Enters the window into the handle table, its class's count and its parent's children (or the
// top-level windows), and tells the display; 0 when the table is full.
std::uintptr_t insertWindow(Layer& layer, std::unique_ptr<Window> window, WindowClass& windowClass,
                            const ParentPlace& place) {
    const std::uintptr_t handle = layer.table.insert(std::move(window));
    if (!handle) {
        return 0;
    }
    ++windowClass.windowCount;
    if (place.child && place.parentWindow) {
        place.parentWindow->children.push_back(handle);
    } else {
        layer.topLevelWindows.push_back(handle);
    }
    layer.tellCreated(handle, *layer.window(handle));
    return handle;
}

// WM_NCCREATE, then WM_CREATE; a window whose procedure refuses either is destroyed again.
bool sendCreationMessages(std::unique_lock<SpinMutex>& guard, std::uintptr_t handle,
                          CREATESTRUCTA& create) {
    const auto lParam = reinterpret_cast<LPARAM>(&create);
    if (!callProcedure(guard, handle, WM_NCCREATE, 0, lParam) ||
        callProcedure(guard, handle, WM_CREATE, 0, lParam) == -1) {
        guard.unlock();
        DestroyWindow(asHandle<HWND>(handle));
        return false;
    }
    return true;
}

// A window created visible (or made visible while it was created) waits for its first paint.
void showIfVisible(Layer& layer, std::uintptr_t handle) {
    if (Window* window = layer.window(handle); window && window->visible()) {
        layer.invalidate(*window, nullptr, true);
        layer.tellVisibility(handle, *window, true);
    }
}

} // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    if (!validName(className)) {
        return nullptr;
    }
    auto [layer, guard] = lockLayer();
    WindowClass* windowClass = findClass(layer, className, instance);
    ParentPlace place;
    const bool parentUsable = findParent(layer, style, parent, place);
    if (!windowClass || !parentUsable) {
        return nullptr;
    }
    applyDefaultsAndLimits(x, y, width, height);
    CREATESTRUCTA create{param,     instance, menu, place.child ? parent : nullptr, height,
                         width,     y,        x,    static_cast<LONG>(style),       windowName,
                         className, exStyle};
    const std::uintptr_t handle =
        insertWindow(layer, newWindow(layer, create, *windowClass, place), *windowClass, place);
    if (!handle || !sendCreationMessages(guard, handle, create)) {
        return nullptr;
    }
    showIfVisible(layer, handle);
    return layer.window(handle) ? asHandle<HWND>(handle) : nullptr;
}

BOOL DestroyWindow(HWND handle) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window || window->destroying) {
        return FALSE;
    }
    std::vector<std::uintptr_t> subtree;
    collectSubtree(layer, handleValue(handle), subtree);
    for (std::uintptr_t member : subtree) {
        layer.window(member)->destroying = true;
    }
    if (std::find(subtree.begin(), subtree.end(), layer.focus) != subtree.end()) {
        const std::uintptr_t focused = std::exchange(layer.focus, 0);
        layer.focusMoved(focused, 0);
        callProcedure(guard, focused, WM_KILLFOCUS, 0, 0);
    }
    if (Window* destroyed = layer.window(handle)) {
        layer.tellVisibility(handleValue(handle), *destroyed, false);
    }
    // The window hears of its destruction before its children do; the final message goes to the
    // children first.
    for (std::uintptr_t member : subtree) {
        callProcedure(guard, member, WM_DESTROY, 0, 0);
    }
    for (auto member = subtree.rbegin(); member != subtree.rend(); ++member) {
        callProcedure(guard, *member, WM_NCDESTROY, 0, 0);
    }
    removeWindow(layer, handleValue(handle));
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    auto [layer, guard] = lockLayer();
    return layer.window(handle) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_USERDATA:
        return window->userData;
    case GWLP_ID:
        return window->id;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        return static_cast<LONG_PTR>(window->parent);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(window->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(window->exStyle));
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: {
        if (!value) {
            return 0;
        }
        const WNDPROC previous = window->procedure;
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return reinterpret_cast<LONG_PTR>(previous);
    }
    case GWLP_USERDATA:
        return std::exchange(window->userData, value);
    case GWLP_ID:
        return std::exchange(window->id, value);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(
            static_cast<LONG>(std::exchange(window->style, static_cast<DWORD>(value))));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(
            static_cast<LONG>(std::exchange(window->exStyle, static_cast<DWORD>(value))));
    default:
        return 0;
    }
}

LONG GetWindowLongA(HWND handle, int index) {
    // A procedure address does not fit a 32-bit value on 64-bit systems; the Ptr form serves it.
    if (index == GWL_WNDPROC && sizeof(LONG_PTR) > sizeof(LONG)) {
        return 0;
    }
    return static_cast<LONG>(GetWindowLongPtrA(handle, index));
}

LONG SetWindowLongA(HWND handle, int index, LONG value) {
    if (index == GWL_WNDPROC && sizeof(LONG_PTR) > sizeof(LONG)) {
        return 0;
    }
    return static_cast<LONG>(SetWindowLongPtrA(handle, index, static_cast<LONG_PTR>(value)));
}

int GetWindowTextA(HWND handle, LPSTR text, int capacity) {
    if (!text || capacity <= 0) {
        return 0;
    }
    text[0] = '\0';
    return static_cast<int>(SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                         reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND handle) {
    return static_cast<int>(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND handle, LPCSTR text) {
    return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}
