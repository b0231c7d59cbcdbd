// The plug-in's editor opened in a window of the host's own, as a host embeds it, and closed
// again on every way out of a check.
#pragma once

#include "effect/EditorBase.h"
#include "platform/api/Win32Api.h"

#include <memory>
#include <optional>

class PluginInstance;
class PluginLibrary;
class X11HostWindow;

namespace validation {

// Whether the record announces an editor.
bool announcesEditor(const PluginInstance& plugin);

// The rectangle the plug-in hands out through the editor-rectangle opcode, when it is usable.
std::optional<EditorRect> askEditorRectangle(PluginInstance& plugin);

// The same, failing the check when the plug-in gives none or an unusable one.
EditorRect editorRectangle(PluginInstance& plugin);

// Opens the editor in a window of the host's own. A plug-in may tell its editor's size only once
// the editor is open, as hosts accept: it opens in a window of a provisional size, which then
// takes the editor's.
class EditorSession {
public:
    // Creates the host window and opens the editor in it.
    explicit EditorSession(PluginInstance& plugin);
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;
    ~EditorSession();

    // One editor idle call followed by the window messages it caused.
    void idle();
    // The instance is being closed with its editor open, as hosts do: no close is sent.
    void abandon() { open = false; }
    // Closes the editor and keeps the host's window.
    void close();

private:
    PluginInstance& plugin;
    HWND window;
    bool open = true;
};

// The editor opened the way a host opens it for this plug-in: in a window of our layer when the
// library carries the layer, else in a window of the host's on the X server, whose id goes to the
// editor. Skips the check when neither can be had.
class HostedEditor {
public:
    HostedEditor(PluginInstance& plugin, const PluginLibrary& library);
    HostedEditor(const HostedEditor&) = delete;
    HostedEditor& operator=(const HostedEditor&) = delete;
    ~HostedEditor();

    // One editor idle call, then the host's window events.
    void idle();
    // The instance is being closed with its editor open, as hosts do: no close is sent.
    void abandon();
    // Closes the editor and keeps the host's window, to see what the editor left in it.
    void close();
    // How many windows the editor has inside the host's window.
    std::size_t editorWindows();
    bool onXServer() const { return x11 != nullptr; }

private:
    PluginInstance& plugin;
    std::unique_ptr<EditorSession> layer;
    std::unique_ptr<X11HostWindow> x11;
    bool open = false;
};

// Skips the check when the plug-in announces no editor.
void requireAnyEditor(const PluginInstance& plugin);

} // namespace validation
