// The editor target: every input gets a new effect instance and may open its editor, idle it,
// press and drag in it and close it, among all the other host actions. Slower than the opcode
// target by the editor's drawing, so it has its own corpus.
#include "effect/EffectBase.h"
#include "effect/EffectFactory.h"
#include "effect/Module.h"
#include "effect/Opcodes.h"
#include "fuzz/HostSession.h"
#include "platform/entry/ModuleHandle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // What the library's load hook does for the plug-in module.
    moduleHandle = win32layer::currentModuleHandle();
    layerdriver::useManualClock(1000, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EffectBase* effect = createEffect(&fuzzsession::answerRequest);
    if (effect == nullptr || outOfMemory.load()) {
        __builtin_trap(); // the effect could not be built with memory to spare
    }
    HostRecord* record = effect->hostRecord();
    record->opcodeEntry(record, opcodes::open, 0, 0, nullptr, 0.0f);
    FuzzedDataProvider input(data, size);
    {
        fuzzsession::HostSession session(input, record, fuzzsession::EditorActions::included);
        session.run();
    }
    record->opcodeEntry(record, opcodes::close, 0, 0, nullptr, 0.0f);
    return 0;
}
