// USER32 calls for window placement, z-order and keyboard focus.
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <algorithm>
#include <utility>

using namespace win32layer;

namespace {

// GetSystemMetrics returns this for both dialog frame metrics.
constexpr int dialogFrameSize = 3;

// Moves the window to the end of its sibling list, which puts it on top of its siblings; a window
// missing from the list is simply appended.
void raise(Layer& layer, std::uintptr_t handle, const Window& window) {
    std::vector<std::uintptr_t>& siblings = layer.siblingsOf(window);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    siblings.push_back(handle);
}

// A handle that is no window of ours but, while windows of ours are on a display server, another
// program's window there; 0 otherwise.
std::uint64_t foreignWindow(Layer& layer, HWND handle) {
    return handle && !layer.window(handle) && layer.serverDisplay
               ? static_cast<std::uint64_t>(handleValue(handle))
               : 0;
}

// Gives a foreign window's top-left corner on the screen. False for our own windows, when no
// server is attached, or when the server reports no rectangle for the handle.
bool foreignOrigin(Layer& layer, HWND handle, POINT& origin) {
    const std::uint64_t foreign = foreignWindow(layer, handle);
    PixelRect screen;
    if (!foreign || !layer.serverDisplay->foreignRect(foreign, screen)) {
        return false;
    }
    origin = {static_cast<LONG>(screen.left), static_cast<LONG>(screen.top)};
    return true;
}

} // namespace

// A window of ours held in a host's window answers with that foreign parent ahead of its own
// parent; top-level windows give null.
HWND GetParent(HWND handle) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        const std::uint64_t foreign = foreignWindow(layer, handle);
        return foreign ? asHandle<HWND>(static_cast<std::uintptr_t>(
                             layer.serverDisplay->foreignParent(foreign)))
                       : nullptr;
    }
    if (window->foreignParent) {
        return asHandle<HWND>(static_cast<std::uintptr_t>(window->foreignParent));
    }
    return window->isChild() ? asHandle<HWND>(window->parent) : nullptr;
}

BOOL GetWindowRect(HWND handle, LPRECT rect) {
    auto [layer, guard, window] = lockWindow(handle);
    // A foreign window's rectangle comes from the server, while our own windows' rectangles come
    // from the layer in screen coordinates.
    PixelRect foreign;
    if (!window && rect && foreignWindow(layer, handle) &&
        layer.serverDisplay->foreignRect(foreignWindow(layer, handle), foreign)) {
        *rect = {static_cast<LONG>(foreign.left), static_cast<LONG>(foreign.top),
                 static_cast<LONG>(foreign.right), static_cast<LONG>(foreign.bottom)};
        return TRUE;
    }
    if (!window || !rect) {
        return FALSE;
    }
    const PixelRect screen = layer.screenRect(*window);
    *rect = {static_cast<LONG>(screen.left), static_cast<LONG>(screen.top),
             static_cast<LONG>(screen.right), static_cast<LONG>(screen.bottom)};
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window || !rect) {
        return FALSE;
    }
    // Client coordinates start at 0,0; only the size comes from the client rect.
    const PixelRect client = window->clientRect();
    *rect = {0, 0, static_cast<LONG>(client.right), static_cast<LONG>(client.bottom)};
    return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        // A host's window holding ours may be resized; where it lies is the host's business.
        const std::uint64_t foreign = foreignWindow(layer, handle);
        return foreign && !(flags & SWP_NOSIZE) &&
                       layer.serverDisplay->resizeForeign(foreign, width, height)
                   ? TRUE
                   : FALSE;
    }
    const std::uintptr_t self = handleValue(handle);
    // Moving keeps the size. Sizing goes through limitWindowSize, and only a real change of size
    // resizes the client bitmap, clips the invalid area to it, and invalidates everything with
    // erase.
    if (!(flags & SWP_NOMOVE)) {
        window->rect = window->rect.offset(x - window->rect.left, y - window->rect.top);
    }
    bool resized = false;
    if (!(flags & SWP_NOSIZE)) {
        limitWindowSize(width, height);
        resized = width != window->client.width || height != window->client.height;
        window->rect.right = window->rect.left + width;
        window->rect.bottom = window->rect.top + height;
        if (resized) {
            window->client.resize(width, height, monoWhite);
            window->invalid = window->invalid.intersect(window->clientRect());
            layer.invalidate(*window, nullptr, true);
        }
    }
    // Only a null insertAfter raises the window; any other value leaves the z-order as it is.
    if (!(flags & SWP_NOZORDER) && !insertAfter) {
        raise(layer, self, *window);
    }
    const bool wasVisible = window->visible();
    if (flags & SWP_SHOWWINDOW) {
        window->style |= WS_VISIBLE;
    }
    if (flags & SWP_HIDEWINDOW) {
        window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    // Becoming visible invalidates the whole window so that it is painted once shown.
    if (window->visible() != wasVisible) {
        layer.tellVisibility(self, *window, window->visible());
        if (window->visible()) {
            layer.invalidate(*window, nullptr, true);
        }
    }
    // The layer is told of the move on every call, even when nothing moved. WM_SIZE comes last,
    // after all state is updated, and carries the new size.
    layer.tellMoved(self, *window);
    if (resized) {
        layer.callProcedure(guard, self, WM_SIZE, 0, MAKELPARAM(width, height));
    }
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    auto [layer, guard] = lockLayer();
    Window* source = layer.window(from);
    Window* destination = layer.window(to);
    // A null from or to stands for the screen, with origin 0,0. For example, mapping from a window
    // whose client area starts at 100,50 to the screen gives dx 100 and dy 50, and every point is
    // shifted by that amount.
    POINT origin{0, 0}, target{0, 0};
    if ((from && !source && !foreignOrigin(layer, from, origin)) ||
        (to && !destination && !foreignOrigin(layer, to, target)) || (!points && count > 0)) {
        return 0;
    }
    if (source) {
        origin = layer.clientOrigin(*source);
    }
    if (destination) {
        target = layer.clientOrigin(*destination);
    }
    // The differences are computed in 64 bits and then narrowed back to LONG.
    const LONG dx = static_cast<LONG>(static_cast<std::int64_t>(origin.x) - target.x),
               dy = static_cast<LONG>(static_cast<std::int64_t>(origin.y) - target.y);
    for (UINT i = 0; i < count; ++i) {
        points[i].x = static_cast<LONG>(static_cast<std::int64_t>(points[i].x) + dx);
        points[i].y = static_cast<LONG>(static_cast<std::int64_t>(points[i].y) + dy);
    }
    // The result packs the low 16 bits of dx into the low word and of dy into the high word.
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL BringWindowToTop(HWND handle) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        return FALSE;
    }
    raise(layer, handleValue(handle), *window);
    return TRUE;
}

// Walks from the window up through its parents. Any hidden window or missing parent gives FALSE,
// and reaching a visible root gives TRUE.
BOOL IsWindowVisible(HWND handle) {
    auto [layer, guard] = lockLayer();
    for (Window* window = layer.window(handle); window;
         window = window->isRoot() ? nullptr : layer.window(window->parent)) {
        if (!window->visible()) {
            return FALSE;
        }
        if (window->isRoot()) {
            return TRUE;
        }
    }
    return FALSE;
}

// A null handle removes the focus. Setting the focus the window already has returns it and sends
// no messages.
HWND SetFocus(HWND handle) {
    auto [layer, guard] = lockLayer();
    const std::uintptr_t next = handleValue(handle);
    if (handle && !layer.window(handle)) {
        return nullptr;
    }
    const std::uintptr_t previous = layer.focus;
    if (previous == next) {
        return asHandle<HWND>(previous);
    }
    layer.focus = next;
    // focus changes before any message is sent, and WM_SETFOCUS goes out only if the WM_KILLFOCUS
    // handler left the focus on next.
    layer.focusMoved(previous, next);
    if (previous) {
        layer.callProcedure(guard, previous, WM_KILLFOCUS, static_cast<WPARAM>(next), 0);
    }
    if (next && layer.focus == next) {
        layer.callProcedure(guard, next, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
    }
    return asHandle<HWND>(previous);
}

HWND GetFocus() {
    auto [layer, guard] = lockLayer();
    return asHandle<HWND>(layer.focus);
}

// Any other metric gives 0.
int GetSystemMetrics(int index) {
    auto [layer, guard] = lockLayer();
    switch (index) {
    case SM_CXSCREEN:
        return layer.screenWidth();
    case SM_CYSCREEN:
        return layer.screenHeight();
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return dialogFrameSize;
    default:
        return 0;
    }
}
