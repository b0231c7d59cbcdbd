// The layer's windows on an X server. One connection serves every window of the process (all
// open editors); the layer closes it when the last of these windows is gone, so that nothing of
// ours stays with the server, nor in the host's process once the library is unloaded.
#pragma once

#include "platform/display/Display.h"
#include "platform/display/X11Connection.h"
#include "platform/display/X11ImageWriter.h"

#include <deque>
#include <map>
#include <memory>

namespace win32layer {

// Only windows made inside another program's window are shown on the server, with their children
// and their menus; a top-level window placed here stays unshown.
class X11Display : public Display {
public:
    // Null when no X server can be reached.
    static std::unique_ptr<X11Display> open();
    ~X11Display() override;

    int screenWidth() const override;
    int screenHeight() const override;
    void windowCreated(std::uintptr_t window, const WindowPlacement& placement) override;
    void windowDestroyed(std::uintptr_t window) override;
    void windowMoved(std::uintptr_t window, const PixelRect& rect) override;
    void windowVisibility(std::uintptr_t window, bool visible) override;
    void windowPainted(std::uintptr_t window, const Surface& client,
                       const PixelRect& area) override;
    bool popupCreated(std::uintptr_t window, const PixelRect& screenRect) override;
    void focusWindow(std::uintptr_t window) override;
    bool hasWindows() const override { return !windows.empty(); }
    bool broken() const override { return connection->broken(); }

    void poll() override;
    std::vector<DisplayEvent> takeEvents() override;
    int eventDescriptor() const override;
    bool queryPointer(InputSnapshot& state) override;
    bool takeEscape() override;

    bool foreignWindowExists(std::uint64_t foreign) override;
    bool foreignRect(std::uint64_t foreign, PixelRect& screenRect) override;
    std::uint64_t foreignParent(std::uint64_t foreign) override;
    bool resizeForeign(std::uint64_t foreign, int width, int height) override;

    // For tests and benchmarks: the server window that shows a layer window (0 for none); the
    // sequence number of a request that does nothing, so that two of them count the requests
    // sent in between; and a round trip after which the server has handled everything sent.
    std::uint32_t serverWindow(std::uintptr_t window) const;
    std::uint32_t requestProbe();
    void sync();

private:
    struct Shown {
        xcb_window_t id = 0;
        std::uintptr_t parent = 0; // the layer window it lies in, 0 for embedded windows and menus
        xcb_window_t foreign = 0;  // the host's window it was embedded in
        bool alive = true;         // false once the server destroyed it
        bool popup = false;
        Surface pixels;    // what the window shows
        PixelRect exposed; // areas the server asked us to repaint, not yet repainted
    };

    explicit X11Display(std::unique_ptr<X11Connection> connection);
    xcb_window_t createServerWindow(xcb_window_t parent, const PixelRect& rect, bool popup);
    // The window lies at rect within the foreign window; nothing is shown when that is gone.
    void embed(std::uintptr_t window, std::uint64_t foreignParent, const PixelRect& rect);
    // A child of one of the display's windows, at rect within it.
    void showChild(std::uintptr_t window, std::uintptr_t parent, const PixelRect& rect);
    Shown* shown(std::uintptr_t window);
    std::uintptr_t handleOf(xcb_window_t id) const;

    // What the server sent, one function per kind of event.
    void handle(xcb_generic_event_t* event);
    void exposed(const xcb_expose_event_t& expose);
    void buttonEvent(bool down, const xcb_button_press_event_t& button, std::uint32_t sequence);
    void motionEvent(const xcb_motion_notify_event_t& motion);
    void keyEvent(bool down, const xcb_key_press_event_t& event);
    void focusOut(const xcb_focus_out_event_t& focus);
    void destroyNotify(const xcb_destroy_notify_event_t& destroyed);
    void pointerEvent(DisplayEvent::Kind kind, xcb_window_t window, int x, int y, int rootX,
                      int rootY, std::uint16_t state, int button);
    void lookAtButtonsForMenu();
    bool takeMenuGrabs();
    void repaintExposed();
    void reportAllDestroyed();
    xcb_window_t foreignOwnerOf(std::uintptr_t window);

    std::unique_ptr<X11Connection> connection;
    X11ImageWriter writer;
    std::map<std::uintptr_t, Shown> windows;
    std::map<xcb_window_t, std::uintptr_t> byServerId;
    std::vector<DisplayEvent> events;
    std::uintptr_t grabbingPopup = 0;
    bool menuHoldsPointer = false;
    bool menuHoldsKeyboard = false;
    xcb_window_t focusReturn = 0; // the host's window that gets the focus back
    bool escapePressed = false;
    // Presses and releases seen while a menu holds the pointer, not yet read by a pointer query:
    // a click quicker than the menu's polling still reaches it, press and release in order.
    std::deque<InputSnapshot> buttonChanges;
    // The request that took the menu's first look at the buttons: events the server sent before
    // it are part of that look, not changes after it.
    std::uint32_t menuLookSequence = 0;
    bool reportedBroken = false;
};

} // namespace win32layer
