// A host of the plug-in on a real X server, as hosts on Linux are: it loads the built library by
// path, makes its own window on its own connection, runs the editor's opcodes on a GUI thread of
// its own with idle at a steady rate, and works the editor through the server (XTest) while it
// reads what the server shows.
#pragma once

#include "PngFile.h"

#include "effect/HostRecord.h"

#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A client of the server: windows, pictures of them and synthetic input.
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
    RgbImage capture(xcb_window_t window, int width, int height);

    // Input through XTest, as a user gives it.
    void movePointer(int screenX, int screenY);
    void button(int number, bool down);
    void key(uint8_t keyCode, bool down);
    uint8_t keyCodeOf(uint32_t keySymbol); // 0 when no key types it
    // A key event sent to one window directly, as some hosts pass keys on (send_event).
    void sendKey(xcb_window_t window, uint8_t keyCode, bool down, uint16_t state = 0);
    // Whether this client could take the pointer now (no one else holds it).
    bool canGrabPointer();
    xcb_window_t inputFocus();

private:
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
};

struct Automation {
    int index;
    float value;
};

// What a control of the gallery plug-in reported.
struct ControlReport {
    int tag;
    std::string text;
};

// The plug-in loaded by path with dlopen and opened through its main.
class PluginHost {
public:
    explicit PluginHost(const std::string& path);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool loaded() const { return record != nullptr; }
    HostValue send(int32_t opcode, int32_t index = 0, HostValue value = 0, void* data = nullptr,
                   float opt = 0.0f);
    void changeParameter(int index, float value) {
        record->changeParameterEntry(record, index, value);
    }
    float parameter(int index) { return record->parameterValueEntry(record, index); }
    void process(int frames);
    // Closes the effect and unloads the library.
    void unload();

    std::vector<Automation> automation() const;
    void clearAutomation();
    std::vector<ControlReport> reports() const;
    // Each host idle request (3) calls the editor's idle back, as some hosts do.
    std::atomic<bool> idleFromIdleRequest{false};
    std::atomic<int> idleRequests{0};
    // Called with each automation request as it arrives.
    std::function<void(const Automation&)> onAutomation;

private:
    static HostValue BRISOLEN_CALL callback(HostRecord*, int32_t opcode, int32_t index,
                                            HostValue value, void* data, float opt);
    void* library = nullptr;
    HostRecord* record = nullptr;
    mutable std::mutex mutex;
    std::vector<Automation> log;
    std::vector<ControlReport> reportLog;
};

// The host's GUI thread: it runs what it is given and, while idling is on, sends the editor its
// idle (opcode 19) at a steady rate, as hosts do from their own GUI threads.
class GuiThread {
public:
    GuiThread(PluginHost& plugin, int idleHz);
    ~GuiThread();

    // Runs the work on the GUI thread and waits for it.
    void run(const std::function<void()>& work);
    void setIdling(bool on) { idling = on; }
    // Waits for the next n idle calls to have happened.
    void waitForIdles(int n);

private:
    void loop();

    PluginHost& plugin;
    std::chrono::milliseconds period;
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    bool stopping = false;
    std::atomic<bool> idling{false};
    std::atomic<long> idles{0};
    std::thread thread;
};

// Counts the open file descriptors of the process.
int openDescriptorCount();
// The process's resident memory in kB.
long residentKilobytes();
