/*
 * Opens its own XCB connection and creates a titled top-level window on the first screen. The
 * window takes part in the window manager's delete protocol, so a close request arrives as an
 * event rather than as destruction. Queries about child windows and geometry are blocking round
 * trips. sync() forces a round trip so earlier requests have been handled. stillOpen() drains
 * pending events to notice a close. capture() converts the server's 32-bit pixels into packed RGB.
 */
#include "host/system/X11HostWindow.h"

#include "host/HostError.h"
#include "platform/FreeDeleter.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// XCB replies and events are malloc'd and owned by the caller, so they are released with free.
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

// Creates the atom if it does not exist yet; with no reply the result is XCB_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

} // namespace

X11HostWindow::X11HostWindow(const std::string& title, int width, int height)
    : width(width), height(height) {
    connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        const char* display = std::getenv("DISPLAY");
        throw HostError(std::string("cannot reach the X server ") +
                        (display ? display : "(DISPLAY is not set)"));
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    // Values follow the mask's bit order: background pixel first, then the event mask.
    // Structure-notify events are what deliver DestroyNotify.
    const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
    // The window manager's close button asks rather than destroys.
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    xcb_map_window(connection, window);
    // The round trip makes the window exist on the server before its id is handed to an editor.
    sync();
}

X11HostWindow::~X11HostWindow() {
    // After a DestroyNotify the window is already gone.
    if (!closed) {
        xcb_destroy_window(connection, window);
    }
    xcb_disconnect(connection);
}

void X11HostWindow::sync() {
    // The reply itself is ignored; waiting for it is the whole point.
    Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool X11HostWindow::stillOpen() {
    while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
        // Masking clears the high bit that marks events sent by another client, which is how a
        // window manager's delete request arrives.
        const int type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if (message->data.data32[0] == deleteWindow) {
                return false;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            closed = true;
            return false;
        }
    }
    // Reached once the queue is empty; a broken connection also counts as closed.
    return !xcb_connection_has_error(connection);
}

void X11HostWindow::map(bool shown) {
    if (shown) {
        xcb_map_window(connection, window);
    } else {
        xcb_unmap_window(connection, window);
    }
    sync();
}

void X11HostWindow::resize(int newWidth, int newHeight) {
    // The stored size is what capture() reads back.
    width = newWidth;
    height = newHeight;
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    sync();
}

std::vector<std::uint32_t> X11HostWindow::children() {
    Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

std::vector<std::uint32_t> X11HostWindow::childrenLeft() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::vector<std::uint32_t> left = children();
    // Polls every 10 ms and returns as soon as no child is left, or after one second with whatever
    // remains.
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left = children();
    }
    return left;
}

void X11HostWindow::awaitChild() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Returns after a second even if no child appeared; callers check children() themselves.
    while (children().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::pair<int, int> X11HostWindow::sizeOf(std::uint32_t child) {
    Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr));
    // A window that has vanished gives no reply and so reports {0, 0}.
    return geometry ? std::pair<int, int>{geometry->width, geometry->height}
                    : std::pair<int, int>{0, 0};
}

layerdriver::Image X11HostWindow::capture() {
    layerdriver::Image image;
    Owned<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Needs four bytes per pixel; a 400 by 300 window needs at least 480000 bytes.
    if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < pixels * 4) {
        throw HostError("could not read the editor's picture from the X server");
    }
    // Depth 24 in 32-bit pixels, 0x00RRGGBB in the machine's byte order, as servers keep them.
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    image.width = width;
    image.height = height;
    image.rgb.reserve(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, data + i * 4, 4);
        // A pixel 0x00112233 becomes the bytes 0x11, 0x22 and 0x33.
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    return image;
}
