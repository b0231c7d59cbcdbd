// What an instance and a library cost a host's process, measured in a host of its own that
// knows nothing of the library's Win32 layer (dlopen and main, as hosts do), with a virtual X
// server (Xvfb) it starts itself: resident memory per extra instance with the editor closed and
// open, memory left behind per load/unload cycle, the cost of a host's scan of the library, and
// the time from opening the editor to its first full picture on the server. Prints the figures
// beside their targets. An optional argument names another build of the library to measure.
#include "ProcessFigures.h"
#include "ServerClient.h"
#include "XvfbServer.h"
#include "support/LoadCycle.h"

#include "effect/Opcodes.h"
#include "platform/driver/PngFile.h"

#ifdef BRISOLEN_LAYER_HOST
#include "platform/driver/LayerDriver.h"
#include "platform/win32.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int extraInstances = 40;
constexpr int cycles = 200;
constexpr int warmUpCycles = 3;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct PerInstance {
    double residentKilobytes;
    double heapKilobytes;
};

// One instance first, so that what every instance shares (the library's first use) is paid;
// then the figures for extraInstances more.
PerInstance costPerExtraInstance(const std::string& path, EditorUse editor, ServerClient& client) {
    LoadedLibrary library(path);
    std::vector<HostRecord*> effects;
    std::vector<xcb_window_t> windows;
    auto addInstance = [&] {
        HostRecord* effect = library.createEffect();
        if (!effect) {
            std::fprintf(stderr, "instance_bench: main failed\n");
            std::exit(1);
        }
        effects.push_back(effect);
        if (editor == EditorUse::none) {
            return;
        }
        void* parent = nullptr;
        if (editor == EditorUse::onServer) {
            windows.push_back(client.createWindow(0, 0, 300, 460));
            parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(windows.back()));
        }
#ifdef BRISOLEN_LAYER_HOST
        if (editor == EditorUse::inMemory) {
            parent = layerdriver::createStandInWindow(0, 0, 250, 420);
        }
#endif
        sendOpcode(effect, opcodes::editorOpen, 0, parent);
        for (int i = 0; i < 3; ++i) {
            sendOpcode(effect, opcodes::editorIdle);
        }
    };
    addInstance();
    const long residentBefore = residentKilobytes();
    const long long heapBefore = heapBytesInUse();
    for (int i = 0; i < extraInstances; ++i) {
        addInstance();
    }
    const PerInstance cost{
        static_cast<double>(residentKilobytes() - residentBefore) / extraInstances,
        static_cast<double>(heapBytesInUse() - heapBefore) / 1024.0 / extraInstances};
    for (HostRecord* effect : effects) {
        if (editor != EditorUse::none) {
            sendOpcode(effect, opcodes::editorClose);
        }
        closeEffect(effect);
    }
    for (xcb_window_t window : windows) {
        client.destroyWindow(window);
    }
    return cost;
}

struct CycleCost {
    double heapBytes;
    double residentKilobytes;
    int descriptorsLeft;
    double medianMilliseconds;
};

CycleCost costPerCycle(const std::string& path, EditorUse editor, void* parent) {
    for (int i = 0; i < warmUpCycles; ++i) {
        runLoadCycle(path, editor, parent);
    }
    const int descriptorsBefore = openDescriptorCount();
    const long residentBefore = residentKilobytes();
    const long long heapBefore = heapBytesInUse();
    std::vector<double> times;
    for (int i = 0; i < cycles; ++i) {
        const auto start = Clock::now();
        if (!runLoadCycle(path, editor, parent)) {
            std::fprintf(stderr, "instance_bench: a load cycle failed\n");
            std::exit(1);
        }
        times.push_back(milliseconds(Clock::now() - start));
    }
    return {static_cast<double>(heapBytesInUse() - heapBefore) / cycles,
            static_cast<double>(residentKilobytes() - residentBefore) / cycles,
            openDescriptorCount() - descriptorsBefore, median(times)};
}

#ifndef BRISOLEN_LAYER_HOST
constexpr int firstPictureRuns = 10;

// From the editor-open opcode until the server shows the whole editor as the golden picture has
// it, the host idling the editor as fast as it can meanwhile.
double millisecondsToFirstPicture(const std::string& path, ServerClient& client,
                                  const layerdriver::Image& expected) {
    LoadedLibrary library(path);
    HostRecord* effect = library.createEffect();
    const xcb_window_t hostWindow = client.createWindow(20, 20, 300, 460);
    std::vector<double> times;
    for (int run = 0; run < firstPictureRuns; ++run) {
        const auto start = Clock::now();
        sendOpcode(effect, opcodes::editorOpen, 0,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)));
        bool shown = false;
        while (!shown && Clock::now() - start < std::chrono::seconds(5)) {
            sendOpcode(effect, opcodes::editorIdle);
            const auto children = client.children(hostWindow);
            shown = !children.empty() &&
                    client.capture(children.front(), expected.width, expected.height).rgb ==
                        expected.rgb;
        }
        times.push_back(shown ? milliseconds(Clock::now() - start) : 5000.0);
        sendOpcode(effect, opcodes::editorClose);
        client.sync();
    }
    closeEffect(effect);
    client.destroyWindow(hostWindow);
    return median(times);
}
#endif

// glibc's per-thread caches hold freed blocks that its figures count as in use; without them the
// heap figures show only what is really kept.
void restartWithoutMallocCaches(char** argv) {
    if (std::getenv("GLIBC_TUNABLES")) {
        return;
    }
    setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    execv("/proc/self/exe", argv);
}

void printCycles(const char* name, const CycleCost& cost) {
    std::printf("  left per load/unload cycle, %-22s %8.1f bytes of heap, %.2f kB resident,"
                " %d descriptor(s) in %d cycles   (goal < 1024 bytes and none: %.2fx of it)\n",
                name, cost.heapBytes, cost.residentKilobytes, cost.descriptorsLeft, cycles,
                std::max(cost.heapBytes, 0.0) / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    restartWithoutMallocCaches(argv);
    const std::string path = argc > 1 ? argv[1] : BRISOLEN_PLUGIN_PATH;
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "instance_bench: Xvfb could not be started\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    ServerClient client;
    layerdriver::Image expected;
    if (!client.connected() ||
        !layerdriver::readPng(BRISOLEN_GOLDEN_DIR "/editor-default.png", expected)) {
        std::fprintf(stderr, "instance_bench: no server connection or no golden picture\n");
        return 1;
    }
#ifdef BRISOLEN_LAYER_HOST
    // A host linked with the layer, as the command-line host is: the editor in its windows in
    // memory.
    const PerInstance inMemory = costPerExtraInstance(path, EditorUse::inMemory, client);
    HWND cycleWindow = layerdriver::createStandInWindow(0, 0, 250, 420);
    const CycleCost withMemoryEditor = costPerCycle(path, EditorUse::inMemory, cycleWindow);
    DestroyWindow(cycleWindow);
    std::printf("%s in a host linked with the layer, measured in one run:\n", path.c_str());
    std::printf("  resident memory per extra instance, editor open in memory  %7.1f kB (heap %.1f"
                " kB)   (no goal: its window and offscreen surfaces)\n",
                inMemory.residentKilobytes, inMemory.heapKilobytes);
    printCycles("editor in memory", withMemoryEditor);
#else
    const xcb_window_t cycleWindow = client.createWindow(0, 0, 300, 460);
    void* cycleParent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(cycleWindow));
    const PerInstance closed = costPerExtraInstance(path, EditorUse::none, client);
    const PerInstance onServer = costPerExtraInstance(path, EditorUse::onServer, client);
    const CycleCost bare = costPerCycle(path, EditorUse::none, nullptr);
    const CycleCost withServerEditor = costPerCycle(path, EditorUse::onServer, cycleParent);
    const double firstPicture = millisecondsToFirstPicture(path, client, expected);
    client.destroyWindow(cycleWindow);

    std::printf("%s in a host that knows nothing of its layer, measured in one run:\n",
                path.c_str());
    std::printf("  resident memory per extra instance, editor closed   %7.1f kB (heap %.1f kB)"
                "   (goal 2-5 kB, at most 16 kB: %.2fx of 16 kB)\n",
                closed.residentKilobytes, closed.heapKilobytes, closed.residentKilobytes / 16.0);
    std::printf("  resident memory per extra instance, editor open     %7.1f kB (heap %.1f kB)"
                "   (no goal: its window and offscreen surfaces)\n",
                onServer.residentKilobytes, onServer.heapKilobytes);
    printCycles("no editor", bare);
    printCycles("editor on the X server", withServerEditor);
    std::printf("  scan: load + main + open + close + unload           %7.2f ms median"
                "   (peers 3-19 ms: %.2fx of 3 ms)\n",
                bare.medianMilliseconds, bare.medianMilliseconds / 3.0);
    std::printf("  editor open to first full picture on the X server   %7.2f ms median of %d"
                "   (a host idles its editor every 33 ms at 30 Hz: %.2fx of it)\n",
                firstPicture, firstPictureRuns, firstPicture / 33.0);
#endif
    return 0;
}
