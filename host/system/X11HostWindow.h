// A top-level window of the command-line host on an X server, on a connection of its own, as a
// host gives the editor its window: the editor opens inside it through the window's id.
#pragma once

#include "platform/driver/LayerDriver.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class X11HostWindow {
public:
    // Throws HostError when the server cannot be reached or the window cannot be made.
    X11HostWindow(const std::string& title, int width, int height);
    ~X11HostWindow();
    X11HostWindow(const X11HostWindow&) = delete;
    X11HostWindow& operator=(const X11HostWindow&) = delete;

    // What opcode 14 takes: the window's id.
    void* parentArgument() const {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    }
    // Reads the window's events; false once the user closed it or the connection broke.
    bool stillOpen();
    // Waits until the server has handled every request sent so far.
    void sync();
    // What the server shows of the window.
    layerdriver::Image capture();
    void map(bool shown);
    void resize(int newWidth, int newHeight);
    // The windows inside this one, and a window's size ({0, 0} for none).
    std::vector<std::uint32_t> children();
    // The windows inside this one once they are gone, or still there after a second: an editor
    // takes its windows away on a connection of its own, which the server may handle after ours.
    std::vector<std::uint32_t> childrenLeft();
    // Waits up to a second for a window to appear inside this one.
    void awaitChild();
    std::pair<int, int> sizeOf(std::uint32_t window);

private:
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t deleteWindow = 0;
    int width;
    int height;
    bool closed = false;
};
