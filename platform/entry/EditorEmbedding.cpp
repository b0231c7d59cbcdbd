// Hosts run no message loop of ours: the display server's events become the layer's messages
// here, when the host gives the editor its idle turn, and the host's keys reach an open edit.
#include "platform/entry/EditorEmbedding.h"

#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <vector>

using namespace win32layer;

namespace {

// The plug-in interface's key codes of the keys an edit control acts on.
struct InterfaceKey {
    int code;
    int virtualKey;
    int character;
};
constexpr InterfaceKey interfaceKeys[] = {
    {1, VK_BACK, 0x08}, {2, VK_TAB, 0x09}, {4, VK_RETURN, 0x0D},  {6, VK_ESCAPE, 0x1B},
    {9, VK_END, 0},     {10, VK_HOME, 0},  {11, VK_LEFT, 0},      {12, VK_UP, 0},
    {13, VK_RIGHT, 0},  {14, VK_DOWN, 0},  {19, VK_RETURN, 0x0D}, {22, VK_DELETE, 0},
};

WPARAM mouseKeys(const InputSnapshot& input) {
    return (input.leftButton ? MK_LBUTTON : 0) | (input.rightButton ? MK_RBUTTON : 0) |
           (input.middleButton ? MK_MBUTTON : 0) | (input.shift ? MK_SHIFT : 0) |
           (input.control ? MK_CONTROL : 0);
}

UINT buttonMessage(int button, bool down) {
    switch (button) {
    case VK_RBUTTON:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case VK_MBUTTON:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

// Tests that script the input keep it; otherwise the server's word is the live state.
void takeInput(const InputSnapshot& input) {
    auto [layer, guard] = lockLayer();
    if (!layer.input.driven()) {
        layer.input.set(input);
    }
}

HWND focusedWindow() {
    auto [layer, guard] = lockLayer();
    Window* focused = layer.window(layer.focus);
    return focused ? asHandle<HWND>(layer.focus) : nullptr;
}

void sendKey(HWND target, bool down, int virtualKey, int character) {
    if (down) {
        if (virtualKey) {
            SendMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
        }
        if (character) {
            SendMessageA(target, WM_CHAR,
                         static_cast<WPARAM>(static_cast<unsigned char>(character)), 1);
        }
    } else if (virtualKey) {
        SendMessageA(target, WM_KEYUP, static_cast<WPARAM>(virtualKey),
                     static_cast<LPARAM>(0xC0000001u));
    }
}

void deliver(const DisplayEvent& event) {
    const auto window = asHandle<HWND>(event.window);
    const LPARAM where = MAKELPARAM(static_cast<WORD>(event.x), static_cast<WORD>(event.y));
    switch (event.kind) {
    case DisplayEvent::Kind::buttonDown:
    case DisplayEvent::Kind::buttonUp:
        takeInput(event.input);
        SendMessageA(window,
                     buttonMessage(event.button, event.kind == DisplayEvent::Kind::buttonDown),
                     mouseKeys(event.input), where);
        break;
    case DisplayEvent::Kind::motion:
        takeInput(event.input);
        SendMessageA(window, WM_MOUSEMOVE, mouseKeys(event.input), where);
        break;
    case DisplayEvent::Kind::keyDown:
    case DisplayEvent::Kind::keyUp:
        if (HWND focused = focusedWindow()) {
            sendKey(focused, event.kind == DisplayEvent::Kind::keyDown, event.virtualKey,
                    event.character);
        }
        break;
    case DisplayEvent::Kind::focusLost: {
        auto [layer, guard] = lockLayer();
        if (layer.focus != event.window) {
            break;
        }
        // The user gave the keyboard to another window: the edit closes and the focus stays
        // where the user put it.
        layer.focusMovedByServer = true;
        guard.unlock();
        SetFocus(nullptr);
        guard.lock();
        layer.focusMovedByServer = false;
        break;
    }
    case DisplayEvent::Kind::destroyed:
        // The host destroyed its window and ours with it: the window procedure hears WM_DESTROY as
        // on any destruction; the frame then stops drawing until its owner deletes it.
        DestroyWindow(window);
        break;
    }
}

// Windows on the display server that wait for a paint, in the order they were made.
std::vector<HWND> windowsWaitingForPaint() {
    auto [layer, guard] = lockLayer();
    std::vector<HWND> found;
    const auto* screen = layer.screenDisplay.get();
    layer.table.forEach(ObjectKind::window, [&](std::uintptr_t handle, LayerObject& object) {
        auto& w = static_cast<Window&>(object);
        if (w.display != screen && !w.invalid.empty() && !w.destroying && w.visible()) {
            found.push_back(asHandle<HWND>(handle));
        }
    });
    return found;
}

void paintWaitingWindows() {
    for (HWND window : windowsWaitingForPaint()) {
        UpdateWindow(window);
    }
}

} // namespace

namespace embedding {

bool parentUsable(void* parent) {
    if (!parent) {
        return true;
    }
    auto [layer, guard] = lockLayer();
    if (layer.window(handleValue(parent))) {
        return true;
    }
    if (!layer.openServerDisplay()) {
        return false;
    }
    if (layer.serverDisplay->foreignWindowExists(static_cast<std::uint64_t>(handleValue(parent)))) {
        return true;
    }
    layer.closeServerDisplayIfUnused();
    return false;
}

void openFinished() {
    auto [layer, guard] = lockLayer();
    layer.closeServerDisplayIfUnused();
}

void runEvents() {
    auto [layer, guard] = lockLayer();
    if (!layer.serverDisplay) {
        return;
    }
    layer.flushDrawnWindows();
    if (layer.serverPumpRunning) {
        layer.serverDisplay->poll();
        return;
    }
    layer.serverPumpRunning = true;
    layer.serverDisplay->poll();
    const std::vector<DisplayEvent> events = layer.serverDisplay->takeEvents();
    guard.unlock();
    // A window shown for the first time is painted before it hears of a press: controls learn
    // where their parts lie when they first draw.
    paintWaitingWindows();
    for (const DisplayEvent& event : events) {
        deliver(event);
    }
    paintWaitingWindows();
    guard.lock();
    layer.serverPumpRunning = false;
    layer.flushDrawnWindows();
}

bool deliverKey(bool down, int character, int interfaceKeyCode) {
    HWND focused = focusedWindow();
    if (!focused) {
        return false;
    }
    int virtualKey = 0;
    for (const InterfaceKey& key : interfaceKeys) {
        if (key.code == interfaceKeyCode) {
            virtualKey = key.virtualKey;
            character = key.character;
        }
    }
    if (virtualKey == 0 && (character <= 0 || character > 0xFF)) {
        return false;
    }
    if (virtualKey == 0 && character >= 'a' && character <= 'z') {
        virtualKey = character - 'a' + 'A';
    } else if (virtualKey == 0 && ((character >= 'A' && character <= 'Z') ||
                                   (character >= '0' && character <= '9') || character == ' ')) {
        virtualKey = character;
    }
    sendKey(focused, down, virtualKey, down ? character : 0);
    return true;
}

} // namespace embedding
