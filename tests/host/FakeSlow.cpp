// A stereo plug-in that passes its input through and takes 50 ms for every processing call, so
// a short file takes the host seconds to process.
#include "FakePlugin.h"
#include "effect/Opcodes.h"

#include <chrono>
#include <thread>

namespace {

void overwrite(HostRecord*, float** inputs, float** outputs, std::int32_t frames) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int channel = 0; channel < 2; ++channel) {
        std::memmove(outputs[channel], inputs[channel], sizeof(float) * frames);
    }
}

} // namespace

FAKE_PLUGIN_MAIN {
    (void)callback;
    HostRecord* record = fake::newRecord(2, 2);
    record->opcodeEntry = fake::deleteOnClose;
    record->overwriteEntry = overwrite;
    record->capabilityFlags = flagOverwrite;
    return record;
}
