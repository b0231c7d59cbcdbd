// The layer's side of windows shown on a host's display server: which display shows a window,
// opening and closing the connection, the keyboard focus, and sending what was drawn.
#include "platform/display/X11Display.h"
#include "platform/objects/Layer.h"

#include <vector>

namespace win32layer {

std::function<std::unique_ptr<HostDisplay>()> defaultHostDisplayFactory() {
    return []() -> std::unique_ptr<HostDisplay> { return X11Display::open(); };
}

bool Layer::openHostDisplay() {
    if (hostDisplay && hostDisplay->broken()) {
        // Its windows are reported gone at the next delivery; a new open starts afresh.
        if (hostDisplay->hasWindows()) {
            return false;
        }
        hostDisplay.reset();
    }
    if (!hostDisplay && hostDisplayFactory) {
        hostDisplay = hostDisplayFactory();
    }
    return hostDisplay != nullptr;
}

void Layer::closeHostDisplayIfUnused() {
    if (hostDisplay && !hostDisplay->hasWindows()) {
        hostDisplay.reset();
    }
}

void Layer::tellCreated(std::uintptr_t handle, Window& w) {
    if (!w.onHostDisplay) {
        display->windowCreated(handle, w.isRoot(), screenRect(w));
    } else if (!hostDisplay) {
        return;
    } else if (w.foreignParent) {
        hostDisplay->embed(handle, w.foreignParent, w.rect);
    } else {
        hostDisplay->childCreated(handle, w.parent, w.rect);
    }
}

void Layer::tellDestroyed(std::uintptr_t handle, Window& w) {
    if (!w.onHostDisplay) {
        display->windowDestroyed(handle);
    } else if (hostDisplay) {
        hostDisplay->windowDestroyed(handle);
        // The last of our windows closes the connection: nothing of ours stays with the server,
        // and nothing of the library stays in the connection when the host unloads it.
        closeHostDisplayIfUnused();
    }
}

void Layer::tellVisibility(std::uintptr_t handle, Window& w, bool visible) {
    if (!w.onHostDisplay) {
        display->windowVisibility(handle, visible);
    } else if (hostDisplay) {
        hostDisplay->windowVisibility(handle, visible);
    }
}

void Layer::tellMoved(std::uintptr_t handle, Window& w) {
    if (!w.onHostDisplay) {
        display->windowMoved(handle, screenRect(w));
    } else if (hostDisplay) {
        hostDisplay->windowPlaced(handle, w.rect);
    }
}

void Layer::focusMoved(std::uintptr_t previous, std::uintptr_t next) {
    if (!hostDisplay) {
        return;
    }
    Window* to = window(next);
    Window* from = window(previous);
    if (to && to->onHostDisplay) {
        hostDisplay->focusWindow(next);
    } else if (from && from->onHostDisplay && !focusMovedByServer) {
        hostDisplay->focusWindow(0);
    }
}

void Layer::flushHostWindows() {
    if (!hostDisplay) {
        return;
    }
    std::vector<std::uintptr_t> touched;
    table.forEach(ObjectKind::window, [&](std::uintptr_t handle, LayerObject& object) {
        auto& w = static_cast<Window&>(object);
        if (w.onHostDisplay && w.touched) {
            touched.push_back(handle);
        }
    });
    for (std::uintptr_t handle : touched) {
        notifyPainted(handle, window(handle)->clientRect());
    }
}

} // namespace win32layer
