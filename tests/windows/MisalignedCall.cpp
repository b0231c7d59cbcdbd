#include "MisalignedCall.h"

// brisolen_call_misaligned(function, arguments, count, offset, stackChange): copies the arguments
// to a fresh stack area whose lowest address is offset bytes past a 16-byte boundary, calls the
// function from there and stores how far the call moved the stack pointer.
asm(R"(
    .text
    .globl _brisolen_call_misaligned
    .def _brisolen_call_misaligned; .scl 2; .type 32; .endef
_brisolen_call_misaligned:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %eax
    movl %esp, %edi
    subl %eax, %edi
    subl $32, %edi
    andl $-16, %edi
    addl 20(%ebp), %edi
    movl %edi, %esp
    movl %edi, %ebx
    movl 12(%ebp), %esi
    cld
    rep movsl
    movl 8(%ebp), %eax
    call *%eax
    movl %esp, %ecx
    subl %ebx, %ecx
    movl 24(%ebp), %edx
    movl %ecx, (%edx)
    leal -12(%ebp), %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

extern "C" std::uint32_t brisolen_call_misaligned(const void* function,
                                                  const std::uint32_t* arguments, int count,
                                                  int offset, std::int32_t* stackChange);

namespace testhost {

MisalignedCallResult callMisaligned(const void* function, const std::uint32_t* arguments, int count,
                                    int offset) {
    MisalignedCallResult result{};
    result.answer =
        brisolen_call_misaligned(function, arguments, count, offset, &result.stackChange);
    return result;
}

} // namespace testhost
