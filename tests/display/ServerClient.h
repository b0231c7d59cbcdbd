// A client of an X server for the tests: the host's windows, what the server shows of them and
// synthetic input through XTest.
#pragma once

#include "platform/driver/Image.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <utility>
#include <vector>

class ServerClient {
public:
    ServerClient(); // connects to DISPLAY
    ~ServerClient();
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    bool connected() const { return connection && !xcb_connection_has_error(connection); }
    xcb_connection_t* raw() const { return connection; }
    xcb_window_t root() const { return screen->root; }

    // A mapped top-level window that watches what happens to its children.
    xcb_window_t createWindow(int x, int y, int width, int height, bool mapped = true);
    void destroyWindow(xcb_window_t window);
    void map(xcb_window_t window);
    void unmap(xcb_window_t window);
    // Waits until the server has handled every request sent so far.
    void sync();

    // The window reparented into parent, waited for up to timeoutMs; 0 when none came.
    xcb_window_t waitForReparent(xcb_window_t parent, int timeoutMs);
    std::vector<xcb_window_t> children(xcb_window_t window);
    bool viewable(xcb_window_t window);
    // Width and height of a window, {0, 0} when it does not exist.
    std::pair<int, int> size(xcb_window_t window);
    // Where a window's origin lies on the screen.
    std::pair<int, int> screenOrigin(xcb_window_t window);
    layerdriver::Image capture(xcb_window_t window, int width, int height);

    // Input through XTest, as a user gives it.
    void movePointer(int screenX, int screenY);
    void button(int number, bool down);
    void key(std::uint8_t keyCode, bool down);
    std::uint8_t keyCodeOf(std::uint32_t keySymbol); // 0 when no key types it
    // A key event sent to one window directly, as some hosts pass keys on (send_event).
    void sendKey(xcb_window_t window, std::uint8_t keyCode, bool down, std::uint16_t state = 0);
    // Whether this client could take the pointer now (no one else holds it).
    bool canGrabPointer();
    // Takes the keyboard and keeps it until let go, as another program's menu would; false when
    // someone else holds it.
    bool holdKeyboard();
    void releaseKeyboard();
    // Whether this client could take the keyboard now (no one else holds it).
    bool canGrabKeyboard();
    xcb_window_t inputFocus();

private:
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
};
