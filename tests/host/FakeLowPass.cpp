// A correct plug-in with state, as a host meets many: a stereo one-pole low-pass filter with one
// parameter (the cutoff, normalised) and one program. It processes in place safely, its
// accumulate entry adds exactly what its overwrite entry writes, its texts fit the host's
// buffers in any locale, and it allocates and locks nothing while processing. The validation
// battery must pass it at its default level.
#include "FakePlugin.h"
#include "effect/Opcodes.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr std::size_t programNameRoom = 24;
constexpr std::size_t parameterTextRoom = 9;
// Below this the filter's state is flushed to zero rather than decaying through subnormals.
constexpr float quietest = 1e-30f;

struct Effect {
    HostRecord record{};
    std::atomic<float> cutoff{0.5f};
    float state[2] = {0.0f, 0.0f};
    char programName[programNameRoom] = "Gentle";
};

Effect& effectOf(HostRecord* record) {
    return *static_cast<Effect*>(record->owner);
}

// Written by hand, so that no locale can turn the decimal point into a comma.
void writeValueText(char* text, float value) {
    const int thousandths = static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 1000.0f));
    text[0] = static_cast<char>('0' + thousandths / 1000);
    text[1] = '.';
    text[2] = static_cast<char>('0' + thousandths / 100 % 10);
    text[3] = static_cast<char>('0' + thousandths / 10 % 10);
    text[4] = static_cast<char>('0' + thousandths % 10);
    text[5] = '\0';
}

void copyLimited(void* data, const char* text, std::size_t room) {
    auto* target = static_cast<char*>(data);
    const std::size_t length = std::min(std::strlen(text), room - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

HostValue answer(HostRecord* record, std::int32_t opcode, std::int32_t index, HostValue value,
                 void* data, float) {
    Effect& effect = effectOf(record);
    switch (opcode) {
    case opcodes::close:
        delete &effect;
        return 1;
    case opcodes::currentProgram:
        return 0;
    case opcodes::renameProgram:
        copyLimited(effect.programName, static_cast<const char*>(data), programNameRoom);
        return 0;
    case opcodes::programName:
        copyLimited(data, effect.programName, programNameRoom);
        return 0;
    case opcodes::parameterUnit:
        if (index == 0) {
            copyLimited(data, "", parameterTextRoom);
        }
        return 0;
    case opcodes::parameterText:
        if (index == 0) {
            writeValueText(static_cast<char*>(data), effect.cutoff.load());
        }
        return 0;
    case opcodes::parameterTitle:
        if (index == 0) {
            copyLimited(data, "Cutoff", parameterTextRoom);
        }
        return 0;
    case opcodes::audioSwitch:
        if (value == 0) {
            effect.state[0] = effect.state[1] = 0.0f;
        }
        return 0;
    case opcodes::programNameAt:
        if (index == 0) {
            copyLimited(data, effect.programName, programNameRoom);
            return 1;
        }
        return 0;
    case opcodes::category:
        return 1;
    case opcodes::effectName:
        copyLimited(data, "Low Pass", 32);
        return 1;
    case opcodes::vendorName:
        copyLimited(data, "Brisolen Tests", 64);
        return 1;
    case opcodes::productName:
        copyLimited(data, "One-Pole Low Pass", 64);
        return 1;
    case opcodes::vendorVersion:
        return 1;
    case opcodes::interfaceVersion:
        return 2400;
    default:
        return 0;
    }
}

// One step of the filter; reads the input before the output is written, so in place is safe.
float nextSample(float& state, float input, float coefficient) {
    state += coefficient * (input - state);
    if (std::fabs(state) < quietest) {
        state = 0.0f;
    }
    return state;
}

float coefficientOf(const Effect& effect) {
    return 0.01f + 0.98f * effect.cutoff.load(std::memory_order_relaxed);
}

void overwrite(HostRecord* record, float** inputs, float** outputs, std::int32_t frames) {
    Effect& effect = effectOf(record);
    const float coefficient = coefficientOf(effect);
    for (int channel = 0; channel < 2; ++channel) {
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            outputs[channel][frame] =
                nextSample(effect.state[channel], inputs[channel][frame], coefficient);
        }
    }
}

void accumulate(HostRecord* record, float** inputs, float** outputs, std::int32_t frames) {
    Effect& effect = effectOf(record);
    const float coefficient = coefficientOf(effect);
    for (int channel = 0; channel < 2; ++channel) {
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            outputs[channel][frame] +=
                nextSample(effect.state[channel], inputs[channel][frame], coefficient);
        }
    }
}

void changeParameter(HostRecord* record, std::int32_t index, float value) {
    if (index == 0) {
        effectOf(record).cutoff.store(std::clamp(value, 0.0f, 1.0f));
    }
}

float parameterValue(HostRecord* record, std::int32_t index) {
    return index == 0 ? effectOf(record).cutoff.load() : 0.0f;
}

} // namespace

FAKE_PLUGIN_MAIN {
    if (callback(nullptr, requests::hostVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    auto* effect = new Effect;
    HostRecord& record = effect->record;
    record.signature = recordSignature;
    record.opcodeEntry = answer;
    record.accumulateEntry = accumulate;
    record.overwriteEntry = overwrite;
    record.changeParameterEntry = changeParameter;
    record.parameterValueEntry = parameterValue;
    record.programCount = 1;
    record.parameterCount = 1;
    record.inputCount = 2;
    record.outputCount = 2;
    record.capabilityFlags = flagOverwrite;
    record.inOutRatio = 1.0f;
    record.owner = effect;
    record.effectId = 0x4c6f5061; // 'LoPa'
    record.effectVersion = 1;
    return &record;
}
