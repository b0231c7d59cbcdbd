// The five free functions the host reaches through the record. Each finds its effect through the
// record's owner field and passes the call on unchanged: no locks, no checks of the thread. The
// tags say who calls each entry; EffectBase.h explains them.
#pragma once

#include "effect/HostRecord.h"

namespace entries {

// [any host thread] every opcode (effect/Opcodes.h), passed to the effect's handleOpcode; the
// editor opcodes arrive on the [editor thread]. Close destroys the effect after its handling.
HostValue BRISOLEN_CALL opcode(HostRecord* record, std::int32_t opcode, std::int32_t index,
                               HostValue value, void* data, float opt);
// [audio thread] processes a block, adding into the outputs.
void BRISOLEN_CALL accumulate(HostRecord* record, float** inputs, float** outputs,
                              std::int32_t frames);
// [audio thread] processes a block, overwriting the outputs.
void BRISOLEN_CALL overwrite(HostRecord* record, float** inputs, float** outputs,
                             std::int32_t frames);
// [any thread, lock-free] sets one parameter, possibly while a block is being processed.
void BRISOLEN_CALL changeParameter(HostRecord* record, std::int32_t index, float value);
// [any thread, lock-free] reads one parameter.
float BRISOLEN_CALL parameterValue(HostRecord* record, std::int32_t index);

} // namespace entries
