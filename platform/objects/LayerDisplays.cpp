// The layer's side of its displays: which display a window lives on, opening and closing the
// display server's connection, the keyboard focus, and sending what was drawn. Every change goes
// to the display the window lives on; which backends those are is chosen in DisplayFactory.
#include "platform/display/DisplayFactory.h"
#include "platform/objects/Layer.h"

#include <utility>
#include <vector>

namespace win32layer {
namespace {

WindowPlacement placementOf(const Window& w) {
    WindowPlacement placement;
    placement.rect = w.rect;
    if (w.foreignParent) {
        placement.kind = WindowPlacement::Kind::embedded;
        placement.foreignParent = w.foreignParent;
    } else if (w.isChild()) {
        placement.kind = WindowPlacement::Kind::child;
        placement.parent = w.parent;
    }
    return placement;
}

} // namespace

bool Layer::openServerDisplay() {
    if (serverDisplay && serverDisplay->broken()) {
        // Its windows are reported gone at the next delivery; a new open starts afresh.
        if (serverDisplay->hasWindows()) {
            return false;
        }
        releaseServerDisplay();
    }
    if (!serverDisplay) {
        serverDisplay = win32layer::openServerDisplay();
    }
    return serverDisplay != nullptr;
}

void Layer::closeServerDisplayIfUnused() {
    if (serverDisplay && !serverDisplay->hasWindows()) {
        releaseServerDisplay();
    }
}

void Layer::releaseServerDisplay() {
    const Display* closing = serverDisplay.get();
    table.forEach(ObjectKind::window, [&](std::uintptr_t, LayerObject& object) {
        auto& w = static_cast<Window&>(object);
        if (w.display == closing) {
            w.display = nullptr;
        }
    });
    serverDisplay.reset();
}

Display* Layer::displayFor(const Window* parent, bool foreignParent) {
    if (foreignParent) {
        return serverDisplay.get();
    }
    return parent ? parent->display : screenDisplay.get();
}

void Layer::movePopupTo(std::uintptr_t handle, Window& w, Display& target) {
    if (w.display) {
        w.display->windowDestroyed(handle);
    }
    w.display = &target;
    target.popupCreated(handle, screenRect(w));
}

void Layer::tellCreated(std::uintptr_t handle, Window& w) {
    if (w.display) {
        w.display->windowCreated(handle, placementOf(w));
    }
}

void Layer::tellDestroyed(std::uintptr_t handle, Window& w) {
    if (w.display) {
        w.display->windowDestroyed(handle);
        // The last of our windows on the server closes the connection: nothing of ours stays
        // with the server, and nothing of the library stays in the connection when the host
        // unloads it.
        closeServerDisplayIfUnused();
    }
}

void Layer::tellVisibility(std::uintptr_t handle, Window& w, bool visible) {
    if (w.display) {
        w.display->windowVisibility(handle, visible);
    }
}

void Layer::tellMoved(std::uintptr_t handle, Window& w) {
    if (w.display) {
        w.display->windowMoved(handle, w.rect);
    }
}

void Layer::focusMoved(std::uintptr_t previous, std::uintptr_t next) {
    const Window* to = window(next);
    const Window* from = window(previous);
    Display* gaining = to ? to->display : nullptr;
    Display* losing = from ? from->display : nullptr;
    if (gaining) {
        gaining->focusWindow(next);
    }
    // A focus the server moved away stays where the user put it.
    if (losing && losing != gaining && !focusMovedByServer) {
        losing->focusWindow(0);
    }
}

void Layer::flushDrawnWindows() {
    std::vector<std::uintptr_t> touched;
    table.forEach(ObjectKind::window, [&](std::uintptr_t handle, LayerObject& object) {
        auto& w = static_cast<Window&>(object);
        if (w.display && w.touched) {
            touched.push_back(handle);
        }
    });
    for (std::uintptr_t handle : touched) {
        notifyPainted(handle, window(handle)->clientRect());
    }
}

void Layer::notifyPainted(std::uintptr_t handle, const PixelRect& area) {
    Window* w = window(handle);
    if (w && w->display && std::exchange(w->touched, false)) {
        w->display->windowPainted(handle, w->client, area.intersect(w->client.bounds()));
    }
}

int Layer::screenWidth() const {
    return (serverDisplay ? *serverDisplay : *screenDisplay).screenWidth();
}

int Layer::screenHeight() const {
    return (serverDisplay ? *serverDisplay : *screenDisplay).screenHeight();
}

} // namespace win32layer
