// The host side of the opcode fuzz targets: drives one open effect instance through random
// sequences of opcodes, parameter calls, processing calls and, when included, editor calls, the
// way a careless but well-formed host might: every buffer is real and sized per call, texts get
// at least the room the interface promises, and the editor is closed again at the end.
#pragma once

#include "effect/EditorBase.h"
#include "effect/HostRecord.h"
#include "effect/Opcodes.h"
#include "platform/driver/LayerDriver.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fuzzsession {

constexpr int maxActions = 200;
constexpr std::int32_t maxFrames = 2048;
// Room for the records some opcodes fill or read (pin and parameter properties, speaker
// layouts, events, offline tasks); zeroed, so any pointer inside them is null.
constexpr std::size_t recordRoom = 4096;
// Beyond this many pins a plug-in is not an audio effect a host can feed.
constexpr std::int32_t maxChannels = 64;
using ChannelSet = std::array<std::unique_ptr<float[]>, maxChannels>;

inline HostValue answerRequest(HostRecord*, std::int32_t opcode, std::int32_t, HostValue, void*,
                               float) {
    return opcode == requests::hostVersion ? 2400 : 0;
}

// Room each text opcode may use: at least what the interface promises the plug-in.
inline std::size_t textRoom(std::int32_t opcode) {
    switch (opcode) {
    case opcodes::programName:
    case opcodes::programNameAt:
        return 24;
    case opcodes::parameterUnit:
    case opcodes::parameterText:
    case opcodes::parameterTitle:
        return 9;
    case opcodes::effectName:
        return 32;
    case opcodes::vendorName:
    case opcodes::productName:
        return 64;
    default:
        return 256;
    }
}

// Which of the host's actions a session may take: the editor's make a run many times slower, so
// the fast target leaves them to a target of their own.
enum class EditorActions { excluded, included };

// A sine of maxFrames samples at levels from silence to well beyond full scale, computed once.
inline const std::vector<std::vector<float>>& sineWaves() {
    static const std::vector<std::vector<float>> waves = [] {
        std::vector<std::vector<float>> all;
        for (const float level : {0.0f, 0.001f, -0.5f, 1.0f, -1.0f, 2.0f, 4.0f}) {
            std::vector<float> samples(maxFrames);
            for (std::size_t frame = 0; frame < samples.size(); ++frame) {
                samples[frame] = level * std::sin(0.01f * static_cast<float>(frame));
            }
            all.push_back(std::move(samples));
        }
        return all;
    }();
    return waves;
}

class HostSession {
public:
    HostSession(FuzzedDataProvider& input, HostRecord* record, EditorActions editor)
        : input(input), record(record), editorActions(editor) {}
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;
    // Closes the editor if this session opened it; the effect stays open.
    ~HostSession() { closeEditor(); }

    void run() {
        for (int action = 0; action < maxActions && input.remaining_bytes() > 0; ++action) {
            step();
        }
    }

private:
    HostValue send(std::int32_t opcode, std::int32_t index, HostValue value, void* data,
                   float opt) {
        return record->opcodeEntry(record, opcode, index, value, data, opt);
    }

    std::int32_t someIndex(std::int32_t count) {
        if (input.ConsumeIntegralInRange(0, 7) == 0) {
            return input.ConsumeIntegral<std::int32_t>();
        }
        return input.ConsumeIntegralInRange<std::int32_t>(-2, std::max(count, 0) + 1);
    }

    void step() {
        switch (input.ConsumeIntegralInRange(0, 11)) {
        case 0:
        case 1:
        case 2:
            randomOpcode();
            break;
        case 3:
            textOpcode();
            break;
        case 4:
            record->changeParameterEntry(record, someIndex(record->parameterCount),
                                         input.ConsumeProbability<float>());
            break;
        case 5:
            record->parameterValueEntry(record, someIndex(record->parameterCount));
            break;
        case 6:
        case 7:
            processBlock();
            break;
        case 8:
            settings();
            break;
        case 9:
            if (editorActions == EditorActions::included) {
                editorCall();
            } else {
                randomOpcode();
            }
            break;
        case 10:
            programCall();
            break;
        default:
            if (editorActions == EditorActions::included) {
                pressInEditor();
            } else {
                processBlock();
            }
            break;
        }
    }

    // Any opcode but close, with a zeroed record for its data and the value as a count or flag.
    void randomOpcode() {
        std::int32_t opcode = input.ConsumeIntegralInRange<std::int32_t>(-3, 64);
        if (opcode == opcodes::close ||
            (opcode >= opcodes::editorRect && opcode <= opcodes::editorClose) ||
            opcode == opcodes::editorIdle) {
            opcode = opcodes::identify; // close and the editor opcodes go through their own paths
        }
        std::vector<unsigned char> data(recordRoom);
        HostValue value = input.ConsumeIntegralInRange<HostValue>(-2, 64);
        if (opcode == opcodes::speakerLayout) {
            value = reinterpret_cast<HostValue>(data.data() + recordRoom / 2); // input layout
        } else if (opcode == opcodes::loadState) {
            value = input.ConsumeIntegralInRange<HostValue>(0, recordRoom);
        } else if (opcode == opcodes::saveState) {
            // Address of the pointer that receives the state block.
            void* block = nullptr;
            send(opcode, someIndex(2), 0, &block, 0.0f);
            return;
        }
        send(opcode, someIndex(record->parameterCount), value, data.data(),
             input.ConsumeFloatingPoint<float>());
    }

    void textOpcode() {
        const std::int32_t opcode = input.PickValueInArray<std::int32_t>(
            {opcodes::programName, opcodes::parameterUnit, opcodes::parameterText,
             opcodes::parameterTitle, opcodes::programNameAt, opcodes::effectName,
             opcodes::errorText, opcodes::vendorName, opcodes::productName});
        std::vector<char> text(textRoom(opcode) + input.ConsumeIntegralInRange<std::size_t>(0, 64),
                               '\0');
        send(opcode, someIndex(std::max(record->parameterCount, record->programCount)),
             input.ConsumeIntegralInRange<HostValue>(-2, 4), text.data(), 0.0f);
        if (std::memchr(text.data(), 0, text.size()) == nullptr) {
            __builtin_trap(); // a text without terminator
        }
    }

    void programCall() {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            // Rename: a host's text of any length, terminated.
            std::string name = input.ConsumeRandomLengthString(100);
            send(opcodes::renameProgram, 0, 0, name.data(), 0.0f);
            break;
        }
        case 1:
            send(opcodes::selectProgram, 0, someIndex(record->programCount), nullptr, 0.0f);
            break;
        case 2: {
            // A parameter set from the host's text.
            std::string text = input.ConsumeRandomLengthString(32);
            send(opcodes::parameterFromText, someIndex(record->parameterCount), 0, text.data(),
                 0.0f);
            break;
        }
        default: {
            std::string capability = input.ConsumeRandomLengthString(64);
            send(opcodes::capability, 0, 0, capability.data(), 0.0f);
            break;
        }
        }
    }

    void settings() {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            send(opcodes::sampleRate, 0, 0, nullptr,
                 input.ConsumeFloatingPointInRange<float>(-1.0f, 400000.0f));
            break;
        case 1:
            send(opcodes::blockSize, 0, input.ConsumeIntegralInRange<HostValue>(-1, 1 << 20),
                 nullptr, 0.0f);
            break;
        case 2:
            send(opcodes::audioSwitch, 0, input.ConsumeBool(), nullptr, 0.0f);
            break;
        default:
            send(opcodes::blockSizeAndRate, 0, input.ConsumeIntegralInRange<HostValue>(-1, 1 << 20),
                 nullptr, input.ConsumeFloatingPointInRange<float>(-1.0f, 400000.0f));
            break;
        }
    }

    // Channels of exactly `frames` samples each, so that the sanitizer catches any access past
    // them. They are filled with library copies rather than loops of our own: the coverage
    // instrumentation of a per-sample loop here would cost more than the processing itself.
    void processBlock() {
        const std::int32_t frames = input.ConsumeIntegralInRange<std::int32_t>(0, maxFrames);
        const auto bytes = static_cast<std::size_t>(frames) * sizeof(float);
        const auto channels = [frames](std::int32_t count, ChannelSet& buffers) {
            const auto used = static_cast<std::size_t>(std::clamp(count, 0, maxChannels));
            for (std::size_t channel = 0; channel < used; ++channel) {
                buffers[channel].reset(new float[static_cast<std::size_t>(frames)]);
            }
            return used;
        };
        ChannelSet inputs;
        ChannelSet outputs;
        const std::size_t inputCount = channels(record->inputCount, inputs);
        const std::size_t outputCount = channels(record->outputCount, outputs);
        const std::vector<float>& wave =
            sineWaves()[input.ConsumeIntegralInRange<std::size_t>(0, sineWaves().size() - 1)];
        std::array<float*, maxChannels> inputPointers{};
        for (std::size_t channel = 0; channel < inputCount; ++channel) {
            std::memcpy(inputs[channel].get(), wave.data(), bytes);
            inputPointers[channel] = inputs[channel].get();
        }
        const bool inPlace = input.ConsumeBool();
        std::array<float*, maxChannels> outputPointers{};
        for (std::size_t channel = 0; channel < outputCount; ++channel) {
            std::memset(outputs[channel].get(), 0, bytes);
            outputPointers[channel] =
                inPlace && channel < inputCount ? inputs[channel].get() : outputs[channel].get();
        }
        const bool overwrite =
            (record->capabilityFlags & flagOverwrite) != 0 && input.ConsumeBool();
        ProcessEntry entry = overwrite ? record->overwriteEntry : record->accumulateEntry;
        entry(record, inputPointers.data(), outputPointers.data(), frames);
    }

    void openEditor() {
        EditorRect* rect = nullptr;
        send(opcodes::editorRect, 0, 0, &rect, 0.0f);
        if (rect == nullptr) {
            return;
        }
        const int width = std::clamp(rect->right - rect->left, 1, 2000);
        const int height = std::clamp(rect->bottom - rect->top, 1, 2000);
        hostX = input.ConsumeIntegralInRange(-50, 500);
        hostY = input.ConsumeIntegralInRange(-50, 500);
        editorWidth = width;
        editorHeight = height;
        hostWindow = layerdriver::createStandInWindow(hostX, hostY, width, height);
        send(opcodes::editorOpen, 0, 0, hostWindow, 0.0f);
        layerdriver::pumpMessages();
    }

    void closeEditor() {
        if (hostWindow == nullptr) {
            return;
        }
        send(opcodes::editorClose, 0, 0, nullptr, 0.0f);
        layerdriver::pumpMessages();
        DestroyWindow(hostWindow);
        hostWindow = nullptr;
    }

    void editorCall() {
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            EditorRect* rect = nullptr;
            send(opcodes::editorRect, 0, 0, &rect, 0.0f);
            break;
        }
        case 1:
            if (hostWindow == nullptr) {
                openEditor();
            }
            break;
        case 2:
            closeEditor();
            break;
        default:
            layerdriver::advanceClock(input.ConsumeIntegralInRange<std::uint32_t>(0, 200));
            send(opcodes::editorIdle, 0, 0, nullptr, 0.0f);
            layerdriver::pumpMessages();
            break;
        }
    }

    // A press somewhere over the open editor, followed by a short drag that ends with the
    // button up, so that a control's tracking loop always ends.
    void pressInEditor() {
        if (hostWindow == nullptr) {
            return;
        }
        std::vector<layerdriver::InputSnapshot> drag(input.ConsumeIntegralInRange(1, 6));
        for (auto& state : drag) {
            state.x = hostX + input.ConsumeIntegralInRange(-20, editorWidth + 20);
            state.y = hostY + input.ConsumeIntegralInRange(-20, editorHeight + 20);
            state.leftButton = true;
            state.shift = input.ConsumeBool();
            state.alt = input.ConsumeBool();
        }
        drag.back().leftButton = false;
        layerdriver::scriptInput(drag);
        layerdriver::InputSnapshot modifiers;
        modifiers.shift = input.ConsumeBool();
        modifiers.alt = input.ConsumeBool();
        layerdriver::pressAt(hostX + input.ConsumeIntegralInRange(0, editorWidth),
                             hostY + input.ConsumeIntegralInRange(0, editorHeight),
                             input.PickValueInArray({VK_LBUTTON, VK_RBUTTON}), &modifiers);
        layerdriver::clearInputScript();
        layerdriver::pumpMessages();
    }

    FuzzedDataProvider& input;
    HostRecord* record;
    EditorActions editorActions;
    HWND hostWindow = nullptr;
    int hostX = 0;
    int hostY = 0;
    int editorWidth = 0;
    int editorHeight = 0;
};

} // namespace fuzzsession
