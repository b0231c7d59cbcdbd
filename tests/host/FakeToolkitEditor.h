// The editor of the host tests' fakes that draw with a toolkit of the display system: a window of
// its own on its own connection to the X server, made inside the window whose id the host hands
// to editor-open, painted when the server asks (expose) and whenever the value it shows changes,
// and checked for events at every editor idle. Like such a toolkit, it asks the server about the
// window it was handed, and ends the process with a bad-window error when the server knows no
// such window (a handle of the host's window layer, say).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fake {

class ToolkitEditor {
public:
    ToolkitEditor(std::uintptr_t parent, int width, int height) : width(width), height(height) {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) || !serverKnows(parent)) {
            std::fprintf(stderr, "toolkit error: BadWindow (invalid Window parameter)\n");
            std::exit(1);
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window,
                          static_cast<xcb_window_t>(parent), 0, 0,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        brush = xcb_generate_id(connection);
        const std::uint32_t colour[] = {0x3060C0};
        xcb_create_gc(connection, brush, window, XCB_GC_FOREGROUND, colour);
        xcb_map_window(connection, window);
        xcb_flush(connection);
    }
    ~ToolkitEditor() {
        if (connection != nullptr) {
            if (window != 0) {
                xcb_destroy_window(connection, window);
            }
            xcb_disconnect(connection);
        }
    }
    ToolkitEditor(const ToolkitEditor&) = delete;
    ToolkitEditor& operator=(const ToolkitEditor&) = delete;

    // Paints on expose and when the value changed: a bar as high as the value.
    void idle(float value) {
        bool exposed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            exposed = exposed || (event->response_type & 0x7F) == XCB_EXPOSE;
            std::free(event);
        }
        if (exposed || value != shown) {
            shown = value;
            xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
            const auto bar = static_cast<std::int16_t>(height * (1.0f - value));
            const xcb_rectangle_t level{0, bar, static_cast<std::uint16_t>(width),
                                        static_cast<std::uint16_t>(height - bar)};
            xcb_poly_fill_rectangle(connection, window, brush, 1, &level);
            xcb_flush(connection);
        }
    }

    // Closes the connection, and with it the window, leaving the editor without either.
    void dropConnection() {
        xcb_disconnect(connection);
        connection = nullptr;
    }

private:
    bool serverKnows(std::uintptr_t parent) {
        if (parent > 0xFFFFFFFFu) {
            return false;
        }
        xcb_generic_error_t* error = nullptr;
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(parent)), &error);
        std::free(error);
        std::free(geometry);
        return geometry != nullptr;
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t brush = 0;
    int width;
    int height;
    float shown = -1.0f;
};

} // namespace fake
