// A plug-in with only the accumulate entry in use (no overwrite flag), three parameters and two
// programs. It logs what the host calls. Processing: left += a*L + b*R, right += c*(L - R), with
// a, b, c the three parameter values.
#include "FakePlugin.h"
#include "effect/Opcodes.h"

namespace {

// Holds one instance's state. The HostRecord is embedded, and its owner field points back at the
// Effect, so every entry can reach its instance from the record alone. The parameters start at a =
// 0.5, b = 0.25 and c = 1.0.
struct Effect {
    HostRecord record{};
    float values[3] = {0.5f, 0.25f, 1.0f};
    std::int32_t program = 0;
};

// Works only for records made in the entry below, which sets owner to the enclosing Effect.
Effect& effectOf(HostRecord* record) {
    return *static_cast<Effect*>(record->owner);
}

const char* const titles[3] = {"Alpha", "Beta", "Gamma"};
const char* const units[3] = {"dB", "Hz", ""};
const char* const programs[2] = {"First", "Second"};

// Answers the host's opcodes. For parameter opcodes it writes into data only when the index is 0,
// 1 or 2, and leaves data untouched otherwise.
HostValue answer(HostRecord* record, std::int32_t opcode, std::int32_t index, HostValue value,
                 void* data, float opt) {
    Effect& effect = effectOf(record);
    fake::log("opcode %g index %g value %g", opcode, index, static_cast<double>(value));
    const bool validParameter = index >= 0 && index < 3;
    switch (opcode) {
    case opcodes::close:
        fake::log("close");
        // Frees the record along with the instance, so nothing may touch the record after close
        // returns.
        delete &effect;
        return 1;
    case opcodes::selectProgram:
        // Ignores out-of-range program numbers. This keeps program at 0 or 1, so programName can
        // index programs without a check.
        if (value >= 0 && value < 2) {
            effect.program = static_cast<std::int32_t>(value);
        }
        return 0;
    case opcodes::currentProgram:
        return effect.program;
    case opcodes::programName:
        fake::copyText(data, programs[effect.program]);
        return 0;
    case opcodes::parameterUnit:
        if (validParameter) {
            fake::copyText(data, units[index]);
        }
        return 0;
    case opcodes::parameterText:
        if (validParameter) {
            // Writes at most 8 characters and a terminator into the 9-byte buffer. The default 0.5
            // gives "0.500".
            std::snprintf(static_cast<char*>(data), 9, "%.3f",
                          static_cast<double>(effect.values[index]));
        }
        return 0;
    case opcodes::parameterTitle:
        if (validParameter) {
            fake::copyText(data, titles[index]);
        }
        return 0;
    case opcodes::sampleRate:
        fake::log("sample rate %g", opt);
        return 0;
    case opcodes::programNameAt:
        // Returns 1 only when a name was written, so the host can tell a valid index from an
        // invalid one.
        if (index >= 0 && index < 2) {
            fake::copyText(data, programs[index]);
            return 1;
        }
        return 0;
    case opcodes::category:
        return 2;
    case opcodes::effectName:
        fake::copyText(data, "Fake Acc");
        return 1;
    case opcodes::vendorName:
        fake::copyText(data, "Test Vendor");
        return 1;
    case opcodes::vendorVersion:
        return 7;
    case opcodes::interfaceVersion:
        return 2;
    default:
        return 0;
    }
}

// Adds onto whatever the outputs already hold, computing in double and rounding once per sample.
// With the defaults, L = 1 and R = 0.5 add 0.5·1 + 0.25·0.5 = 0.625 to the left output and 1·(1 −
// 0.5) = 0.5 to the right.
void accumulate(HostRecord* record, float** inputs, float** outputs, std::int32_t frames) {
    const Effect& effect = effectOf(record);
    fake::log("accumulate %g", frames);
    const double a = effect.values[0];
    const double b = effect.values[1];
    const double c = effect.values[2];
    for (std::int32_t i = 0; i < frames; ++i) {
        const double left = inputs[0][i];
        const double right = inputs[1][i];
        outputs[0][i] = static_cast<float>(outputs[0][i] + a * left + b * right);
        outputs[1][i] = static_cast<float>(outputs[1][i] + c * (left - right));
    }
}

// Without the overwrite flag a host must not call this.
void overwrite(HostRecord*, float**, float** outputs, std::int32_t frames) {
    // The constant 99 marks any output that passed through this entry, so a test can see whether
    // it was called.
    fake::log("overwrite %g", frames);
    for (std::int32_t i = 0; i < frames; ++i) {
        outputs[0][i] = 99.0f;
        outputs[1][i] = 99.0f;
    }
}

void changeParameter(HostRecord* record, std::int32_t index, float value) {
    fake::log("parameter %g = %g", index, value);
    // Out-of-range indices are still logged but change no value.
    if (index >= 0 && index < 3) {
        effectOf(record).values[index] = value;
    }
}

float parameterValue(HostRecord* record, std::int32_t index) {
    // Unknown indices read as 0.
    return index >= 0 && index < 3 ? effectOf(record).values[index] : 0.0f;
}

} // namespace

// Creates nothing and returns null when the host's callback answers 0 to the version request.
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
    record.programCount = 2;
    record.parameterCount = 3;
    record.inputCount = 2;
    record.outputCount = 2;
    record.capabilityFlags = flagLevelMeter;
    record.latency = 12;
    record.inOutRatio = 1.0f;
    record.owner = effect;
    record.effectId = 0x46616b65;
    record.effectVersion = 3;
    return &record;
}
