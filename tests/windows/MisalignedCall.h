// Calls a C-convention function with the stack pointer placed a chosen number of bytes past a
// 16-byte boundary, as a 32-bit host built by a compiler that keeps only 4-byte stack alignment
// does. 32-bit x86 only.
#pragma once

#include <cstdint>

namespace testhost {

struct MisalignedCallResult {
    std::uint32_t answer; // what the function left in EAX
    std::int32_t
        stackChange; // how far the function moved the stack pointer (0 for the C convention)
};

// Pushes arguments (each one 32-bit stack slot, first argument lowest) so that the stack pointer
// is offset bytes past a 16-byte boundary at the call instruction, and calls function.
MisalignedCallResult callMisaligned(const void* function, const std::uint32_t* arguments, int count,
                                    int offset);

} // namespace testhost
