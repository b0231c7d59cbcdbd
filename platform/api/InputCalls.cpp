// Input state and the tick clock: GetAsyncKeyState, GetCursorPos, GetTickCount.
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <poll.h>

using namespace win32layer;

namespace {

// How long a poll of the live pointer waits for the server: the loops that follow the mouse
// would otherwise keep a core busy, and motion wakes the wait at once.
constexpr int pointerWaitMs = 1;

// The loops that follow the mouse poll here: what was drawn goes to the server, the server's
// repaint requests are served, and the pointer, buttons and modifiers are read live.
void readServerPointer(Layer& layer, std::unique_lock<SpinMutex>& guard) {
    layer.flushDrawnWindows();
    layer.serverDisplay->poll();
    // Other threads may use the layer meanwhile; the display may even be gone afterwards.
    pollfd incoming{layer.serverDisplay->eventDescriptor(), POLLIN, 0};
    guard.unlock();
    if (incoming.fd >= 0) {
        poll(&incoming, 1, pointerWaitMs);
    }
    guard.lock();
    if (!layer.serverDisplay) {
        return;
    }
    Display& server = *layer.serverDisplay;
    server.poll();
    InputSnapshot state;
    if (server.queryPointer(state)) {
        state.escape = server.takeEscape();
        layer.input.set(state);
    } else if (server.broken()) {
        // The server went away with its pointer and keyboard: nothing is held any more, so a
        // loop that follows the mouse ends instead of waiting for a release that cannot come.
        InputSnapshot released;
        released.x = layer.input.current().x;
        released.y = layer.input.current().y;
        layer.input.set(released);
    }
}

} // namespace

SHORT GetAsyncKeyState(int key) {
    auto [layer, guard] = lockLayer();
    return layer.input.keyDown(key) ? static_cast<SHORT>(-0x8000) : static_cast<SHORT>(0);
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    auto [layer, guard] = lockLayer();
    layer.input.poll();
    if (std::function<void(InputSnapshot&)> provider = layer.input.provider()) {
        InputSnapshot state = layer.input.current();
        guard.unlock();
        provider(state);
        guard.lock();
        layer.input.set(state);
    } else if (!layer.input.driven() && layer.serverDisplay) {
        readServerPointer(layer, guard);
    }
    point->x = layer.input.current().x;
    point->y = layer.input.current().y;
    return TRUE;
}

DWORD GetTickCount() {
    auto [layer, guard] = lockLayer();
    return layer.input.ticks();
}
