// A stereo plug-in that delays its input by the 240 frames of latency its record reports, as a
// look-ahead limiter or a linear-phase filter does. With FAKE_LATE_LATENCY it reports the latency
// only in its first processing call, and tells the host with the I/O-changed request, as some
// limiters do.
#include "FakePlugin.h"
#include "effect/Opcodes.h"

#include <vector>

namespace {

constexpr std::int32_t latency = 240;

HostCallback host = nullptr;

struct Effect {
    HostRecord record{};
    std::vector<float> delayLine[2] = {std::vector<float>(latency), std::vector<float>(latency)};
    std::size_t position = 0;
};

Effect& effectOf(HostRecord* record) {
    return *static_cast<Effect*>(record->owner);
}

HostValue answer(HostRecord* record, std::int32_t opcode, std::int32_t, HostValue, void*, float) {
    if (opcode == opcodes::close) {
        delete &effectOf(record);
        return 1;
    }
    return 0;
}

void overwrite(HostRecord* record, float** inputs, float** outputs, std::int32_t frames) {
    Effect& effect = effectOf(record);
#ifdef FAKE_LATE_LATENCY
    if (record->latency != latency) {
        record->latency = latency;
        host(record, requests::ioChanged, 0, 0, nullptr, 0.0f);
    }
#endif
    for (std::int32_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            const float delayed = effect.delayLine[channel][effect.position];
            effect.delayLine[channel][effect.position] = inputs[channel][frame];
            outputs[channel][frame] = delayed;
        }
        effect.position = (effect.position + 1) % latency;
    }
}

} // namespace

FAKE_PLUGIN_MAIN {
    host = callback;
    auto* effect = new Effect;
    HostRecord& record = effect->record;
    HostRecord* fresh = fake::newRecord(2, 2);
    record = *fresh;
    delete fresh;
    record.opcodeEntry = answer;
    record.overwriteEntry = overwrite;
    record.accumulateEntry = nullptr;
    record.capabilityFlags = flagOverwrite;
#ifdef FAKE_LATE_LATENCY
    record.latency = 0;
#else
    record.latency = latency;
#endif
    record.owner = effect;
    return &record;
}
