// USER32 calls for painting: invalid areas, paint messages and window device contexts.
#include "platform/api/WindowCallSupport.h"
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace win32layer;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    // A null handle invalidates every top-level window, and a null rect means the whole window.
    // The erase flag is stored for BeginPaint and GetUpdateRect to act on.
    auto [layer, guard] = lockLayer();
    PixelRect area;
    if (rect) {
        area = {rect->left, rect->top, rect->right, rect->bottom};
    }
    if (!handle) {
        for (std::uintptr_t top : layer.topLevelWindows) {
            layer.invalidate(*layer.window(top), rect ? &area : nullptr, erase != FALSE);
        }
        return TRUE;
    }
    Window* window = layer.window(handle);
    if (!window) {
        return FALSE;
    }
    layer.invalidate(*window, rect ? &area : nullptr, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT* rect) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        return FALSE;
    }
    // The update area is kept as one rectangle: only a rectangle that covers it validates it.
    const PixelRect area =
        rect ? PixelRect{rect->left, rect->top, rect->right, rect->bottom} : window->clientRect();
    // The intersection equals the invalid area exactly when the given area covers it. For example,
    // with invalid area 10,10-50,50, the rect 0,0-100,100 validates it, while 0,0-30,30 leaves all
    // of it invalid.
    if (area.intersect(window->invalid).left == window->invalid.left &&
        area.intersect(window->invalid).right == window->invalid.right &&
        area.intersect(window->invalid).top == window->invalid.top &&
        area.intersect(window->invalid).bottom == window->invalid.bottom) {
        window->invalid = {};
        window->eraseNeeded = false;
    }
    return TRUE;
}

// Paints at once by calling the procedure directly, not through the queue. This happens only when
// something is invalid and the window's own style is visible.
BOOL UpdateWindow(HWND handle) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        return FALSE;
    }
    if (!window->invalid.empty() && window->visible()) {
        callProcedure(guard, handleValue(handle), WM_PAINT, 0, 0);
    }
    return TRUE;
}

// Reports the invalid area clipped to the client area without validating it. When erase is set and
// an erase is pending, the background is erased once through a temporary window device context.
BOOL GetUpdateRect(HWND handle, LPRECT rect, BOOL erase) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window) {
        return FALSE;
    }
    const PixelRect area = window->invalid.intersect(window->clientRect());
    if (rect) {
        *rect = area.empty() ? RECT{0, 0, 0, 0} : toRect(area);
    }
    if (erase && window->eraseNeeded && !area.empty()) {
        window->eraseNeeded = false;
        const std::uintptr_t dc =
            layer.createDeviceContext(DeviceContext::Target::window, handleValue(handle));
        callProcedure(guard, handleValue(handle), WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
        layer.deleteDeviceContext(dc);
    }
    return area.empty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    auto [layer, guard, window] = lockWindow(handle);
    if (!window || !paint) {
        return nullptr;
    }
    // The invalid area is taken and cleared before the erase and before the procedure draws, so
    // anything invalidated during painting waits for the next WM_PAINT. The context's drawing is
    // limited to the area that was invalid.
    const PixelRect area = window->invalid.intersect(window->clientRect());
    const bool erase = window->eraseNeeded;
    window->invalid = {};
    window->eraseNeeded = false;
    const std::uintptr_t dc =
        layer.createDeviceContext(DeviceContext::Target::window, handleValue(handle));
    if (!dc) {
        return nullptr;
    }
    auto* context = layer.table.get<DeviceContext>(dc);
    context->limitedToPaintArea = true;
    context->paintArea = area;
    *paint = PAINTSTRUCT{};
    paint->hdc = asHandle<HDC>(dc);
    paint->rcPaint = area.empty() ? RECT{0, 0, 0, 0} : toRect(area);
    paint->fErase = FALSE;
    // fErase becomes TRUE when WM_ERASEBKGND returns 0, telling the procedure that the background
    // still needs painting.
    if (erase && !area.empty()) {
        paint->fErase = callProcedure(guard, handleValue(handle), WM_ERASEBKGND,
                                      static_cast<WPARAM>(dc), 0) == 0;
    }
    return asHandle<HDC>(dc);
}

// The painted area is reported only when the context belongs to the given window, using the area
// BeginPaint recorded. Any window context is deleted either way.
BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    auto [layer, guard] = lockLayer();
    if (!paint) {
        return FALSE;
    }
    DeviceContext* context = layer.dc(paint->hdc);
    if (!context || context->target != DeviceContext::Target::window) {
        return FALSE;
    }
    if (context->window == handleValue(handle)) {
        layer.notifyPainted(context->window, context->paintArea);
    }
    layer.deleteDeviceContext(handleValue(paint->hdc));
    return TRUE;
}

HDC GetDC(HWND handle) {
    auto [layer, guard] = lockLayer();
    // A null handle gives a context for the whole screen.
    if (!handle) {
        return asHandle<HDC>(layer.createDeviceContext(DeviceContext::Target::screen, 0));
    }
    if (!layer.window(handle)) {
        return nullptr;
    }
    return asHandle<HDC>(
        layer.createDeviceContext(DeviceContext::Target::window, handleValue(handle)));
}

// Memory contexts are not released here and give 0. For a window context the whole client area is
// reported as painted before deletion, since a GetDC caller may have drawn anywhere.
int ReleaseDC(HWND, HDC dc) {
    auto [layer, guard, context] = lockDc(dc);
    if (!context || context->target == DeviceContext::Target::memory) {
        return 0;
    }
    if (Window* window = layer.window(context->window)) {
        layer.notifyPainted(context->window, window->clientRect());
    }
    layer.deleteDeviceContext(handleValue(dc));
    return 1;
}
