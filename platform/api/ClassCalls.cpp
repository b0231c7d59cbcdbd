// USER32 calls for window classes: registering and unregistering them.
#include "platform/api/WindowCallSupport.h"
#include "platform/objects/Layer.h"
#include "platform/objects/LockedLayer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace win32layer;

// Returns 0 for a missing description, class name or window procedure, and for a name, compared
// without case, already registered with the same instance.
ATOM RegisterClassA(const WNDCLASSA* description) {
    if (!description || !validName(description->lpszClassName) || !description->lpfnWndProc) {
        return 0;
    }
    auto [layer, guard] = lockLayer();
    const std::string key = classKey(lowerCase(description->lpszClassName), description->hInstance);
    if (layer.classes.count(key)) {
        return 0;
    }
    WindowClass& windowClass = layer.classes[key];
    windowClass.name = description->lpszClassName;
    windowClass.key = key;
    windowClass.description = *description;
    // The stored description keeps no pointer to the caller's strings; the name lives on in
    // windowClass.name.
    windowClass.description.lpszClassName = nullptr;
    windowClass.description.lpszMenuName = nullptr;
    windowClass.atom = layer.nextAtom++;
    // When the counter wraps to 0 it restarts at 0xC000, so the failure value 0 is never handed
    // out as an atom.
    if (layer.nextAtom == 0) {
        layer.nextAtom = 0xC000;
    }
    return windowClass.atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    if (!validName(className)) {
        return FALSE;
    }
    auto [layer, guard] = lockLayer();
    auto found = layer.classes.find(classKey(lowerCase(className), instance));
    // A class in use by any window, or a built-in one, cannot be removed.
    if (found == layer.classes.end() || found->second.windowCount > 0 || found->second.builtIn) {
        return FALSE;
    }
    layer.classes.erase(found);
    return TRUE;
}
