// What the library's entry calls so that an editor can live in a host's window on a display
// server. Hosts run no message loop of ours there: the server's events become the layer's
// messages when the host gives the editor its idle turn. Only the entry includes this header.
#pragma once

namespace embedding {

#ifdef _WIN32
// The system delivers every message itself.
inline bool parentUsable(void*) {
    return true;
}
inline void openFinished() {}
inline void runEvents() {}
inline bool deliverKey(bool, int, int) {
    return false;
}
#else
// Whether an editor can open in the parent: a window of ours, no window at all, or an existing
// window on a display server that we can reach.
bool parentUsable(void* parent);
// Closes the connection to the display server when opening left no window on it.
void openFinished();
// Delivers what happened on the display server as messages and paints what needs painting,
// without waiting. Inside a running delivery (a control tracking the mouse, a menu) it only
// repaints what the server asked to have repainted.
void runEvents();
// A key the host passes on through the key opcodes: its character, and the plug-in interface's
// key code. Goes to the focused edit control; false when there is none.
bool deliverKey(bool down, int character, int interfaceKeyCode);
#endif

} // namespace embedding
