// USER32 calls for messages: the default window procedure, sending, posting, peeking and
// dispatching.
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

// PostMessageA fails once this many messages are waiting in the queue.
constexpr std::size_t maxQueueLength = 10000;
// Window texts longer than this are cut when they are set.
constexpr std::size_t maxWindowTextLength = 1 << 16;

// A filter of 0 to 0 accepts every message; otherwise both ends are inclusive.
bool messageInRange(UINT message, UINT low, UINT high) {
    return (low == 0 && high == 0) || (message >= low && message <= high);
}

// A window counts as visible only if it and every parent up to a root are visible. A parent
// missing from the layer makes it invisible.
bool visibleWithAncestors(Layer& layer, const Window& window) {
    if (!window.visible()) {
        return false;
    }
    if (window.isRoot()) {
        return true;
    }
    const Window* parent = layer.window(window.parent);
    return parent && visibleWithAncestors(layer, *parent);
}

// Gives the first window visited by forEach that the filter allows (0 allows any), that has an
// invalid area, that is not being destroyed, and that is visible up its chain. Returns 0 when
// there is none, and once one is found the rest are skipped.
std::uintptr_t windowNeedingPaint(Layer& layer, std::uintptr_t filter) {
    std::uintptr_t found = 0;
    layer.table.forEach(ObjectKind::window, [&](std::uintptr_t handle, LayerObject& object) {
        auto& window = static_cast<Window&>(object);
        if (found || (filter && filter != handle) || window.invalid.empty() || window.destroying) {
            return;
        }
        if (visibleWithAncestors(layer, window)) {
            found = handle;
        }
    });
    return found;
}

} // namespace

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto [layer, guard] = lockLayer();
        // The creation name becomes the window's text, cut at maxWindowTextLength. TRUE lets
        // creation go on even without a name.
        if (Window* window = layer.window(handle); window && create && create->lpszName) {
            window->text.assign(create->lpszName, strnlen(create->lpszName, maxWindowTextLength));
        }
        return TRUE;
    }
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const char*>(lParam);
        auto [layer, guard, window] = lockWindow(handle);
        if (!window) {
            return FALSE;
        }
        // A null text clears the window's text.
        window->text.assign(text ? text : "", text ? strnlen(text, maxWindowTextLength) : 0);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<char*>(lParam);
        auto [layer, guard, window] = lockWindow(handle);
        // wParam is the buffer size including the terminator. For example, with the text Hello and
        // wParam 4, three bytes are copied and 3 is returned.
        if (!window || !out || wParam == 0) {
            return 0;
        }
        const std::size_t copied =
            std::min(window->text.size(), static_cast<std::size_t>(wParam) - 1);
        std::memcpy(out, window->text.data(), copied);
        out[copied] = '\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH: {
        auto [layer, guard, window] = lockWindow(handle);
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    case WM_ERASEBKGND: {
        auto [layer, guard, window] = lockWindow(handle);
        // Fills the whole client area with the class brush and returns 1 to mark the background
        // erased. Returns 0 when the window, the context or the brush is missing.
        DeviceContext* context = layer.dc(reinterpret_cast<HDC>(wParam));
        if (!window || !context || !window->classBrush) {
            return 0;
        }
        layer.fillRect(*context, toRect(window->clientRect()), handleValue(window->classBrush));
        return 1;
    }
    case WM_PAINT: {
        // BeginPaint clears the invalid area, so a window that leaves WM_PAINT to this default
        // stops receiving paint messages.
        PAINTSTRUCT paint{};
        if (BeginPaint(handle, &paint)) {
            EndPaint(handle, &paint);
        }
        return 0;
    }
    case WM_CLOSE:
        // Destroying on close is the default; a procedure that handles WM_CLOSE itself can keep
        // the window.
        DestroyWindow(handle);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND handle, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    return procedure ? procedure(handle, message, wParam, lParam) : 0;
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto [layer, guard] = lockLayer();
    // The window procedure runs at once through callProcedure, which is handed the lock guard,
    // rather than going through the queue.
    return callProcedure(guard, handleValue(handle), message, wParam, lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto [layer, guard] = lockLayer();
    // A null handle is allowed and queues a message for no window. A handle naming no window of
    // ours, or a full queue, fails.
    if ((handle && !layer.window(handle)) || layer.queue.size() >= maxQueueLength) {
        return FALSE;
    }
    const InputSnapshot& input = layer.input.current();
    // Each message records the tick count and the pointer position at the time it is posted.
    layer.queue.push_back(
        {handle, message, wParam, lParam, layer.input.ticks(), {input.x, input.y}});
    return TRUE;
}

BOOL PeekMessageA(LPMSG message, HWND handle, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!message) {
        return FALSE;
    }
    auto [layer, guard] = lockLayer();
    const std::uintptr_t filter = handleValue(handle);
    // Messages are searched oldest first. The first one that passes the window and range filters
    // is copied out, and it is removed only with PM_REMOVE.
    for (auto queued = layer.queue.begin(); queued != layer.queue.end(); ++queued) {
        if ((filter && handleValue(queued->hwnd) != filter) ||
            !messageInRange(queued->message, filterMin, filterMax)) {
            continue;
        }
        *message = *queued;
        if (removeFlags & PM_REMOVE) {
            layer.queue.erase(queued);
        }
        return TRUE;
    }
    // Paint messages are never queued: they come from invalid areas whenever the queue is empty.
    if (!messageInRange(WM_PAINT, filterMin, filterMax)) {
        return FALSE;
    }
    // A synthesized WM_PAINT is not stored anywhere, so it repeats until the window's invalid area
    // is cleared, for example by BeginPaint.
    const std::uintptr_t needing = windowNeedingPaint(layer, filter);
    if (!needing) {
        return FALSE;
    }
    const InputSnapshot& input = layer.input.current();
    *message = {asHandle<HWND>(needing), WM_PAINT, 0, 0, layer.input.ticks(), {input.x, input.y}};
    return TRUE;
}

// No key messages become character messages; FALSE reports that nothing was translated.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    // Messages with no window are not delivered and give 0, so messages posted with a null handle
    // reach a caller only through PeekMessageA.
    if (!message || !message->hwnd) {
        return 0;
    }
    auto [layer, guard] = lockLayer();
    return callProcedure(guard, handleValue(message->hwnd), message->message, message->wParam,
                         message->lParam);
}
