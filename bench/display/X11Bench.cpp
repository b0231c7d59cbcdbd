// Speed of the editor on an X server (a virtual one, Xvfb, started here): the time from a
// pointer motion during a drag until the server shows the handle at its new place, the cost of
// a host idle with nothing to do (and the requests it sends: none), and the cost of putting the
// whole editor to the server. Prints the figures beside their targets.
#include "effect/Module.h"
#include "effect/Opcodes.h"
#include "gui/EditorFrame.h"
#include "midside/MidSideEditor.h"
#include "midside/MidSidePlugin.h"
#include "platform/FreeDeleter.h"
#include "platform/display/X11Display.h"
#include "platform/entry/ModuleHandle.h"
#include "platform/objects/Layer.h"

#include "XvfbServer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int handleColumn = 113;
constexpr int grabOffset = 4; // the press lies this far below the handle's top row
constexpr int trackLineColor = 0xCCCCCC;
constexpr int dragMotions = 300;
constexpr int idles = 20000;

template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

HostValue BRISOLEN_CALL hostCallback(HostRecord*, std::int32_t opcode, std::int32_t, HostValue,
                                     void*, float) {
    return opcode == requests::hostVersion ? 2400 : 0;
}

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(
                                                  fraction * static_cast<double>(values.size())))];
}

void sync(xcb_connection_t* connection) {
    Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The user's side: XTest input and reading the screen, on a connection of its own.
class User {
public:
    explicit User(xcb_window_t editor) : editor(editor) {
        connection = xcb_connect(nullptr, nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~User() { xcb_disconnect(connection); }

    void moveTo(int x, int y) {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        xcb_flush(connection);
    }
    void button(bool down) {
        xcb_test_fake_input(connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync(connection);
    }
    // Whether the handle's body covers the row of the editor's window.
    bool handleAt(int row) {
        Owned<xcb_get_image_reply_t> image(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, editor, handleColumn,
                          static_cast<std::int16_t>(row), 1, 1, ~0u),
            nullptr));
        if (!image) {
            return false;
        }
        std::uint32_t pixel = 0;
        std::copy_n(xcb_get_image_data(image.get()), 4, reinterpret_cast<std::uint8_t*>(&pixel));
        return (pixel & 0xFFFFFF) != trackLineColor;
    }

private:
    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_window_t editor;
};

// The host's side: its window on the server, with the editor opened in it.
class HostSession {
public:
    HostSession() {
        connection = xcb_connect(nullptr, nullptr);
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        hostWindow = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, hostWindow, screen->root, 0, 0, 300,
                          460, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, hostWindow);
        sync(connection);
        plugin = new MidSidePlugin(&hostCallback);
        record = plugin->hostRecord();
    }
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    HostValue send(std::int32_t opcode, void* data = nullptr) {
        return record->opcodeEntry(record, opcode, 0, 0, data, 0.0f);
    }

    // Opens the editor in the host's window, lets it settle and finds its window on the server.
    bool openEditor() {
        if (send(opcodes::editorOpen,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow))) != 1) {
            return false;
        }
        for (int i = 0; i < 5; ++i) {
            send(opcodes::editorIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        editor = static_cast<MidSideEditor*>(plugin->editor());
        frameWindow = win32layer::handleValue(editor->getFrame()->getWindow());
        display =
            static_cast<win32layer::X11Display*>(win32layer::Layer::instance().serverDisplay.get());
        editorWindow = display->serverWindow(frameWindow);
        return true;
    }

    // Closes the editor and the effect, and the host's connection.
    void close() {
        send(opcodes::editorClose);
        send(opcodes::close);
        xcb_disconnect(connection);
    }

    // Where the editor's window lies on the screen.
    std::pair<int, int> editorOrigin() const {
        Owned<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, editorWindow, screen->root, 0, 0),
            nullptr));
        return {origin->dst_x, origin->dst_y};
    }

    xcb_connection_t* connection;
    const xcb_screen_t* screen;
    xcb_window_t hostWindow;
    MidSidePlugin* plugin;
    HostRecord* record;
    MidSideEditor* editor = nullptr;
    std::uintptr_t frameWindow = 0;
    win32layer::X11Display* display = nullptr;
    xcb_window_t editorWindow = 0;
};

struct IdleCost {
    double microseconds;
    std::uint32_t requests;
};

// A host idle with nothing changed and no events.
IdleCost measureIdle(HostSession& session) {
    const std::uint32_t firstProbe = session.display->requestProbe();
    const auto start = Clock::now();
    for (int i = 0; i < idles; ++i) {
        session.send(opcodes::editorIdle);
    }
    const double perIdle = microseconds(Clock::now() - start) / idles;
    return {perIdle, session.display->requestProbe() - firstProbe - 1};
}

struct PutCost {
    double microseconds;    // the whole put, up to the server having it
    double ourMicroseconds; // the part before the server reads it
};

// The whole editor to the server: two pictures that differ everywhere, in turns, each put and
// then a round trip, less the round trip alone. Afterwards the editor shows itself again.
PutCost measureFullPut(HostSession& session) {
    win32layer::Surface pictures[2] = {win32layer::Surface(250, 420, false, 0x102030),
                                       win32layer::Surface(250, 420, false, 0x405060)};
    std::vector<double> pushes, ours, roundTrips;
    for (int i = 0; i < 200; ++i) {
        auto start = Clock::now();
        {
            auto guard = win32layer::Layer::instance().lock();
            session.display->windowPainted(session.frameWindow, pictures[i % 2],
                                           pictures[i % 2].bounds());
            ours.push_back(microseconds(Clock::now() - start));
            session.display->sync();
        }
        pushes.push_back(microseconds(Clock::now() - start));
        start = Clock::now();
        session.display->sync();
        roundTrips.push_back(microseconds(Clock::now() - start));
    }
    session.editor->redrawAll(nullptr);
    session.send(opcodes::editorIdle);
    return {percentile(pushes, 0.5) - percentile(roundTrips, 0.5), percentile(ours, 0.5)};
}

// Pointer motion to pixels during a drag: the drag runs inside an idle here, the user moves the
// pointer from another thread and reads the screen until the handle shows. One latency in
// microseconds per motion.
std::vector<double> measureDragLatencies(HostSession& session) {
    // Plain variables rather than a structured binding: the user thread's lambda captures them.
    const std::pair<int, int> origin = session.editorOrigin();
    const int originX = origin.first;
    const int originY = origin.second;
    std::vector<double> latencies;
    std::atomic<bool> released{false};
    std::thread user([&] {
        User hand(session.editorWindow);
        hand.moveTo(originX + handleColumn, originY + 93 + grabOffset);
        hand.button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 0; i < dragMotions; ++i) {
            const int top = i % 2 == 0 ? 146 : 246;
            const auto start = Clock::now();
            hand.moveTo(originX + handleColumn, originY + top + grabOffset);
            while (!hand.handleAt(top + 6)) {
                if (Clock::now() - start > std::chrono::seconds(1)) {
                    break;
                }
            }
            latencies.push_back(microseconds(Clock::now() - start));
        }
        hand.button(false);
        released = true;
    });
    while (!released) {
        session.send(opcodes::editorIdle); // delivers the press; the drag then runs inside this
                                           // call until the release
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    user.join();
    return latencies;
}

void printFigures(const std::vector<double>& latencies, const IdleCost& idle, const PutCost& put) {
    const double medianLatency = percentile(latencies, 0.5) / 1000.0;
    const double slowLatency = percentile(latencies, 0.99) / 1000.0;
    std::printf("x11 editor on Xvfb, measured in one run:\n");
    std::printf("  drag: motion to pixels on the server   median %.3f ms, 99th percentile %.3f ms"
                "   (goal median <= 2 ms: %.2fx of it)\n",
                medianLatency, slowLatency, medianLatency / 2.0);
    std::printf("  idle with nothing to do                %.3f us, %u request(s) in %d idles"
                "   (goal <= 5 us and none: %.2fx of it)\n",
                idle.microseconds, idle.requests, idles, idle.microseconds / 5.0);
    std::printf("  full 250x420 editor put to the server  %.3f ms, of which %.3f ms before the"
                " server reads it   (goal <= 0.5 ms: %.2fx of it)\n",
                put.microseconds / 1000.0, put.ourMicroseconds / 1000.0, put.microseconds / 500.0);
}

} // namespace

int main() {
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "x11_bench: Xvfb could not be started\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    moduleHandle = win32layer::currentModuleHandle();

    HostSession session;
    if (!session.openEditor()) {
        std::fprintf(stderr, "x11_bench: the editor did not open\n");
        return 1;
    }
    const IdleCost idle = measureIdle(session);
    const PutCost put = measureFullPut(session);
    const std::vector<double> latencies = measureDragLatencies(session);
    session.close();
    printFigures(latencies, idle, put);
    return 0;
}
