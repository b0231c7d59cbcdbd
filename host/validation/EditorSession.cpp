/*
 * Opens a plug-in's editor inside a window the host owns and closes it again on every way out. The
 * editor-rectangle opcode is asked before opening; when it gives no usable size, a 640x480 window
 * is made and then takes the size the editor reports once open. EditorSession drives a window of
 * the layer driver and counts live windows to confirm that the editor created one. HostedEditor
 * uses that session when the library carries the window layer, otherwise an X11 window whose
 * parent argument goes to the editor. Both keep an open flag, so close, abandon and destruction
 * send the close opcode at most once.
 */
#include "host/validation/EditorSession.h"

#include "host/HostError.h"
#include "host/plugin/PluginInstance.h"
#include "host/plugin/PluginLibrary.h"
#include "host/system/X11HostWindow.h"
#include "host/validation/Check.h"
#include "platform/driver/LayerDriver.h"

#include <cstdlib>

namespace validation {

namespace {

// Larger than any screen a host would give an editor.
constexpr int maxEditorSide = 16384;
constexpr int provisionalWidth = 640;
constexpr int provisionalHeight = 480;

// Both sides must be positive and no larger than maxEditorSide: left 0 and right 800 give width
// 800, which is accepted, while right equal to left gives 0, which is rejected.
bool usable(const EditorRect& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    return width > 0 && height > 0 && width <= maxEditorSide && height <= maxEditorSide;
}

} // namespace

bool announcesEditor(const PluginInstance& plugin) {
    return (plugin.record().capabilityFlags & flagEditor) != 0;
}

// The opcode answers by writing a pointer to a rectangle the plug-in holds into rect; the
// rectangle is copied out, so the host keeps no pointer into the plug-in.
std::optional<EditorRect> askEditorRectangle(PluginInstance& plugin) {
    EditorRect* rect = nullptr;
    plugin.send(opcodes::editorRect, 0, 0, &rect);
    if (rect == nullptr || !usable(*rect)) {
        return std::nullopt;
    }
    return *rect;
}

// The same query as askEditorRectangle, but each failure fails the check and names the measured
// size, such as "the editor rectangle 0x300 is not a usable size".
EditorRect editorRectangle(PluginInstance& plugin) {
    EditorRect* rect = nullptr;
    plugin.send(opcodes::editorRect, 0, 0, &rect);
    require(rect != nullptr, "the editor-rectangle opcode handed out no rectangle");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    require(width > 0 && height > 0 && width <= maxEditorSide && height <= maxEditorSide,
            "the editor rectangle " + std::to_string(width) + "x" + std::to_string(height) +
                " is not a usable size");
    return *rect;
}

EditorSession::EditorSession(PluginInstance& plugin) : plugin(plugin), window(nullptr) {
    const std::optional<EditorRect> before = askEditorRectangle(plugin);
    // With no usable size yet, the window starts at the provisional size and is resized further
    // down once the editor is open.
    const int width = before ? before->right - before->left : provisionalWidth;
    const int height = before ? before->bottom - before->top : provisionalHeight;
    window = layerdriver::createStandInWindow(0, 0, width, height);
    require(window != nullptr, "the host could not create a window for the editor");
    // The count is taken after the host window exists, so only a window the editor creates inside
    // it can raise the count past windowsBefore.
    const std::size_t windowsBefore = layerdriver::liveCounts().windows;
    plugin.send(opcodes::editorOpen, 0, 0, window);
    // Pumping delivers the messages the open caused before the window count is compared.
    layerdriver::pumpMessages();
    std::string fault;
    if (layerdriver::liveCounts().windows <= windowsBefore) {
        fault = "opening the editor created no window in the host's window";
    } else if (!before) {
        // A plug-in that gave no size before opening is asked again now; the host window takes the
        // reported size and keeps its position and z-order.
        if (const std::optional<EditorRect> open = askEditorRectangle(plugin)) {
            SetWindowPos(window, nullptr, 0, 0, open->right - open->left, open->bottom - open->top,
                         SWP_NOMOVE | SWP_NOZORDER);
            layerdriver::pumpMessages();
        } else {
            fault = "the editor gave no usable rectangle, not even once open";
        }
    }
    // The editor is closed and the window destroyed here because a throwing constructor never runs
    // the destructor.
    if (!fault.empty()) {
        plugin.send(opcodes::editorClose);
        DestroyWindow(window);
        throw CheckFailure(fault);
    }
}

EditorSession::~EditorSession() {
    // No close opcode is sent when close or abandon has already cleared open; the host window is
    // destroyed in every case.
    if (open) {
        plugin.send(opcodes::editorClose);
        layerdriver::pumpMessages();
    }
    DestroyWindow(window);
}

void EditorSession::close() {
    if (open) {
        plugin.send(opcodes::editorClose);
        layerdriver::pumpMessages();
        open = false;
    }
}

void EditorSession::idle() {
    plugin.send(opcodes::editorIdle);
    layerdriver::pumpMessages();
}

} // namespace validation

namespace validation {

void requireAnyEditor(const PluginInstance& plugin) {
    if (!announcesEditor(plugin)) {
        throw CheckSkipped("the plug-in announces no editor");
    }
}

// The layer path is tried first; only the X11 path needs DISPLAY, and a missing display or a
// window that fails to open skips the check instead of failing it.
HostedEditor::HostedEditor(PluginInstance& plugin, const PluginLibrary& library) : plugin(plugin) {
    if (library.carriesWindowLayer()) {
        layer = std::make_unique<EditorSession>(plugin);
        open = true;
        return;
    }
    // Any other library draws with a toolkit of the display system and gets a window of it.
    if (std::getenv("DISPLAY") == nullptr) {
        throw CheckSkipped("the editor needs a window on an X server, and none could be started");
    }
    const std::optional<EditorRect> before = askEditorRectangle(plugin);
    const int width = before ? before->right - before->left : provisionalWidth;
    const int height = before ? before->bottom - before->top : provisionalHeight;
    try {
        x11 = std::make_unique<X11HostWindow>("validate", width, height);
    } catch (const HostError& error) {
        throw CheckSkipped(error.what());
    }
    // Hosts do not rely on the answer: some editors answer 0 and open all the same.
    plugin.send(opcodes::editorOpen, 0, 0, x11->parentArgument());
    open = true;
    if (!before) {
        if (const std::optional<EditorRect> now = askEditorRectangle(plugin)) {
            x11->resize(now->right - now->left, now->bottom - now->top);
        }
    }
    x11->awaitChild();
}

// In the layer path, the owned EditorSession closes the editor from its own destructor, so only
// the X11 path sends the close here.
HostedEditor::~HostedEditor() {
    if (x11 && open) {
        plugin.send(opcodes::editorClose);
        x11->sync();
    }
}

void HostedEditor::idle() {
    if (layer) {
        layer->idle();
        return;
    }
    plugin.send(opcodes::editorIdle);
    x11->stillOpen();
}

void HostedEditor::close() {
    if (layer) {
        layer->close();
    } else if (open) {
        plugin.send(opcodes::editorClose);
        x11->sync();
    }
    open = false;
}

void HostedEditor::abandon() {
    open = false;
    if (layer) {
        layer->abandon();
    }
}

std::size_t HostedEditor::editorWindows() {
    if (layer) {
        // The host's own window is one of the layer's.
        return layerdriver::liveCounts().windows - 1;
    }
    // While the editor is open, its current children are counted; after close, the ones it left
    // behind, since close keeps the host window for this.
    return (open ? x11->children() : x11->childrenLeft()).size();
}

} // namespace validation
