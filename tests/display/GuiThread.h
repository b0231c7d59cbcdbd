// The host's GUI thread for the tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class PluginHost;

// The host's GUI thread: it runs what it is given and, while idling is on, sends the editor its
// idle (opcode 19) at a steady rate, as hosts do from their own GUI threads.
class GuiThread {
public:
    GuiThread(PluginHost& plugin, int idleHz);
    ~GuiThread();

    // Runs the work on the GUI thread and waits for it.
    void run(const std::function<void()>& work);
    void setIdling(bool on) { idling = on; }
    // Waits for the next n idle calls to have happened; false when they have not come within
    // seconds (the GUI thread is stuck, in a modal loop for instance).
    [[nodiscard]] bool waitForIdles(int n);

private:
    void loop();

    PluginHost& plugin;
    std::chrono::milliseconds period;
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    unsigned long submitted = 0;
    unsigned long finished = 0;
    bool stopping = false;
    std::atomic<bool> idling{false};
    std::atomic<long> idles{0};
    std::thread thread;
};
