/*
 * Implements the test-side helpers used against a real X server. ServerClient holds its own xcb
 * connection, and every method that changes server state ends with sync(), so a query made right
 * after it sees the result. PluginHost dlopens the plug-in library, opens it through its entry
 * point and answers the plug-in's requests through one static callback. That callback finds the
 * calling host by matching the record in a process-wide list, which the constructor fills and
 * unload empties. GuiThread passes work through a single pending slot guarded by a mutex and
 * condition variable, and sends timed idle calls between jobs.
 */
#include "X11TestHost.h"

#include "GalleryReport.h"

#include "effect/Opcodes.h"

#include <xcb/xtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// xcb replies are allocated with malloc and must be released with free; Owned wraps each reply so
// that every return path frees it.
struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

// The library's layer lives as long as the process, by design. Unmapping the library would leave
// it unreachable, which the leak checker would report; under the sanitizers the library stays
// mapped after dlclose, so that only memory that is really lost is reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr int loadFlags = RTLD_NODELETE;
#else
// Outside the sanitizer build, dlclose may unmap the library as usual.
constexpr int loadFlags = 0;
#endif

// Hosts by record; the version request comes before there is a record.
std::mutex hostsMutex;
// Guarded by hostsMutex. The raw pointers stay valid because unload, which the destructor also
// runs, removes the entry before the host goes away.
std::vector<PluginHost*> hosts;

} // namespace

// A null display name makes xcb_connect use DISPLAY. screen stays null when the connection fails,
// so callers check connected() before using any method that reads screen.
ServerClient::ServerClient() {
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
    // The values must follow the bit order of the value mask, with back pixel before event mask.
    // The substructure mask is what lets waitForReparent see ReparentNotify for windows moved into
    // this one.
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // Position and size are narrowed to the protocol's 16-bit fields; values outside those ranges
    // wrap.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x),
                      int16_t(y), uint16_t(width), uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (mapped) {
        xcb_map_window(connection, window);
    }
    // The sync makes the window exist on the server before its id is handed to code on another
    // connection.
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

// GetInputFocus is used as a round trip: replies come back in request order, so once this reply
// arrives every earlier request has been handled. Owned frees the reply at once.
void ServerClient::sync() {
    Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Drains every queued event without blocking, then waits up to 10 ms for the connection to become
// readable, and repeats until the deadline. Events that do not match are dropped and are gone for
// later calls.
xcb_window_t ServerClient::waitForReparent(xcb_window_t parent, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            // The high bit marks events sent with SendEvent; masking it lets those match as well.
            if ((event->response_type & 0x7F) == XCB_REPARENT_NOTIFY) {
                const auto* notice = reinterpret_cast<xcb_reparent_notify_event_t*>(event.get());
                if (notice->parent == parent) {
                    return notice->window;
                }
            }
        }
        // The poll result is ignored because the outer loop checks the deadline anyway.
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&wait, 1, 10);
    }
    return 0;
}

// Empty when the query fails, for example for a window that no longer exists.
std::vector<xcb_window_t> ServerClient::children(xcb_window_t window) {
    Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

// Viewable means the window and all of its ancestors are mapped, so a mapped child of an unmapped
// window answers false.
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

// Translates the window's (0, 0) into root coordinates. The {0, 0} returned on failure looks the
// same as a window sitting at the screen's corner.
std::pair<int, int> ServerClient::screenOrigin(xcb_window_t window) {
    Owned<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr));
    return origin ? std::pair<int, int>{origin->dst_x, origin->dst_y} : std::pair<int, int>{0, 0};
}

// Asks for a Z-pixmap with all planes. An empty image, with width 0, comes back when there is no
// reply or the data is shorter than 4 bytes per pixel.
RgbImage ServerClient::capture(xcb_window_t window, int width, int height) {
    RgbImage image;
    Owned<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          uint16_t(width), uint16_t(height), ~0u),
                            nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4) {
        return image;
    }
    // Xvfb at depth 24 keeps 32-bit pixels 0x00RRGGBB in the machine's byte order.
    const uint8_t* data = xcb_get_image_data(reply.get());
    image.width = width;
    image.height = height;
    image.rgb.reserve(size_t(width) * size_t(height) * 3);
    // Example: a pixel 0x00112233 gives red 0x11, green 0x22 and blue 0x33.
    for (int i = 0; i < width * height; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, data + size_t(i) * 4, 4);
        image.rgb.push_back(uint8_t(pixel >> 16));
        image.rgb.push_back(uint8_t(pixel >> 8));
        image.rgb.push_back(uint8_t(pixel));
    }
    return image;
}

void ServerClient::movePointer(int screenX, int screenY) {
    // Motion is absolute, relative to the root window.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        int16_t(screenX), int16_t(screenY), 0);
    sync();
}

void ServerClient::button(int number, bool down) {
    // With no window given, the server delivers the press or release wherever the pointer or focus
    // is at that moment.
    xcb_test_fake_input(connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(number),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void ServerClient::key(uint8_t keyCode, bool down) {
    xcb_test_fake_input(connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Reads the mapping for all keycodes and compares only each keycode's first keysym, so a symbol
// reached only through another column (for example with shift) answers 0.
uint8_t ServerClient::keyCodeOf(uint32_t keySymbol) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // For example, keycodes 8 through 255 give a count of 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Owned<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)),
        nullptr));
    if (!mapping) {
        return 0;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        if (symbols[code * perKey] == keySymbol) {
            return uint8_t(setup->min_keycode + code);
        }
    }
    return 0;
}

void ServerClient::sendKey(xcb_window_t window, uint8_t keyCode, bool down, uint16_t state) {
    xcb_key_press_event_t event{};
    event.response_type = down ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = keyCode;
    event.time = XCB_CURRENT_TIME;
    event.root = screen->root;
    event.event = window;
    event.child = XCB_NONE;
    event.state = state;
    event.same_screen = 1;
    // propagate is 0, so the event reaches only clients that selected key events on this window.
    // The server marks it as sent.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&event));
    sync();
}

// Tests by really grabbing. A grab held by another client answers a non-success status; a
// successful grab is released at once.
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

xcb_window_t ServerClient::inputFocus() {
    Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return reply ? reply->focus : XCB_NONE;
}

PluginHost::PluginHost(const std::string& path) {
    // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here. RTLD_LOCAL
    // keeps the library's symbols out of the global scope.
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | loadFlags);
    if (!library) {
        return;
    }
    auto entry = reinterpret_cast<MainEntry>(dlsym(library, "main"));
    // When the library or its entry is missing, record stays null, loaded() is false and no
    // opcodes are sent. During entry the callback sees no registered host, which is why it answers
    // the version request without one.
    record = entry ? entry(&PluginHost::callback) : nullptr;
    // Registering before the opening opcodes lets the callback find this host for requests the
    // plug-in makes while it opens.
    if (record) {
        std::lock_guard lock(hostsMutex);
        hosts.push_back(this);
    }
    if (record) {
        // Fixed opening sequence: open, sample rate 44100, block size 512, then audio on (value
        // 1).
        send(opcodes::open);
        send(opcodes::sampleRate, 0, 0, nullptr, 44100.0f);
        send(opcodes::blockSize, 0, 512);
        send(opcodes::audioSwitch, 0, 1);
    }
}

PluginHost::~PluginHost() {
    unload();
}

// Leaving the list first means any request that arrives during close finds no host and is only
// answered with a default. A second call does nothing more, because record and library are set to
// null.
void PluginHost::unload() {
    {
        // Other instances' requests may be looking for their host meanwhile.
        std::lock_guard lock(hostsMutex);
        hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
    }
    if (record) {
        // Audio is switched off (value 0) before close, mirroring the opening sequence.
        send(opcodes::audioSwitch, 0, 0);
        record->opcodeEntry(record, opcodes::close, 0, 0, nullptr, 0.0f);
        record = nullptr;
    }
    if (library) {
        dlclose(library);
        library = nullptr;
    }
}

HostValue PluginHost::send(int32_t opcode, int32_t index, HostValue value, void* data, float opt) {
    // Requires loaded(); record is used without a check.
    return record->opcodeEntry(record, opcode, index, value, data, opt);
}

void PluginHost::process(int frames) {
    const auto count = static_cast<size_t>(frames);
    // Constant input of 0.5 on the left and 0.25 on the right; the output is thrown away.
    std::vector<float> left(count, 0.5f), right(count, 0.25f);
    std::vector<float> outLeft(count), outRight(count);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    record->accumulateEntry(record, inputs, outputs, frames);
}

std::vector<Automation> PluginHost::automation() const {
    // Returns a copy taken under the lock, so the caller gets a snapshot while the plug-in may
    // keep reporting from other threads.
    std::lock_guard lock(mutex);
    return log;
}

std::vector<ControlReport> PluginHost::reports() const {
    std::lock_guard lock(mutex);
    return reportLog;
}

void PluginHost::clearAutomation() {
    std::lock_guard lock(mutex);
    log.clear();
}

HostValue BRISOLEN_CALL PluginHost::callback(HostRecord* record, int32_t opcode, int32_t index,
                                             HostValue, void* data, float opt) {
    PluginHost* host = nullptr;
    {
        std::lock_guard lock(hostsMutex);
        // With a null record no candidate matches and host stays null; if two entries matched, the
        // last one would win.
        for (PluginHost* candidate : hosts) {
            if (record && candidate->record == record) {
                host = candidate;
            }
        }
    }
    switch (opcode) {
    case requests::hostVersion:
        // The host version is answered even when no host is found.
        return 2400;
    case requests::automate:
        if (host) {
            {
                std::lock_guard lock(host->mutex);
                host->log.push_back({index, opt});
            }
            // The handler runs after the log lock is released, so it may call automation() without
            // locking the non-recursive mutex twice.
            if (host->onAutomation) {
                host->onAutomation({index, opt});
            }
        }
        return 0;
    case galleryReport:
        if (host) {
            std::lock_guard lock(host->mutex);
            // A null text is recorded as an empty string.
            host->reportLog.push_back({index, data ? static_cast<const char*>(data) : ""});
        }
        return 0;
    case requests::idle:
        if (host) {
            ++host->idleRequests;
            if (host->idleFromIdleRequest && record) {
                // With idleFromIdleRequest set, the editor's idle runs re-entrantly on whichever
                // thread made the idle request.
                record->opcodeEntry(record, opcodes::editorIdle, 0, 0, nullptr, 0.0f);
            }
        }
        return 0;
    default:
        return 0;
    }
}

GuiThread::GuiThread(PluginHost& plugin, int idleHz)
    : plugin(plugin), period(1000 / idleHz), thread([this] { loop(); }) {}

GuiThread::~GuiThread() {
    {
        std::lock_guard lock(mutex);
        // stopping is written under the mutex so that the loop's wait predicate sees it. join also
        // waits for any running work or idle to finish.
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

// Must not be called on the GUI thread itself, which would then wait on its own loop. It first
// waits for the slot to be free, one job at a time. done and work live on this frame, which stays
// alive until the GUI thread has set done.
void GuiThread::run(const std::function<void()>& work) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !pending; });
    bool done = false;
    pending = [&] {
        work();
        done = true;
    };
    changed.notify_all();
    changed.wait(lock, [&] { return done; });
}

void GuiThread::waitForIdles(int n) {
    // Example: with idles at 10 and n 3 it returns once idles reaches 13. It never returns while
    // idling is off.
    const long target = idles.load() + n;
    while (idles.load() < target) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void GuiThread::loop() {
    std::unique_lock lock(mutex);
    auto next = std::chrono::steady_clock::now() + period;
    while (!stopping) {
        // Wakes at the next tick, or earlier for new work or stopping. The mutex is held except
        // while work or an idle runs.
        changed.wait_until(lock, next, [&] { return stopping || bool(pending); });
        if (pending) {
            std::function<void()> work = std::move(pending);
            pending = nullptr;
            lock.unlock();
            work();
            lock.lock();
            changed.notify_all();
            // Work comes before idle: the loop goes round again and only checks the clock once the
            // slot is empty.
            continue;
        }
        if (std::chrono::steady_clock::now() >= next) {
            // next moves by one period per tick. After a long job the missed ticks are sent back
            // to back until next is in the future again. Ticks still pass while idling is off,
            // without sending anything.
            next += period;
            if (idling) {
                lock.unlock();
                plugin.send(opcodes::editorIdle);
                ++idles;
                lock.lock();
            }
        }
    }
}

// The count includes "." and "..", as well as the descriptor the open directory holds, so it is
// higher than the true number by a constant. It is meant for comparing counts before and after. It
// answers 0 when the directory cannot be opened.
int openDescriptorCount() {
    int count = 0;
    if (DIR* directory = opendir("/proc/self/fd")) {
        while (readdir(directory)) {
            ++count;
        }
        closedir(directory);
    }
    return count;
}

// Scans whitespace-separated words for "VmRSS:" and reads the number that follows; 0 when the line
// is missing.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}
