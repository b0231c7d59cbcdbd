// The integer value argument the host passes with an opcode, and the integer answers it gives to
// the library's requests. On 64-bit targets the interface carries both at pointer size, while
// what they stand for (a program number, a size, a version, a yes or no) is a 32-bit number.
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

// The host's answer to a request, read as the 32-bit number it stands for: its low 32 bits. A
// host that answers in 32 bits may leave anything in the upper half, so yes/no answers are read
// the same way: 2^32 is 0, as a number and as a yes or no, as it is in the 32-bit library.
// Answers that are addresses, and the vendor-specific answer passed on unread, keep their width.
inline std::int32_t hostAnswer(HostValue answer) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(answer));
}

inline bool hostAnsweredYes(HostValue answer) {
    return hostAnswer(answer) != 0;
}
