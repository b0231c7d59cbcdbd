// The table of built-in classes, entered into a new layer's class list for every module.
#include "platform/classes/BuiltInClasses.h"

#include "platform/api/WindowCallSupport.h"
#include "platform/objects/Layer.h"
#include "platform/objects/Menu.h"

#include <string>

namespace win32layer {

void registerBuiltInClasses(Layer& layer) {
    const struct {
        const char* name;
        WNDPROC procedure;
    } builtIns[] = {{editClassName, editWindowProcedure},
                    {menuWindowClassName, menuWindowProcedure}};
    for (const auto& builtIn : builtIns) {
        const std::string key = classKey(lowerCase(builtIn.name), nullptr);
        WindowClass& windowClass = layer.classes[key];
        windowClass.name = builtIn.name;
        windowClass.key = key;
        windowClass.description.lpfnWndProc = builtIn.procedure;
        windowClass.atom = layer.nextAtom++;
        windowClass.builtIn = true;
    }
}

} // namespace win32layer
