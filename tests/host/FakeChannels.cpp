// A plug-in with FAKE_INPUTS inputs and FAKE_OUTPUTS outputs whose output k carries input
// (k modulo FAKE_INPUTS) plus k, so a test can tell every output from every other.
#include "FakePlugin.h"
#include "effect/Opcodes.h"

namespace {

void overwrite(HostRecord*, float** inputs, float** outputs, std::int32_t frames) {
    for (int output = 0; output < FAKE_OUTPUTS; ++output) {
        const float* input = inputs[output % FAKE_INPUTS];
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            outputs[output][frame] = input[frame] + static_cast<float>(output);
        }
    }
}

} // namespace

FAKE_PLUGIN_MAIN {
    (void)callback;
    HostRecord* record = fake::newRecord(FAKE_INPUTS, FAKE_OUTPUTS);
    record->opcodeEntry = fake::deleteOnClose;
    record->overwriteEntry = overwrite;
    record->accumulateEntry = nullptr;
    record->capabilityFlags = flagOverwrite;
    return record;
}
