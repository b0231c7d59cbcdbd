/*
 * Runs a background thread that executes work handed over by run() one item at a time and, between
 * items, sends the plug-in the editor idle opcode on a fixed period while idling is on. A single
 * mutex and condition variable coordinate submission, completion and shutdown, and the submitted
 * and finished counters pair each caller with its own work.
 */
#include "GuiThread.h"

#include "PluginHost.h"

#include "effect/Opcodes.h"

GuiThread::GuiThread(PluginHost& plugin, int idleHz)
    : plugin(plugin), period(1000 / idleHz), thread([this] { loop(); }) {}

GuiThread::~GuiThread() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void GuiThread::run(const std::function<void()>& work) {
    std::unique_lock lock(mutex);
    // Only one item fits in pending, so a caller first waits until any earlier caller's work has
    // been taken.
    changed.wait(lock, [&] { return !pending; });
    // The GUI thread counts finished work under the lock, so the ticket tells this caller when
    // its own work is done without a flag written outside the lock.
    pending = work;
    const unsigned long ticket = ++submitted;
    changed.notify_all();
    changed.wait(lock, [&] { return finished >= ticket; });
}

bool GuiThread::waitForIdles(int n) {
    const long target = idles.load() + n;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (idles.load() < target) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void GuiThread::loop() {
    std::unique_lock lock(mutex);
    auto next = std::chrono::steady_clock::now() + period;
    while (!stopping) {
        // Wakes at the next idle tick, or earlier when work arrives or the destructor sets
        // stopping.
        changed.wait_until(lock, next, [&] { return stopping || static_cast<bool>(pending); });
        if (pending) {
            std::function<void()> work = std::move(pending);
            pending = nullptr;
            // The lock is released while the work runs, so that further run() callers can wait and
            // the destructor can set stopping.
            lock.unlock();
            work();
            lock.lock();
            ++finished;
            changed.notify_all();
            continue;
        }
        if (std::chrono::steady_clock::now() >= next) {
            // Adding the period to the last deadline keeps a steady rate; a late tick is followed
            // by catch-up idles with no wait.
            next += period;
            if (idling) {
                lock.unlock();
                // The idle is sent without the lock, so a slow editor idle does not hold up run()
                // callers.
                plugin.send(opcodes::editorIdle);
                ++idles;
                lock.lock();
            }
        }
    }
}
