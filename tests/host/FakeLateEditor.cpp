// A plug-in that carries the host's window layer and tells its editor's size only once the
// editor is open, which hosts accept: before that the rectangle opcode hands out nothing.
#include "FakePlugin.h"
#include "effect/EditorBase.h"
#include "effect/Opcodes.h"
#include "platform/win32.h"

namespace {

struct Effect {
    HostRecord record{};
    EditorRect rectangle{0, 0, 80, 120};
    HWND editor = nullptr;
};

Effect& effectOf(HostRecord* record) {
    return *static_cast<Effect*>(record->owner);
}

constexpr const char* className = "FakeLateEditor";

LRESULT CALLBACK editorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void openEditor(Effect& effect, HWND parent) {
    WNDCLASSA description{};
    description.lpfnWndProc = editorProcedure;
    description.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    description.lpszClassName = className;
    RegisterClassA(&description); // fails harmlessly once the class exists
    effect.editor = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 80, parent,
                                    nullptr, nullptr, nullptr);
}

HostValue answer(HostRecord* record, std::int32_t opcode, std::int32_t, HostValue, void* data,
                 float) {
    Effect& effect = effectOf(record);
    switch (opcode) {
    case opcodes::close:
        // Hosts close instances with the editor open; the editor goes with the instance.
        if (effect.editor != nullptr) {
            DestroyWindow(effect.editor);
        }
        delete &effect;
        return 1;
    case opcodes::editorRect:
        *static_cast<EditorRect**>(data) = effect.editor != nullptr ? &effect.rectangle : nullptr;
        return effect.editor != nullptr ? 1 : 0;
    case opcodes::editorOpen:
        openEditor(effect, static_cast<HWND>(data));
        return 1;
    case opcodes::editorClose:
        if (effect.editor != nullptr) {
            DestroyWindow(effect.editor);
            effect.editor = nullptr;
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace

FAKE_PLUGIN_MAIN {
    (void)callback;
    auto* effect = new Effect;
    HostRecord* fresh = fake::newRecord(2, 2);
    effect->record = *fresh;
    delete fresh;
    effect->record.opcodeEntry = answer;
    effect->record.capabilityFlags = flagEditor | flagOverwrite;
    effect->record.owner = effect;
    return &effect->record;
}
