// The plug-in's editor opened in a window of the host's own, as a host embeds it, and closed
// again on every way out of a check.
#pragma once

#include "effect/EditorBase.h"
#include "platform/api/Win32Api.h"

#include <optional>

class PluginInstance;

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

private:
    PluginInstance& plugin;
    HWND window;
};

} // namespace validation
