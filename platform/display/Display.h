// Where the layer's windows are shown. Every backend implements this one interface: the in-memory
// display that every window starts on, and a display server that shows windows made inside
// another program's windows. Each window knows the display it lives on, and the layer tells that
// display about the window's changes; the display owns nothing of the layer.
//
// Calls arrive with the layer's lock held, so a display must not call back into the layer from
// them. What the user does on a display arrives as DisplayEvents that the layer takes and turns
// into messages; a display repaints exposed areas itself from the pixels it last showed.
#pragma once

#include "platform/drawing/Surface.h"
#include "platform/objects/InputState.h"

#include <cstdint>
#include <vector>

namespace win32layer {

// Where a window lies: on the screen, inside another of the display's windows, or inside a window
// of another program known only by the display server's id of it.
struct WindowPlacement {
    enum class Kind { topLevel, child, embedded };
    Kind kind = Kind::topLevel;
    std::uintptr_t parent = 0;       // child: the layer's handle of the window it lies in
    std::uint64_t foreignParent = 0; // embedded: the server's id of the other program's window
    // Within the parent or the foreign window; on the screen for a top-level window.
    PixelRect rect;
};

struct DisplayEvent {
    enum class Kind {
        buttonDown,
        buttonUp,
        motion,
        keyDown,
        keyUp,
        focusLost, // the keyboard focus went to a window that is not ours
        destroyed, // the window is gone from the server, or the connection broke
    };
    Kind kind = Kind::motion;
    std::uintptr_t window = 0; // the layer's handle
    int x = 0;                 // client coordinates of the window
    int y = 0;
    int button = 0;      // VK_LBUTTON, VK_MBUTTON or VK_RBUTTON
    InputSnapshot input; // pointer, buttons and modifiers once the event has happened
    int virtualKey = 0;
    int character = 0; // what the key types, 0 when it types nothing
};

class Display {
public:
    virtual ~Display() = default;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;

    // --- the display's windows; window is the layer's handle value
    virtual void windowCreated(std::uintptr_t window, const WindowPlacement& placement) = 0;
    virtual void windowDestroyed(std::uintptr_t window) = 0;
    // The window's new rect, within its parent as in its placement.
    virtual void windowMoved(std::uintptr_t window, const PixelRect& rect) = 0;
    virtual void windowVisibility(std::uintptr_t window, bool visible) = 0;
    // New pixels of a window's client area are ready within area (client coordinates).
    virtual void windowPainted(std::uintptr_t window, const Surface& client,
                               const PixelRect& area) = 0;
    // A menu above everything at screenRect, moved here from the display it was made on; it takes
    // the pointer and the keyboard until it goes. False when the pointer could not be taken.
    virtual bool popupCreated(std::uintptr_t window, const PixelRect& screenRect) = 0;
    // The keyboard focus to one of the display's windows, or with 0 back to the foreign window the
    // last focused one was embedded in.
    virtual void focusWindow(std::uintptr_t window) = 0;
    // Whether any window is still shown; a display opened for embedded windows closes without.
    virtual bool hasWindows() const = 0;
    virtual bool broken() const = 0;

    // --- what the user does. Reads what the server has sent, without waiting: repaints exposed
    // areas and keeps the rest for takeEvents. Calls nested in a running pump use this alone.
    virtual void poll() = 0;
    virtual std::vector<DisplayEvent> takeEvents() = 0;
    // What to wait on for the server's next message once poll has read everything (-1: none).
    virtual int eventDescriptor() const = 0;
    // The live pointer, buttons and modifiers (one round trip); false when it cannot be read.
    virtual bool queryPointer(InputSnapshot& state) = 0;
    // Whether Escape was pressed since the last call.
    virtual bool takeEscape() = 0;

    // --- other programs' windows, by the server's id
    virtual bool foreignWindowExists(std::uint64_t foreign) = 0;
    // Where the client area of a foreign window lies on the screen.
    virtual bool foreignRect(std::uint64_t foreign, PixelRect& screenRect) = 0;
    virtual std::uint64_t foreignParent(std::uint64_t foreign) = 0;
    virtual bool resizeForeign(std::uint64_t foreign, int width, int height) = 0;
};

} // namespace win32layer
