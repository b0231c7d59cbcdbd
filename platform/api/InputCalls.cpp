// Input state and the tick clock: GetAsyncKeyState, GetCursorPos, GetTickCount.
#include "platform/objects/Layer.h"

using namespace win32layer;

namespace {

// How long a poll of the live pointer waits for the server: the loops that follow the mouse
// would otherwise keep a core busy, and motion wakes the wait at once.
constexpr int pointerWaitMs = 1;

// The loops that follow the mouse poll here: what was drawn goes to the server, the server's
// repaint requests are served, and the pointer, buttons and modifiers are read live.
void readHostPointer(Layer& layer) {
    HostDisplay& host = *layer.hostDisplay;
    layer.flushHostWindows();
    host.poll();
    host.waitForActivity(pointerWaitMs);
    host.poll();
    InputSnapshot state;
    if (host.queryPointer(state)) {
        state.escape = host.takeEscape();
        layer.input.set(state);
    }
}

} // namespace

SHORT GetAsyncKeyState(int key) {
    Layer& layer = Layer::instance();
    auto guard = layer.lock();
    return layer.input.keyDown(key) ? SHORT(-0x8000) : SHORT(0);
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) {
        return FALSE;
    }
    Layer& layer = Layer::instance();
    auto guard = layer.lock();
    layer.input.poll();
    if (std::function<void(InputSnapshot&)> provider = layer.input.provider()) {
        InputSnapshot state = layer.input.current();
        guard.unlock();
        provider(state);
        guard.lock();
        layer.input.set(state);
    } else if (!layer.input.driven() && layer.hostDisplay) {
        readHostPointer(layer);
    }
    point->x = layer.input.current().x;
    point->y = layer.input.current().y;
    return TRUE;
}

DWORD GetTickCount() {
    Layer& layer = Layer::instance();
    auto guard = layer.lock();
    return layer.input.ticks();
}
