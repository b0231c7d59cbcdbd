// The fast opcode target: one effect instance, built by the same factory the library's main
// uses, serves input after input, with every host action but the editor's. Between inputs the
// instance is brought back to the state it had when new (audio off, program, program name,
// parameters, sample rate and block size) and compared with what it was then, field by field;
// when anything differs it is replaced by a new one, so no input ever starts from what an
// earlier one left behind. The editor's actions have a target of their own (EditorFuzzer.cpp).
#include "effect/EffectBase.h"
#include "effect/EffectFactory.h"
#include "effect/Module.h"
#include "effect/Opcodes.h"
#include "fuzz/HostSession.h"
#include "midside/MidSideProcessor.h"
#include "platform/entry/ModuleHandle.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Everything about an instance that an input can change and the next input could notice.
struct InstanceState {
    std::array<unsigned char, sizeof(HostRecord)> record{};
    float sampleRate = 0.0f;
    std::int32_t blockSize = 0;
    HostValue program = 0;
    std::array<char, 24> programName{};
    std::vector<float> parameters;
    float midGain = 0.0f;
    float sideGain = 0.0f;

    static InstanceState of(EffectBase& effect) {
        HostRecord* record = effect.hostRecord();
        InstanceState state;
        std::memcpy(state.record.data(), record, sizeof(HostRecord));
        state.sampleRate = effect.sampleRateValue();
        state.blockSize = effect.blockSizeValue();
        state.program = record->opcodeEntry(record, opcodes::currentProgram, 0, 0, nullptr, 0.0f);
        record->opcodeEntry(record, opcodes::programName, 0, 0, state.programName.data(), 0.0f);
        for (std::int32_t index = 0; index < record->parameterCount; ++index) {
            state.parameters.push_back(record->parameterValueEntry(record, index));
        }
        auto& processor = static_cast<MidSideProcessor&>(effect);
        state.midGain = processor.midGainValue();
        state.sideGain = processor.sideGainValue();
        return state;
    }

    bool operator==(const InstanceState&) const = default;
};

class ReusedInstance {
public:
    ReusedInstance() { create(); }
    ReusedInstance(const ReusedInstance&) = delete;
    ReusedInstance& operator=(const ReusedInstance&) = delete;
    ~ReusedInstance() { destroy(); }

    HostRecord* record() { return effect->hostRecord(); }

    // Back to the state of a new instance, or a new instance when that cannot be reached.
    void reset() {
        HostRecord* host = record();
        const auto send = [host](std::int32_t opcode, HostValue value, void* data, float opt) {
            host->opcodeEntry(host, opcode, 0, value, data, opt);
        };
        send(opcodes::audioSwitch, 0, nullptr, 0.0f);
        send(opcodes::selectProgram, fresh.program, nullptr, 0.0f);
        std::array<char, 24> name = fresh.programName;
        send(opcodes::renameProgram, 0, name.data(), 0.0f);
        for (std::size_t index = 0; index < fresh.parameters.size(); ++index) {
            host->changeParameterEntry(host, static_cast<std::int32_t>(index),
                                       fresh.parameters[index]);
        }
        send(opcodes::sampleRate, 0, nullptr, fresh.sampleRate);
        send(opcodes::blockSize, fresh.blockSize, nullptr, 0.0f);
        if (!(InstanceState::of(*effect) == fresh)) {
            destroy();
            create();
        }
    }

private:
    void create() {
        effect = createEffect(&fuzzsession::answerRequest);
        if (effect == nullptr || outOfMemory.load()) {
            __builtin_trap(); // the effect could not be built with memory to spare
        }
        HostRecord* host = effect->hostRecord();
        host->opcodeEntry(host, opcodes::open, 0, 0, nullptr, 0.0f);
        fresh = InstanceState::of(*effect);
    }

    void destroy() {
        HostRecord* host = effect->hostRecord();
        host->opcodeEntry(host, opcodes::close, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }

    EffectBase* effect = nullptr;
    InstanceState fresh;
};

std::unique_ptr<ReusedInstance> instance;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // What the library's load hook does for the plug-in module.
    moduleHandle = win32layer::currentModuleHandle();
    layerdriver::useManualClock(1000, 5);
    instance = std::make_unique<ReusedInstance>();
    // Closed before the process's own exit handlers tear the layer down.
    std::atexit([] { instance.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    {
        fuzzsession::HostSession session(input, instance->record(),
                                         fuzzsession::EditorActions::excluded);
        session.run();
    }
    instance->reset();
    return 0;
}
