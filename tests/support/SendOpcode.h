// Sends one opcode to an effect through its record's opcode entry, as a host does. The tests that
// drive an effect from the host's side share this one helper.
#pragma once

#include "effect/HostRecord.h"
#include "effect/Opcodes.h"

inline HostValue sendOpcode(HostRecord* record, std::int32_t opcode, std::int32_t index = 0,
                            HostValue value = 0, void* data = nullptr, float opt = 0.0f) {
    return record->opcodeEntry(record, opcode, index, value, data, opt);
}
