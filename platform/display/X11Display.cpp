/*
 * Shows the layer's windows on an X server: embedded windows are created on the root and
 * reparented into a host window, children are created inside their parent's server window, and
 * popup menus are override-redirect windows that grab the pointer and keyboard. Each shown window
 * has a Shown entry keyed by the layer's handle, and byServerId maps server ids back to handles;
 * both maps have to change together. Each entry keeps the last pixels sent, so painting sends only
 * what changed and exposures are repainted locally. poll drains server events into the events
 * queue, which takeEvents hands out. While a menu is open, button changes are also queued for
 * queryPointer.
 */
#include "platform/display/X11Display.h"

#include "platform/FreeDeleter.h"
#include "platform/api/Win32Api.h"
#include "platform/display/X11Keys.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace win32layer {
namespace {

// BUTTON_MOTION reports motion only while a button is held. Popups add POINTER_MOTION below so
// that hovering over a menu is reported.
constexpr std::uint32_t windowEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                       XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                       XCB_EVENT_MASK_BUTTON_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                       XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
constexpr std::uint32_t popupEvents = windowEvents | XCB_EVENT_MASK_POINTER_MOTION;
// With the 2 ms sleep in popupCreated, this bounds the first grab attempt to roughly 50 ms.
constexpr int grabAttempts = 25;
constexpr std::uint16_t pointerGrabEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

// Example: a width of 0 or a negative width becomes 1, and 40000 becomes 32767, the largest value
// the 16-bit field is given here.
std::uint16_t clampedSide(std::int64_t side) {
    return static_cast<std::uint16_t>(
        std::clamp<std::int64_t>(side, 1, 0x7FFF)); // the server refuses empty windows
}

// The coordinates are root coordinates, and Alt is read from Mod1.
InputSnapshot inputOf(int rootX, int rootY, std::uint16_t state) {
    InputSnapshot input;
    input.x = rootX;
    input.y = rootY;
    input.leftButton = (state & XCB_BUTTON_MASK_1) != 0;
    input.middleButton = (state & XCB_BUTTON_MASK_2) != 0;
    input.rightButton = (state & XCB_BUTTON_MASK_3) != 0;
    input.shift = (state & XCB_MOD_MASK_SHIFT) != 0;
    input.control = (state & XCB_MOD_MASK_CONTROL) != 0;
    input.alt = (state & XCB_MOD_MASK_1) != 0;
    return input;
}

int virtualButton(int serverButton) {
    switch (serverButton) {
    case 1:
        return VK_LBUTTON;
    case 2:
        return VK_MBUTTON;
    case 3:
        return VK_RBUTTON;
    default:
        return 0; // wheel and extra buttons
    }
}

std::uint16_t buttonMask(int serverButton) {
    // Example: server button 3 shifts the button-1 mask left by 2, giving the button-3 mask. Only
    // buttons 1 to 3 reach here, because buttonEvent returns earlier for the others.
    return static_cast<std::uint16_t>(XCB_BUTTON_MASK_1 << (serverButton - 1));
}

} // namespace

std::unique_ptr<X11Display> X11Display::open() {
    // A display exists only on top of a working connection; without a server the caller gets null.
    std::unique_ptr<X11Connection> connection = X11Connection::open();
    if (!connection) {
        return nullptr;
    }
    return std::unique_ptr<X11Display>(new X11Display(std::move(connection)));
}

X11Display::X11Display(std::unique_ptr<X11Connection> opened)
    : connection(std::move(opened)), writer(*connection) {}

X11Display::~X11Display() {
    if (!connection->broken()) {
        if (grabbingPopup) {
            xcb_ungrab_pointer(connection->raw(), XCB_CURRENT_TIME);
            xcb_ungrab_keyboard(connection->raw(), XCB_CURRENT_TIME);
        }
        // Only windows without a layer parent are destroyed here, because the server removes child
        // windows together with their parent.
        for (const auto& [handle, window] : windows) {
            if (window.alive && !window.parent) {
                xcb_destroy_window(connection->raw(), window.id);
            }
        }
        // The flush sends the ungrabs and destroys before the connection closes.
        xcb_flush(connection->raw());
    }
}

int X11Display::screenWidth() const {
    return connection->screen().width_in_pixels;
}

int X11Display::screenHeight() const {
    return connection->screen().height_in_pixels;
}

std::uint32_t X11Display::serverWindow(std::uintptr_t window) const {
    auto found = windows.find(window);
    return found == windows.end() ? 0 : found->second.id;
}

std::uint32_t X11Display::requestProbe() {
    // The sequence number of a no-op request marks the current point in the request stream, for
    // comparison with the sequence numbers that events carry.
    return xcb_no_operation(connection->raw()).sequence;
}

void X11Display::sync() {
    xcb_connection_t* c = connection->raw();
    // The reply is discarded; waiting for it is a round trip, after which the server has processed
    // every earlier request.
    Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

X11Display::Shown* X11Display::shown(std::uintptr_t window) {
    auto found = windows.find(window);
    return found == windows.end() ? nullptr : &found->second;
}

std::uintptr_t X11Display::handleOf(xcb_window_t id) const {
    auto found = byServerId.find(id);
    return found == byServerId.end() ? 0 : found->second;
}

// The window is created unmapped with no border. Popups set override-redirect so that a window
// manager leaves them where they are placed.
xcb_window_t X11Display::createServerWindow(xcb_window_t parent, const PixelRect& rect,
                                            bool popup) {
    xcb_connection_t* c = connection->raw();
    const xcb_window_t id = xcb_generate_id(c);
    // Values in the order of their mask bits. No background: exposed areas keep what they show
    // until we repaint them, so nothing flickers.
    const std::uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                               XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, popup ? 1u : 0u,
                                    popup ? popupEvents : windowEvents, connection->colormap()};
    xcb_create_window(c, X11Connection::depth, id, parent, static_cast<std::int16_t>(rect.left),
                      static_cast<std::int16_t>(rect.top), clampedSide(rect.right - rect.left),
                      clampedSide(rect.bottom - rect.top), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      connection->visual(), mask, values);
    return id;
}

bool X11Display::foreignWindowExists(std::uint64_t foreign) {
    // Server window ids are 32-bit, so larger values cannot name a window. A geometry request on a
    // missing window yields an error and a null reply.
    if (foreign == 0 || foreign > 0xFFFFFFFFu || connection->broken()) {
        return false;
    }
    Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        connection->raw(),
        xcb_get_geometry(connection->raw(), static_cast<xcb_drawable_t>(foreign)), nullptr));
    return geometry != nullptr;
}

void X11Display::windowCreated(std::uintptr_t window, const WindowPlacement& placement) {
    switch (placement.kind) {
    case WindowPlacement::Kind::embedded:
        // Embedded windows and children are shown right away; a top-level window gets no server
        // window unless it is a popup.
        embed(window, placement.foreignParent, placement.rect);
        break;
    case WindowPlacement::Kind::child:
        showChild(window, placement.parent, placement.rect);
        break;
    case WindowPlacement::Kind::topLevel:
        break; // only menus go above everything, through popupCreated
    }
}

void X11Display::embed(std::uintptr_t window, std::uint64_t foreignParent, const PixelRect& rect) {
    if (!foreignWindowExists(foreignParent)) {
        return;
    }
    // Made on the root and then reparented: some hosts notice a plug-in's window only through the
    // reparenting notice on their own window.
    Shown entry;
    // The window is not mapped here; windowVisibility maps it when the layer shows it.
    entry.id = createServerWindow(connection->root(), rect, false);
    entry.foreign = static_cast<xcb_window_t>(foreignParent);
    xcb_reparent_window(connection->raw(), entry.id, entry.foreign,
                        static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top));
    byServerId[entry.id] = window;
    windows[window] = std::move(entry);
    // The flush sends the creation and reparenting to the server right away.
    xcb_flush(connection->raw());
}

void X11Display::showChild(std::uintptr_t window, std::uintptr_t parent, const PixelRect& rect) {
    Shown* parentShown = shown(parent);
    // A child of an unknown or dead parent is not shown at all, and neither are its own children
    // later, since they find no entry for it.
    if (!parentShown || !parentShown->alive) {
        return;
    }
    Shown entry;
    entry.id = createServerWindow(parentShown->id, rect, false);
    entry.parent = parent;
    byServerId[entry.id] = window;
    // No flush here: the creation goes out with the next request that flushes.
    windows[window] = std::move(entry);
}

bool X11Display::popupCreated(std::uintptr_t window, const PixelRect& screenRect) {
    xcb_connection_t* c = connection->raw();
    Shown entry;
    entry.id = createServerWindow(connection->root(), screenRect, true);
    entry.popup = true;
    byServerId[entry.id] = window;
    windows[window] = std::move(entry);
    // Popups are mapped at creation because windowVisibility ignores them.
    xcb_map_window(c, windows[window].id);
    grabbingPopup = window;
    menuHoldsPointer = false;
    menuHoldsKeyboard = false;
    lookAtButtonsForMenu();
    // Another client may hold the pointer for a moment (the host's own menu closing): try for a
    // while now, and again at each poll while the menu is open.
    for (int attempt = 0; attempt < grabAttempts && !takeMenuGrabs(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    escapePressed = false;
    // The result reports only the pointer grab. If the keyboard grab is still missing, poll
    // retries it while the menu is open. escapePressed is reset so that an earlier Escape cannot
    // close the new menu.
    return menuHoldsPointer;
}

// The menu starts from the buttons as they are before it takes the pointer, and then sees every
// press and release the server sends after that look, in order: a release that came before the
// grab is seen even if a whole click follows before the menu's first look, and a press made as
// soon as the menu holds the pointer is a new press, never taken for the one that opened it.
void X11Display::lookAtButtonsForMenu() {
    buttonChanges.clear();
    if (connection->broken()) {
        return;
    }
    xcb_connection_t* c = connection->raw();
    const xcb_query_pointer_cookie_t look = xcb_query_pointer(c, connection->root());
    // The sequence of this query is the cut-off buttonEvent compares against: button events
    // numbered at or after it are queued behind this first snapshot.
    menuLookSequence = look.sequence;
    Owned<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, look, nullptr));
    if (pointer) {
        buttonChanges.push_back(inputOf(pointer->root_x, pointer->root_y, pointer->mask));
    }
}

// The menu follows the pointer wherever it goes and hears Escape, as a menu does. True once it
// holds both.
bool X11Display::takeMenuGrabs() {
    xcb_connection_t* c = connection->raw();
    // Each grab is tried only while it is not yet held, and each attempt waits for the server's
    // reply.
    const xcb_window_t id = windows[grabbingPopup].id;
    if (!menuHoldsPointer) {
        Owned<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
            c,
            xcb_grab_pointer(c, 0, id, pointerGrabEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        menuHoldsPointer = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    }
    if (!menuHoldsKeyboard) {
        Owned<xcb_grab_keyboard_reply_t> keyboard(xcb_grab_keyboard_reply(
            c,
            xcb_grab_keyboard(c, 0, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        menuHoldsKeyboard = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    }
    return menuHoldsPointer && menuHoldsKeyboard;
}

void X11Display::windowDestroyed(std::uintptr_t window) {
    Shown* entry = shown(window);
    if (!entry) {
        return;
    }
    xcb_connection_t* c = connection->raw();
    if (grabbingPopup == window) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        grabbingPopup = 0;
        // Closing the menu discards any button changes not yet read, so queryPointer returns to
        // live queries.
        buttonChanges.clear();
    }
    // The host may look into its window as soon as the editor is closed: a window embedded there
    // is gone from the server by the time this returns, not merely on its way.
    const bool hostSees = entry->alive && entry->foreign != 0;
    if (entry->alive) {
        xcb_destroy_window(c, entry->id);
    }
    // entry points into windows, so its id has to be read before the erase below invalidates it.
    byServerId.erase(entry->id);
    windows.erase(window);
    // The children went with the window on the server.
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->second.parent == window) {
            byServerId.erase(it->second.id);
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
    // Destroying an embedded window waits for the server, as the comment above explains; for the
    // other windows, sending the requests is enough.
    if (hostSees) {
        sync();
    } else {
        xcb_flush(c);
    }
}

void X11Display::windowVisibility(std::uintptr_t window, bool visible) {
    Shown* entry = shown(window);
    // Popups are mapped at creation and keep their own visibility. Dead windows get no requests.
    if (!entry || !entry->alive || entry->popup) {
        return;
    }
    if (visible) {
        xcb_map_window(connection->raw(), entry->id);
    } else {
        xcb_unmap_window(connection->raw(), entry->id);
    }
    xcb_flush(connection->raw());
}

void X11Display::windowMoved(std::uintptr_t window, const PixelRect& rect) {
    Shown* entry = shown(window);
    if (!entry || !entry->alive) {
        return;
    }
    // Values go in the order of the mask bits: x, y, width, height. Negative positions pass
    // through int32 so that their two's-complement bits reach the server.
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(static_cast<std::int32_t>(rect.left)),
        static_cast<std::uint32_t>(static_cast<std::int32_t>(rect.top)),
        clampedSide(rect.right - rect.left), clampedSide(rect.bottom - rect.top)};
    xcb_configure_window(connection->raw(), entry->id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection->raw());
}

void X11Display::windowPainted(std::uintptr_t window, const Surface& client,
                               const PixelRect& area) {
    Shown* entry = shown(window);
    if (!entry || !entry->alive) {
        return;
    }
    PixelRect changed;
    // A size change replaces the kept copy and sends the whole surface.
    if (entry->pixels.width != client.width || entry->pixels.height != client.height) {
        entry->pixels = client;
        changed = client.bounds();
    } else {
        // Only what differs from what the window shows goes to the server: an update pass that
        // redraws the same pixels costs no request.
        changed = changedArea(entry->pixels, client, area);
        // Only the changed rectangle is copied into the kept pixels, which are what later diffs
        // and exposure repaints read.
        for (std::int64_t y = changed.top; y < changed.bottom; ++y) {
            std::copy(client.row(y) + changed.left, client.row(y) + changed.right,
                      entry->pixels.row(y) + changed.left);
        }
    }
    if (changed.empty()) {
        return;
    }
    writer.put(entry->id, entry->pixels, changed);
    xcb_flush(connection->raw());
}

void X11Display::poll() {
    xcb_connection_t* c = connection->raw();
    // The loop takes every event already queued without blocking; XCB allocates each event with
    // malloc, so each one is released with free.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        handle(event);
        std::free(event);
    }
    // Grabs still missing for an open menu are retried once per poll.
    if (grabbingPopup && !connection->broken() && !(menuHoldsPointer && menuHoldsKeyboard)) {
        takeMenuGrabs();
    }
    // Repainting after the loop merges all the exposures read in one poll into a single send per
    // window.
    repaintExposed();
    if (connection->broken()) {
        // Once the connection breaks, every window is reported as destroyed, but only the first
        // time, because of reportedBroken.
        reportAllDestroyed();
    }
}

int X11Display::eventDescriptor() const {
    // After a break this returns -1, so the caller stops waiting on a dead socket.
    return connection->broken() ? -1 : connection->fileDescriptor();
}

std::vector<DisplayEvent> X11Display::takeEvents() {
    std::vector<DisplayEvent> taken;
    // Swapping hands over the whole queue and leaves it empty for the next poll.
    taken.swap(events);
    return taken;
}

void X11Display::reportAllDestroyed() {
    if (reportedBroken) {
        return;
    }
    reportedBroken = true;
    // Every entry is reported, children included, and marked dead, so later calls send no requests
    // on the broken connection.
    for (auto& [handle, window] : windows) {
        window.alive = false;
        DisplayEvent event;
        event.kind = DisplayEvent::Kind::destroyed;
        event.window = handle;
        events.push_back(event);
    }
    // The grab is dropped without an ungrab request, since the connection is gone.
    grabbingPopup = 0;
}

void X11Display::repaintExposed() {
    bool any = false;
    for (auto& [handle, window] : windows) {
        if (window.exposed.empty()) {
            continue;
        }
        if (window.alive) {
            writer.put(window.id, window.pixels, window.exposed);
            any = true;
        }
        // The exposed area is cleared for dead windows as well, so it does not keep growing.
        window.exposed = {};
    }
    if (any) {
        xcb_flush(connection->raw());
    }
}

void X11Display::handle(xcb_generic_event_t* event) {
    // Events sent by other clients (the high bit) count as well: some hosts pass keys that way.
    const std::uint8_t kind = event->response_type & 0x7F;
    switch (kind) {
    case XCB_EXPOSE:
        exposed(*reinterpret_cast<xcb_expose_event_t*>(event));
        break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        buttonEvent(kind == XCB_BUTTON_PRESS, *reinterpret_cast<xcb_button_press_event_t*>(event),
                    event->full_sequence);
        break;
    case XCB_MOTION_NOTIFY:
        motionEvent(*reinterpret_cast<xcb_motion_notify_event_t*>(event));
        break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        keyEvent(kind == XCB_KEY_PRESS, *reinterpret_cast<xcb_key_press_event_t*>(event));
        break;
    case XCB_FOCUS_OUT:
        focusOut(*reinterpret_cast<xcb_focus_out_event_t*>(event));
        break;
    case XCB_DESTROY_NOTIFY:
        destroyNotify(*reinterpret_cast<xcb_destroy_notify_event_t*>(event));
        break;
    default:
        break; // errors of requests on windows the host destroyed, mapping notices and the like
    }
}

void X11Display::exposed(const xcb_expose_event_t& expose) {
    // Example: an exposure at (10, 20) of size 30 × 40 adds {10, 20, 40, 60}, united with whatever
    // is still waiting for repaintExposed.
    if (Shown* window = shown(handleOf(expose.window))) {
        window->exposed = window->exposed.unite(
            {expose.x, expose.y, static_cast<std::int64_t>(expose.x) + expose.width,
             static_cast<std::int64_t>(expose.y) + expose.height});
    }
}

void X11Display::buttonEvent(bool down, const xcb_button_press_event_t& button,
                             std::uint32_t sequence) {
    // The wheel and extra buttons produce no event at all.
    if (!virtualButton(button.detail)) {
        return;
    }
    // The state is the one before the event; the button's own bit changes with it.
    std::uint16_t state = button.state;
    // Example: a button-1 press with no buttons held becomes the button-1 mask, and its release
    // clears that bit again.
    state = down ? static_cast<std::uint16_t>(state | buttonMask(button.detail))
                 : static_cast<std::uint16_t>(state & ~buttonMask(button.detail));
    // An event carries the number of the last request the server had done when it sent it.
    const bool afterMenuLook = static_cast<std::int32_t>(sequence - menuLookSequence) >= 0;
    if (grabbingPopup && afterMenuLook) {
        // Button changes are queued only while a menu is open; queryPointer returns them one at a
        // time, in order.
        buttonChanges.push_back(inputOf(button.root_x, button.root_y, state));
    }
    pointerEvent(down ? DisplayEvent::Kind::buttonDown : DisplayEvent::Kind::buttonUp, button.event,
                 button.event_x, button.event_y, button.root_x, button.root_y, state,
                 virtualButton(button.detail));
}

void X11Display::motionEvent(const xcb_motion_notify_event_t& motion) {
    pointerEvent(DisplayEvent::Kind::motion, motion.event, motion.event_x, motion.event_y,
                 motion.root_x, motion.root_y, motion.state, 0);
}

void X11Display::focusOut(const xcb_focus_out_event_t& focus) {
    const std::uintptr_t window = handleOf(focus.event);
    // Grabs move the focus only for a while; moves to our own subwindows keep it with us, and so
    // does the notice the window under the pointer gets when we take the focus.
    if (window && focus.mode == XCB_NOTIFY_MODE_NORMAL &&
        focus.detail != XCB_NOTIFY_DETAIL_INFERIOR && focus.detail != XCB_NOTIFY_DETAIL_POINTER) {
        DisplayEvent lost;
        lost.kind = DisplayEvent::Kind::focusLost;
        lost.window = window;
        events.push_back(lost);
    }
}

void X11Display::destroyNotify(const xcb_destroy_notify_event_t& destroyed) {
    if (destroyed.event != destroyed.window) {
        return; // a child's notice, also seen on its parent
    }
    const std::uintptr_t window = handleOf(destroyed.window);
    // The alive check makes a repeated notice report only once. The entry stays, marked dead,
    // until the layer destroys the window, so calls made before that send no requests.
    if (Shown* entry = shown(window); entry && entry->alive) {
        entry->alive = false;
        DisplayEvent gone;
        gone.kind = DisplayEvent::Kind::destroyed;
        gone.window = window;
        events.push_back(gone);
    }
}

void X11Display::pointerEvent(DisplayEvent::Kind kind, xcb_window_t id, int x, int y, int rootX,
                              int rootY, std::uint16_t state, int button) {
    const std::uintptr_t window = handleOf(id);
    // Events on windows that are not ours are dropped; x and y are relative to the window the
    // event was reported on.
    if (!window) {
        return;
    }
    DisplayEvent event;
    event.kind = kind;
    event.window = window;
    event.x = x;
    event.y = y;
    event.button = button;
    event.input = inputOf(rootX, rootY, state);
    // Only the latest position matters: motion in a row replaces the one before.
    if (kind == DisplayEvent::Kind::motion && !events.empty() &&
        events.back().kind == DisplayEvent::Kind::motion && events.back().window == window) {
        events.back() = event;
        return;
    }
    events.push_back(event);
}

void X11Display::keyEvent(bool down, const xcb_key_press_event_t& key) {
    const std::uint32_t symbol = connection->keySymbol(key.detail, key.state);
    // While a menu is open, every key is swallowed and only Escape presses are remembered, for
    // takeEscape.
    if (grabbingPopup) {
        escapePressed = escapePressed || (down && symbol == keySymbolEscape);
        return; // the menu owns the keyboard while it is open
    }
    const std::uintptr_t window = handleOf(key.event);
    const TranslatedKey translated =
        translateKeySymbol(symbol, (key.state & XCB_MOD_MASK_CONTROL) != 0);
    // A key that translates to neither a virtual key nor a character is dropped, and a release
    // never carries a character.
    if (!window || (!translated.virtualKey && !translated.character)) {
        return;
    }
    DisplayEvent event;
    event.kind = down ? DisplayEvent::Kind::keyDown : DisplayEvent::Kind::keyUp;
    event.window = window;
    event.virtualKey = translated.virtualKey;
    event.character = down ? translated.character : 0;
    event.input = inputOf(key.root_x, key.root_y, key.state);
    events.push_back(event);
}

bool X11Display::queryPointer(InputSnapshot& state) {
    if (connection->broken()) {
        return false;
    }
    // During a menu, the queued button changes come first, one per call, and only then does a live
    // query run.
    if (!buttonChanges.empty()) {
        state = buttonChanges.front();
        buttonChanges.pop_front();
        return true;
    }
    xcb_connection_t* c = connection->raw();
    Owned<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->root()), nullptr));
    if (!pointer) {
        return false;
    }
    state = inputOf(pointer->root_x, pointer->root_y, pointer->mask);
    return true;
}

bool X11Display::takeEscape() {
    // Reading the flag also clears it, so each Escape is reported once.
    return std::exchange(escapePressed, false);
}

bool X11Display::foreignRect(std::uint64_t foreign, PixelRect& screenRect) {
    if (foreign == 0 || foreign > 0xFFFFFFFFu || connection->broken()) {
        return false;
    }
    xcb_connection_t* c = connection->raw();
    const auto id = static_cast<xcb_window_t>(foreign);
    Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    // The geometry gives the inside size, and translating (0, 0) to the root gives the inside
    // origin. Example: origin (100, 200) and size 640 × 480 give {100, 200, 740, 680}.
    Owned<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, connection->root(), 0, 0), nullptr));
    if (!geometry || !origin) {
        return false;
    }
    screenRect = {origin->dst_x, origin->dst_y,
                  static_cast<std::int64_t>(origin->dst_x) + geometry->width,
                  static_cast<std::int64_t>(origin->dst_y) + geometry->height};
    return true;
}

std::uint64_t X11Display::foreignParent(std::uint64_t foreign) {
    if (foreign == 0 || foreign > 0xFFFFFFFFu || connection->broken()) {
        return 0;
    }
    xcb_connection_t* c = connection->raw();
    Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(foreign)), nullptr));
    // 0 means either that the window sits directly on the root or that the query failed.
    if (!tree || tree->parent == connection->root()) {
        return 0;
    }
    return tree->parent;
}

bool X11Display::resizeForeign(std::uint64_t foreign, int width, int height) {
    if (!foreignWindowExists(foreign)) {
        return false;
    }
    // The requested size is clamped as for the display's own windows, so a width of 0 becomes 1.
    const std::uint32_t values[] = {clampedSide(width), clampedSide(height)};
    xcb_configure_window(connection->raw(), static_cast<xcb_window_t>(foreign),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection->raw());
    return true;
}

xcb_window_t X11Display::foreignOwnerOf(std::uintptr_t window) {
    // The walk follows the parent handles up to the entry with no parent and returns that entry's
    // foreign window, which is 0 for a popup. If the chain reaches a handle with no entry, the
    // result is 0.
    for (Shown* entry = shown(window); entry; entry = shown(entry->parent)) {
        if (!entry->parent) {
            return entry->foreign;
        }
    }
    return 0;
}

void X11Display::focusWindow(std::uintptr_t window) {
    xcb_connection_t* c = connection->raw();
    if (window) {
        Shown* entry = shown(window);
        if (!entry || !entry->alive) {
            return;
        }
        // The host window that owns the focused window is remembered, so that focusWindow(0) can
        // give the focus back to it.
        focusReturn = foreignOwnerOf(window);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, entry->id, XCB_CURRENT_TIME);
    } else if (focusReturn) {
        // The host's window may be gone by now; the server then reports an error, which we drop.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, focusReturn, XCB_CURRENT_TIME);
        focusReturn = 0;
    }
    xcb_flush(c);
}

} // namespace win32layer
