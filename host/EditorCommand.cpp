// Opens the plug-in's editor in a window of our Win32 layer, as a host opens it in its own
// window, lets it draw and idle, and saves what it shows. Only a library that carries the layer
// can draw into such a window; any other one is refused before its editor sees a handle.
#include "effect/EditorBase.h"
#include "host/Commands.h"
#include "host/ExitGuard.h"
#include "host/HostError.h"
#include "host/OutputFile.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "platform/driver/LayerDriver.h"

#include <optional>
#include <ostream>

namespace {

struct EditorSize {
    int width = 0;
    int height = 0;
};

// The editor's window inside a top-level window of ours, closed again on every path out.
class OpenEditor {
public:
    OpenEditor(PluginInstance& plugin, EditorSize size)
        : plugin(plugin), window(layerdriver::createHostWindow(0, 0, size.width, size.height)) {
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

// The kinds of window the host can give an editor. A library carrying our layer draws into the
// layer's windows; any other library draws with a toolkit of the display system and needs one of
// its windows, which the host has none of.
enum class EditorWindow { layer, unavailable };

EditorWindow windowFor(const PluginLibrary& library) {
    return library.carriesWindowLayer() ? EditorWindow::layer : EditorWindow::unavailable;
}

void requireEditor(const PluginInstance& plugin, const PluginLibrary& library) {
    if ((plugin.record().capabilityFlags & flagEditor) == 0) {
        throw HostError(library.path() + " has no editor");
    }
    if (windowFor(library) == EditorWindow::unavailable) {
        // Handing it a handle of the layer would make it fail inside its own toolkit, which may
        // end the process.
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
