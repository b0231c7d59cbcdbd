// A display server that shows the layer's windows for real: the window a plug-in creates inside
// a window of its host (another program's window, known only by its server id), the children of
// that window and the popup menus it opens. Every other window stays on the in-memory display.
//
// Like every display, it is called with the layer's lock held and never calls back into the
// layer. What the user does arrives as HostEvents that the layer takes and turns into messages;
// exposed areas are repainted by the display itself from the pixels it last showed.
#pragma once

#include "platform/display/Display.h"
#include "platform/objects/InputState.h"

#include <cstdint>
#include <vector>

namespace win32layer {

struct HostEvent {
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

class HostDisplay : public Display {
public:
    // The window lies at rect within the foreign window. False when that window does not exist.
    virtual bool embed(std::uintptr_t window, std::uint64_t foreignParent,
                       const PixelRect& rect) = 0;
    virtual bool foreignWindowExists(std::uint64_t foreign) = 0;
    // A child of one of the display's windows, at rect within it.
    virtual void childCreated(std::uintptr_t window, std::uintptr_t parent,
                              const PixelRect& rect) = 0;
    // Position within the parent (the foreign window for an embedded one), or on the screen.
    virtual void windowPlaced(std::uintptr_t window, const PixelRect& rect) = 0;
    // A menu above everything at screenRect; it takes the pointer and the keyboard until it goes.
    virtual bool popupCreated(std::uintptr_t window, const PixelRect& screenRect) = 0;
    virtual bool hasWindows() const = 0;
    virtual bool broken() const = 0;

    // Reads what the server has sent, without waiting. Repaints exposed areas; keeps the rest for
    // takeEvents. Calls that are nested in a running pump use this alone.
    virtual void poll() = 0;
    virtual std::vector<HostEvent> takeEvents() = 0;
    // What to wait on for the server's next message once poll has read everything (-1: none).
    virtual int eventDescriptor() const = 0;

    // The live pointer, buttons and modifiers (one round trip); false when it cannot be read.
    virtual bool queryPointer(InputSnapshot& state) = 0;
    // Whether Escape was pressed since the last call.
    virtual bool takeEscape() = 0;
    // Where the client area of a foreign window lies on the screen.
    virtual bool foreignRect(std::uint64_t foreign, PixelRect& screenRect) = 0;
    virtual std::uint64_t foreignParent(std::uint64_t foreign) = 0;
    virtual bool resizeForeign(std::uint64_t foreign, int width, int height) = 0;
    // The keyboard focus to one of the display's windows, or with 0 back to the foreign window the
    // last focused one was embedded in.
    virtual void focusWindow(std::uintptr_t window) = 0;
};

} // namespace win32layer
