// Opens the plug-in's editor in a window of our Win32 layer, as a host opens it in its own
// window, lets it draw and idle, and saves what it shows. Only a library that carries the layer
// can draw into such a window; any other one is refused before its editor sees a handle. With
// --show or --x11 the editor opens in a real window on the X server instead, as Linux hosts give
// it, which any library of the interface can draw into, whatever it draws with: the window's id
// goes to editor-open, the editor makes (or reparents) its own window inside it, and editor idle
// comes at a steady rate so that an editor painting on expose or from idle gets its turn.
#include "effect/EditorBase.h"
#include "host/HostError.h"
#include "host/commands/Commands.h"
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/plugin/RequestHandler.h"
#include "host/system/ExitGuard.h"
#include "host/system/OutputFile.h"
#include "host/system/VirtualServer.h"
#include "host/system/X11HostWindow.h"
#include "platform/driver/LayerDriver.h"
#include "platform/driver/PngFile.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>

namespace {

struct EditorSize {
    int width = 0;
    int height = 0;
};

// The editor's window inside a top-level window of ours, closed again on every path out.
class OpenEditor {
public:
    OpenEditor(PluginInstance& plugin, EditorSize size)
        : plugin(plugin), window(layerdriver::createStandInWindow(0, 0, size.width, size.height)) {
        if (window == nullptr) {
            throw HostError("could not create a " + std::to_string(size.width) + "x" +
                            std::to_string(size.height) + " window for the editor");
        }
        plugin.send(opcodes::editorOpen, 0, 0, window);
        layerdriver::pumpMessages();
    }

    void resize(EditorSize size) {
        SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
        layerdriver::pumpMessages();
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;
    ~OpenEditor() {
        plugin.send(opcodes::editorClose);
        DestroyWindow(window);
    }

    void idle() {
        plugin.send(opcodes::editorIdle);
        layerdriver::pumpMessages();
    }

    HWND hostWindow() const { return window; }

private:
    PluginInstance& plugin;
    HWND window;
};

void requireEditor(const PluginInstance& plugin, const PluginLibrary& library) {
    if ((plugin.record().capabilityFlags & flagEditor) == 0) {
        throw HostError(library.path() + " has no editor");
    }
    // A library carrying our layer draws into the layer's windows. Any other library draws with a
    // toolkit of the display system and needs one of its windows, which this host has none of:
    // handing it a handle of the layer would make it fail inside its own toolkit, which may end
    // the process.
    if (!library.carriesWindowLayer()) {
        throw HostError("cannot open the editor of " + library.path() +
                        ": it does not draw through the host's window layer and needs a window " +
                        "of the display system, which this host cannot give it");
    }
}

// Larger than any screen a host would give an editor.
constexpr int maxEditorSide = 16384;
// The window an editor opens in when it tells its size only once open, as hosts accept.
constexpr int provisionalWidth = 640;
constexpr int provisionalHeight = 480;

// The editor's size, when the plug-in gives a usable one.
std::optional<EditorSize> editorSize(PluginInstance& plugin) {
    EditorRect* rect = nullptr;
    plugin.send(opcodes::editorRect, 0, 0, &rect);
    if (rect == nullptr) {
        return std::nullopt;
    }
    const EditorSize size{rect->right - rect->left, rect->bottom - rect->top};
    if (size.width <= 0 || size.height <= 0 || size.width > maxEditorSide ||
        size.height > maxEditorSide) {
        return std::nullopt;
    }
    return size;
}

constexpr auto showIdlePeriod = std::chrono::microseconds(1000000 / 30);
// Time for the server to handle what the plug-in's own connection sent before the picture is
// read on ours.
constexpr auto serverSettleTime = std::chrono::milliseconds(100);

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

void printAutomation(std::int32_t index, float value) {
    std::printf("automate %d = %.4f\n", static_cast<int>(index), static_cast<double>(value));
    std::fflush(stdout);
}

// The size a plug-in asked its editor's window to take (request 15), applied at the next idle.
std::atomic<int> wantedWidth{0};
std::atomic<int> wantedHeight{0};

void noteWantedSize(int width, int height) {
    if (width > 0 && height > 0 && width <= maxEditorSide && height <= maxEditorSide) {
        wantedHeight = height;
        wantedWidth = width;
    }
}

// The editor in a window of the X server, closed on every path out. An editor that tells its
// size only once open gets a provisional window, which then takes its size.
class OpenX11Editor {
public:
    OpenX11Editor(PluginInstance& plugin, X11HostWindow& window, EditorSize initial, bool sized)
        : plugin(plugin), window(window), current(initial) {
        wantedWidth = 0;
        requesthandler::setWindowSizeListener(noteWantedSize);
        // Hosts do not rely on the answer: some editors answer 0 and open all the same.
        plugin.send(opcodes::editorOpen, 0, 0, window.parentArgument());
        if (!sized) {
            const std::optional<EditorSize> size = editorSize(plugin);
            if (!size) {
                plugin.send(opcodes::editorClose);
                requesthandler::setWindowSizeListener(nullptr);
                throw HostError("the plug-in gave no usable editor rectangle, not even once its "
                                "editor was open");
            }
            resize(*size);
        }
    }
    OpenX11Editor(const OpenX11Editor&) = delete;
    OpenX11Editor& operator=(const OpenX11Editor&) = delete;
    ~OpenX11Editor() {
        plugin.send(opcodes::editorClose);
        requesthandler::setWindowSizeListener(nullptr);
    }

    // One editor idle, then the window's events and any size the editor asked for.
    bool idle() {
        plugin.send(opcodes::editorIdle);
        if (const int width = wantedWidth.exchange(0)) {
            resize({width, wantedHeight.load()});
        }
        return window.stillOpen();
    }

    EditorSize size() const { return current; }

private:
    void resize(EditorSize size) {
        current = size;
        window.resize(size.width, size.height);
    }

    PluginInstance& plugin;
    X11HostWindow& window;
    EditorSize current;
};

void showEditor(PluginInstance& plugin, const EditorOptions& options,
                std::optional<EditorSize> size, std::ostream& out) {
    const EditorSize initial = size.value_or(EditorSize{provisionalWidth, provisionalHeight});
    X11HostWindow window("Brisolen editor: " + options.plugin, initial.width, initial.height);
    requesthandler::setAutomationListener(printAutomation);
    interrupted = 0;
    const auto previousInterrupt = std::signal(SIGINT, onInterrupt);
    const auto previousTerminate = std::signal(SIGTERM, onInterrupt);
    {
        OpenX11Editor editor(plugin, window, initial, size.has_value());
        for (const ParameterSetting& setting : options.parameters) {
            plugin.changeParameter(setting.index, setting.value);
        }
        out << "editor " << editor.size().width << "x" << editor.size().height
            << " shown; close its window or press Ctrl+C to end" << std::endl;
        auto next = std::chrono::steady_clock::now();
        while (!interrupted && editor.idle()) {
            next += showIdlePeriod;
            std::this_thread::sleep_until(next);
        }
    }
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
    requesthandler::setAutomationListener(nullptr);
    out << "editor closed" << std::endl;
}

// Between idle calls while the picture is taken.
constexpr auto captureIdlePeriod = std::chrono::milliseconds(10);

layerdriver::Image pictureFromServer(PluginInstance& plugin, const EditorOptions& options,
                                     std::optional<EditorSize> size, EditorSize& shown) {
    std::optional<VirtualServer> server;
    if (std::getenv("DISPLAY") == nullptr) {
        server.emplace();
        setenv("DISPLAY", server->display().c_str(), 1);
    }
    const EditorSize initial = size.value_or(EditorSize{provisionalWidth, provisionalHeight});
    X11HostWindow window("Brisolen editor", initial.width, initial.height);
    layerdriver::Image picture;
    {
        OpenX11Editor editor(plugin, window, initial, size.has_value());
        for (const ParameterSetting& setting : options.parameters) {
            plugin.changeParameter(setting.index, setting.value);
        }
        // At a steady rate, as hosts idle an editor: one that paints on expose or from idle gets
        // the server's events and its turn to draw.
        for (std::int32_t call = 0; call < options.idleCalls; ++call) {
            editor.idle();
            std::this_thread::sleep_for(captureIdlePeriod);
        }
        std::this_thread::sleep_for(serverSettleTime);
        editor.idle();
        std::this_thread::sleep_for(serverSettleTime);
        window.sync();
        picture = window.capture();
        shown = editor.size();
    }
    if (server) {
        unsetenv("DISPLAY");
    }
    return picture;
}

// The editor in a real window on the X server: shown until the user closes it, or its picture as
// the server shows it.
void showOnServer(PluginInstance& plugin, const EditorOptions& options, std::ostream& out) {
    if ((plugin.record().capabilityFlags & flagEditor) == 0) {
        throw HostError(options.plugin + " has no editor");
    }
    const exitguard::Phase phase("showing its editor");
    // An editor may tell its size only once open, as hosts accept.
    const std::optional<EditorSize> size = editorSize(plugin);
    if (options.show) {
        showEditor(plugin, options, size, out);
        return;
    }
    OutputFile output(options.output);
    EditorSize shown;
    const layerdriver::Image picture = pictureFromServer(plugin, options, size, shown);
    if (!layerdriver::writePng(picture, output.temporary())) {
        throw HostError("could not write " + options.output);
    }
    output.commit();
    out << "editor " << shown.width << "x" << shown.height << " on the X server after "
        << options.idleCalls << " idle call(s): " << options.output << '\n';
}

} // namespace

void runEditor(const EditorOptions& options, std::ostream& out) {
    const PluginLibrary library(options.plugin);
    PluginInstance plugin(library);
    for (const ParameterSetting& setting : options.parameters) {
        if (setting.index >= plugin.parameterCount()) {
            throw HostError("--param " + std::to_string(setting.index) + ": the plug-in has " +
                            std::to_string(plugin.parameterCount()) + " parameter(s)");
        }
    }
    if (options.show || options.x11) {
        showOnServer(plugin, options, out);
        return;
    }
    requireEditor(plugin, library);
    const exitguard::Phase phase("showing its editor");
    std::optional<EditorSize> size = editorSize(plugin);
    OutputFile output(options.output);
    {
        OpenEditor editor(plugin, size.value_or(EditorSize{provisionalWidth, provisionalHeight}));
        if (!size) {
            size = editorSize(plugin);
            if (!size) {
                throw HostError(options.plugin +
                                " gave no usable editor rectangle, not even once its editor was "
                                "open");
            }
            editor.resize(*size);
        }
        for (const ParameterSetting& setting : options.parameters) {
            plugin.changeParameter(setting.index, setting.value);
        }
        for (std::int32_t call = 0; call < options.idleCalls; ++call) {
            editor.idle();
        }
        const layerdriver::Image picture = layerdriver::captureWindow(editor.hostWindow());
        if (!layerdriver::writePng(picture, output.temporary())) {
            throw HostError("could not write " + options.output);
        }
    }
    output.commit();
    out << "editor " << size->width << "x" << size->height << " after " << options.idleCalls
        << " idle call(s): " << options.output << '\n';
}
