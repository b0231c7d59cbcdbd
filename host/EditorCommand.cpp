// Opens the plug-in's editor in a window of our Win32 layer, as a host opens it in its own
// window, lets it draw and idle, and saves what it shows; or opens it in a real window on the X
// server, to be worked by hand or to save what the server shows.
#include "effect/EditorBase.h"
#include "host/Commands.h"
#include "host/HostError.h"
#include "host/OutputFile.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/RequestHandler.h"
#include "host/VirtualServer.h"
#include "host/X11HostWindow.h"
#include "platform/driver/LayerDriver.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>

namespace {

// The editor's window inside a top-level window of ours, closed again on every path out.
class OpenEditor {
public:
    // Throwing before the open means the destructor never runs, so no close is sent for an editor
    // that never opened.
    OpenEditor(PluginInstance& plugin, int width, int height)
        : plugin(plugin), window(layerdriver::createHostWindow(0, 0, width, height)) {
        if (window == nullptr) {
            throw HostError("could not create a " + std::to_string(width) + "x" +
                            std::to_string(height) + " window for the editor");
        }
        plugin.send(opcodes::editorOpen, 0, 0, window);
        // Lets the messages from the plug-in's window setup be handled before the first idle or
        // capture.
        layerdriver::pumpMessages();
    }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;
    ~OpenEditor() {
        // Closes the editor while its parent window still exists, then destroys the parent.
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

EditorRect editorRectangle(PluginInstance& plugin, const std::string& path) {
    if ((plugin.record().capabilityFlags & flagEditor) == 0) {
        throw HostError(path + " has no editor");
    }
    EditorRect* rect = nullptr;
    // The plug-in answers by pointing rect at its own rectangle, which is copied out before any
    // other call.
    plugin.send(opcodes::editorRect, 0, 0, &rect);
    // A rectangle of zero or negative size, such as left 0 and right 0, is refused like a missing
    // one.
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) {
        throw HostError(path + " gave no usable editor rectangle");
    }
    return *rect;
}

// About 33333 microseconds, which is 30 idle calls a second.
constexpr auto showIdlePeriod = std::chrono::microseconds(1000000 / 30);
// Time for the server to handle what the plug-in's own connection sent before the picture is
// read on ours.
constexpr auto serverSettleTime = std::chrono::milliseconds(100);

volatile std::sig_atomic_t interrupted = 0;

// The handler only sets a sig_atomic_t flag, and the idle loop reads that flag between calls.
void onInterrupt(int) {
    interrupted = 1;
}

void printAutomation(std::int32_t index, float value) {
    std::printf("automate %d = %.4f\n", static_cast<int>(index), static_cast<double>(value));
    // Flushed so that each automation line shows at once, even when stdout goes to a pipe.
    std::fflush(stdout);
}

// The editor in a window of the X server, closed on every path out.
class OpenX11Editor {
public:
    OpenX11Editor(PluginInstance& plugin, X11HostWindow& window) : plugin(plugin) {
        // An answer of 0 means the plug-in refused this parent, so the command fails before any
        // idle is sent.
        if (plugin.send(opcodes::editorOpen, 0, 0, window.parentArgument()) == 0) {
            throw HostError("the plug-in's editor cannot be shown on this X server");
        }
    }
    OpenX11Editor(const OpenX11Editor&) = delete;
    OpenX11Editor& operator=(const OpenX11Editor&) = delete;
    ~OpenX11Editor() { plugin.send(opcodes::editorClose); }

private:
    PluginInstance& plugin;
};

void showEditor(PluginInstance& plugin, const EditorOptions& options, int width, int height,
                std::ostream& out) {
    // Declared outside the inner block, so the window outlives the editor, which closes at the
    // block's end.
    X11HostWindow window("Brisolen editor: " + options.plugin, width, height);
    RequestHandler::setAutomationListener(printAutomation);
    interrupted = 0;
    const auto previousInterrupt = std::signal(SIGINT, onInterrupt);
    const auto previousTerminate = std::signal(SIGTERM, onInterrupt);
    {
        OpenX11Editor editor(plugin, window);
        for (const ParameterSetting& setting : options.parameters) {
            // Set after the open, so the editor shows them from its first idle.
            plugin.changeParameter(setting.index, setting.value);
        }
        out << "editor " << width << "x" << height
            << " shown; close its window or press Ctrl+C to end" << std::endl;
        auto next = std::chrono::steady_clock::now();
        while (!interrupted && window.stillOpen()) {
            plugin.send(opcodes::editorIdle);
            // The deadline grows from the previous deadline, not from now. An idle call that runs
            // late shortens the next sleep, which keeps the average at 30 a second.
            next += showIdlePeriod;
            std::this_thread::sleep_until(next);
        }
    }
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
    RequestHandler::setAutomationListener(nullptr);
    out << "editor closed" << std::endl;
}

layerdriver::Image pictureFromServer(PluginInstance& plugin, const EditorOptions& options,
                                     int width, int height) {
    std::optional<VirtualServer> server;
    if (std::getenv("DISPLAY") == nullptr) {
        // A private server is started only when no display is set. It is declared before the
        // window, so it is destroyed after it.
        server.emplace();
        setenv("DISPLAY", server->display().c_str(), 1);
    }
    X11HostWindow window("Brisolen editor", width, height);
    layerdriver::Image picture;
    {
        OpenX11Editor editor(plugin, window);
        for (const ParameterSetting& setting : options.parameters) {
            plugin.changeParameter(setting.index, setting.value);
        }
        for (std::int32_t call = 0; call < options.idleCalls; ++call) {
            plugin.send(opcodes::editorIdle);
        }
        // Wait, idle once more so the editor draws what the server delivered, wait again, then
        // sync so the capture sees every request.
        std::this_thread::sleep_for(serverSettleTime);
        plugin.send(opcodes::editorIdle);
        std::this_thread::sleep_for(serverSettleTime);
        window.sync();
        picture = window.capture();
    }
    if (server) {
        // DISPLAY is removed only when it was set here, and it stays unset afterwards.
        unsetenv("DISPLAY");
    }
    return picture;
}

} // namespace

void runEditor(const EditorOptions& options, std::ostream& out) {
    const PluginLibrary library(options.plugin);
    PluginInstance plugin(library);
    for (const ParameterSetting& setting : options.parameters) {
        // Checked before anything opens, so a bad index fails without showing an editor.
        if (setting.index >= plugin.parameterCount()) {
            throw HostError("--param " + std::to_string(setting.index) + ": the plug-in has " +
                            std::to_string(plugin.parameterCount()) + " parameter(s)");
        }
    }
    const EditorRect rect = editorRectangle(plugin, options.plugin);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (options.show) {
        showEditor(plugin, options, width, height, out);
        return;
    }
    // Each branch writes to the temporary path, and commit runs only after a successful write.
    OutputFile output(options.output);
    if (options.x11) {
        const layerdriver::Image picture = pictureFromServer(plugin, options, width, height);
        if (!layerdriver::writePng(picture, output.temporary())) {
            throw HostError("could not write " + options.output);
        }
    } else {
        // The editor closes at the end of this block, before the file is committed.
        OpenEditor editor(plugin, width, height);
        for (const ParameterSetting& setting : options.parameters) {
            plugin.changeParameter(setting.index, setting.value);
        }
        for (std::int32_t call = 0; call < options.idleCalls; ++call) {
            editor.idle();
        }
        // With zero idle calls, the capture shows only what the open and its message pump drew.
        const layerdriver::Image picture = layerdriver::captureWindow(editor.hostWindow());
        if (!layerdriver::writePng(picture, output.temporary())) {
            throw HostError("could not write " + options.output);
        }
    }
    output.commit();
    out << "editor " << width << "x" << height << (options.x11 ? " on the X server" : "")
        << " after " << options.idleCalls << " idle call(s): " << options.output << '\n';
}
