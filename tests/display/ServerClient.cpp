/*
 * A second client of the X server that stands in for the user and inspects what the plug-in's
 * windows do. It creates and maps windows, injects pointer and key input through the XTest
 * extension or sent events, reads the window tree, geometry and pixels, and probes whether grabs
 * are free. Nearly every request is followed by a round trip, so that when a method returns the
 * server has already acted on it and a following query or the plug-in's own connection sees the
 * result.
 */
#include "ServerClient.h"

#include "platform/FreeDeleter.h"

#include <xcb/xtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// XCB replies are allocated with malloc and belong to the caller; Owned releases them through
// FreeDeleter.
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

} // namespace

ServerClient::ServerClient() {
    // A null display name makes xcb use DISPLAY, which the tests point at their server; screen is
    // only set when the connection succeeded.
    connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    }
}

ServerClient::~ServerClient() {
    xcb_disconnect(connection);
}

xcb_window_t ServerClient::createWindow(int x, int y, int width, int height, bool mapped) {
    const xcb_window_t window = xcb_generate_id(connection);
    // The values must follow the bit order of the mask: back pixel before event mask. Substructure
    // notify is what makes a reparent of a child arrive as an event on this window.
    const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                                             XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (mapped) {
        xcb_map_window(connection, window);
    }
    // The round trip ensures the window exists, and is mapped when asked, before its id is handed
    // to anyone.
    sync();
    return window;
}

void ServerClient::destroyWindow(xcb_window_t window) {
    xcb_destroy_window(connection, window);
    sync();
}

void ServerClient::map(xcb_window_t window) {
    xcb_map_window(connection, window);
    sync();
}

void ServerClient::unmap(xcb_window_t window) {
    xcb_unmap_window(connection, window);
    sync();
}

void ServerClient::sync() {
    // A request with a reply flushes every earlier request and returns only after the server has
    // handled them all; the reply itself is discarded.
    Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_window_t ServerClient::waitForReparent(xcb_window_t parent, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Drains every queued event before sleeping; masking with 0x7F removes the sent-event bit
        // so events sent by other clients match too.
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            if ((event->response_type & 0x7F) == XCB_REPARENT_NOTIFY) {
                const auto* notice = reinterpret_cast<xcb_reparent_notify_event_t*>(event.get());
                if (notice->parent == parent) {
                    return notice->window;
                }
            }
        }
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        // Waits at most 10 ms for new data before checking the deadline again; 0 is returned when
        // no matching reparent came in time.
        poll(&wait, 1, 10);
    }
    return 0;
}

std::vector<xcb_window_t> ServerClient::children(xcb_window_t window) {
    Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) {
        // A failed query, such as for a window already destroyed, yields an empty list.
        return {};
    }
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

bool ServerClient::viewable(xcb_window_t window) {
    Owned<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::pair<int, int> ServerClient::size(xcb_window_t window) {
    Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return geometry ? std::pair<int, int>{geometry->width, geometry->height}
                    : std::pair<int, int>{0, 0};
}

std::pair<int, int> ServerClient::screenOrigin(xcb_window_t window) {
    Owned<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr));
    // Translating the window's origin to root coordinates gives its position on the screen,
    // including the offsets of all its parents.
    return origin ? std::pair<int, int>{origin->dst_x, origin->dst_y} : std::pair<int, int>{0, 0};
}

layerdriver::Image ServerClient::capture(xcb_window_t window, int width, int height) {
    layerdriver::Image image;
    Owned<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    // Each pixel needs four bytes, so a 160x90 request needs at least 57600; a shorter or failed
    // reply yields an empty image of size 0x0.
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4) {
        return image;
    }
    // Xvfb at depth 24 keeps 32-bit pixels 0x00RRGGBB in the machine's byte order.
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    image.width = width;
    image.height = height;
    image.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Each 32-bit pixel becomes three bytes; 0x00112233 gives 0x11, 0x22, 0x33 in that order.
    for (int i = 0; i < width * height; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, data + static_cast<std::size_t>(i) * 4, 4);
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    return image;
}

void ServerClient::movePointer(int screenX, int screenY) {
    // Motion with detail 0 moves the pointer to absolute coordinates on the root window.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        static_cast<std::int16_t>(screenX), static_cast<std::int16_t>(screenY), 0);
    sync();
}

void ServerClient::button(int number, bool down) {
    // Button events happen wherever the pointer is, so the window and coordinates are unused.
    xcb_test_fake_input(connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                        static_cast<std::uint8_t>(number), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void ServerClient::key(std::uint8_t keyCode, bool down) {
    xcb_test_fake_input(connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

std::uint8_t ServerClient::keyCodeOf(std::uint32_t keySymbol) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Asks for the mapping of every keycode the server has, from min_keycode through max_keycode.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Owned<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    if (!mapping) {
        return 0;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        // Only the first symbol of each keycode is compared. With min_keycode 8 and four symbols a
        // key, a match at index 120 is code 30 and returns keycode 38; 0 means no key has the
        // symbol.
        if (symbols[code * perKey] == keySymbol) {
            return static_cast<std::uint8_t>(setup->min_keycode + code);
        }
    }
    return 0;
}

void ServerClient::sendKey(xcb_window_t window, std::uint8_t keyCode, bool down,
                           std::uint16_t state) {
    // Unlike XTest input, this event goes only to the given window and leaves the real keyboard
    // state as it is.
    xcb_key_press_event_t event{};
    event.response_type = down ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = keyCode;
    event.time = XCB_CURRENT_TIME;
    event.root = screen->root;
    event.event = window;
    event.child = XCB_NONE;
    event.state = state;
    event.same_screen = 1;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&event));
    sync();
}

// Tells whether another client holds the pointer grab; a successful probe grab is released at
// once.
bool ServerClient::canGrabPointer() {
    Owned<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, screen->root, XCB_EVENT_MASK_BUTTON_PRESS,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                         XCB_CURRENT_TIME),
        nullptr));
    const bool granted = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    if (granted) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        sync();
    }
    return granted;
}

// The grab is kept until releaseKeyboard, so the plug-in can be checked against a keyboard held
// elsewhere.
bool ServerClient::holdKeyboard() {
    Owned<xcb_grab_keyboard_reply_t> grab(
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 0, screen->root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    return grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
}

void ServerClient::releaseKeyboard() {
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    sync();
}

bool ServerClient::canGrabKeyboard() {
    const bool granted = holdKeyboard();
    if (granted) {
        releaseKeyboard();
    }
    return granted;
}

xcb_window_t ServerClient::inputFocus() {
    Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // XCB_NONE is returned when the query fails.
    return reply ? reply->focus : XCB_NONE;
}
