// A plug-in whose entry has a name other than main. Built twice: with FAKE_ALSO_MAIN it exports
// main as well, which gives a record with another effect id, so a test can tell which one the
// host called.
#include "FakePlugin.h"
#include "effect/Opcodes.h"

namespace {

constexpr std::int32_t idOfLongEntry = 0x4c6f6e67; // 'Long'

// Passes the input through.
void overwrite(HostRecord* record, float** inputs, float** outputs, std::int32_t frames) {
    for (std::int32_t channel = 0; channel < record->outputCount; ++channel) {
        std::memmove(outputs[channel], inputs[channel], sizeof(float) * frames);
    }
}

HostRecord* newEffect(std::int32_t effectId) {
    HostRecord* record = fake::newRecord(2, 2);
    record->opcodeEntry = fake::deleteOnClose;
    record->overwriteEntry = overwrite;
    record->capabilityFlags = flagOverwrite;
    record->effectId = effectId;
    return record;
}

} // namespace

FAKE_PLUGIN_ENTRY(FakeVendorPluginMain) {
    (void)callback;
    return newEffect(idOfLongEntry);
}

#ifdef FAKE_ALSO_MAIN
constexpr std::int32_t idOfMain = 0x4d61696e; // 'Main'

FAKE_PLUGIN_MAIN {
    (void)callback;
    return newEffect(idOfMain);
}
#endif
