// The integer value argument the host passes with an opcode. On 64-bit targets the interface
// carries it at pointer size, while what it stands for (a program number, a size, a count) is a
// 32-bit number.
#pragma once

#include "effect/HostRecord.h"

#include <cstdint>
#include <limits>
#include <optional>

// A value argument as the int32 an opcode takes, or nothing when it lies outside the int32 range.
// Such a value is refused rather than cut to its low 32 bits (2^32 + 5 would become 5): the
// opcode then does nothing and answers 0.
inline std::optional<std::int32_t> int32Argument(HostValue value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}
