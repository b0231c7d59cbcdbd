/*
 * Drives a plug-in library through a host's sequence: load by path, call main, set up the effect,
 * optionally open, idle and close its editor, close the effect, and unload. Every step goes
 * through the record's opcode entry. runLoadCycle keeps the library object alive for the whole
 * cycle, so every call on the record happens before the destructor's dlclose.
 */
#include "LoadCycle.h"

#include "effect/Opcodes.h"

#include <dlfcn.h>

namespace {

// The host callback handed to main. It answers the version request with 2400 and every other
// request with zero.
HostValue BRISOLEN_CALL answerAsAHost(HostRecord*, std::int32_t opcode, std::int32_t, HostValue,
                                      void*, float) {
    return opcode == requests::hostVersion ? 2400 : 0;
}

constexpr int idlesWhileOpen = 3;

} // namespace

LoadedLibrary::LoadedLibrary(const std::string& path) {
    // RTLD_NOW resolves all symbols at load. The handle stays null when loading fails, and entry
    // stays null when there is no main.
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        entry = reinterpret_cast<MainEntry>(dlsym(handle, "main"));
    }
}

LoadedLibrary::~LoadedLibrary() {
    if (handle) {
        dlclose(handle);
    }
}

HostRecord* LoadedLibrary::createEffect() {
    HostRecord* record = entry ? entry(&answerAsAHost) : nullptr;
    if (record) {
        sendOpcode(record, opcodes::open);
        // The sample rate travels in the float argument, which sendOpcode always passes as zero,
        // so this step calls the entry directly.
        record->opcodeEntry(record, opcodes::sampleRate, 0, 0, nullptr, 44100.0f);
        sendOpcode(record, opcodes::blockSize, 512);
        sendOpcode(record, opcodes::audioSwitch, 1);
    }
    return record;
}

HostValue sendOpcode(HostRecord* record, std::int32_t opcode, HostValue value, void* data) {
    return record->opcodeEntry(record, opcode, 0, value, data, 0.0f);
}

bool openIdleAndCloseEditor(HostRecord* record, void* parent) {
    if (sendOpcode(record, opcodes::editorOpen, 0, parent) != 1) {
        return false;
    }
    for (int i = 0; i < idlesWhileOpen; ++i) {
        sendOpcode(record, opcodes::editorIdle);
    }
    sendOpcode(record, opcodes::editorClose);
    return true;
}

void closeEffect(HostRecord* record) {
    sendOpcode(record, opcodes::audioSwitch, 0);
    sendOpcode(record, opcodes::close);
}

bool runLoadCycle(const std::string& path, EditorUse editor, void* parent) {
    LoadedLibrary library(path);
    HostRecord* record = library.loaded() ? library.createEffect() : nullptr;
    if (!record) {
        return false;
    }
    // Short-circuits for none. The effect is closed whether or not the editor opened.
    const bool editorWorked = editor == EditorUse::none || openIdleAndCloseEditor(record, parent);
    closeEffect(record);
    return editorWorked;
}
