// A plug-in whose editor draws with a toolkit of the display system rather than through the
// host's window layer. Like such a toolkit handed a window handle it does not know, it reports a
// bad window and ends the process when its editor is opened.
#include "FakePlugin.h"
#include "effect/EditorBase.h"
#include "effect/Opcodes.h"

namespace {

EditorRect rectangle{0, 0, 60, 200};

HostValue answer(HostRecord* record, std::int32_t opcode, std::int32_t, HostValue, void* data,
                 float) {
    switch (opcode) {
    case opcodes::close:
        delete record;
        return 1;
    case opcodes::editorRect:
        *static_cast<EditorRect**>(data) = &rectangle;
        return 1;
    case opcodes::editorOpen:
        std::fprintf(stderr, "toolkit error: BadWindow (invalid Window parameter)\n");
        std::exit(1);
    default:
        return 0;
    }
}

} // namespace

FAKE_PLUGIN_MAIN {
    (void)callback;
    HostRecord* record = fake::newRecord(2, 2);
    record->opcodeEntry = answer;
    record->capabilityFlags = flagEditor | flagOverwrite;
    return record;
}
