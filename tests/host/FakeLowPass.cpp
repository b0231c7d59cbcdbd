// A correct plug-in with state, as a host meets many: a stereo low-pass filter of two one-pole
// stages with one parameter (the cutoff, normalised from 20 Hz to 20 kHz) and one program. It
// follows the sample rate, processes in place safely, its accumulate entry adds exactly what its
// overwrite entry writes, its texts fit the host's buffers in any locale, it saves and loads its
// state, and it allocates, locks and blocks on nothing while processing. The validation battery
// must pass it at its default level.
//
// Built again with one FAKE_FLAW_... definition, it keeps all of that but one classic fault, which
// the battery must catch; built with one FAKE_GOOD_... definition, it does something correct that
// a careless validator takes for a fault. With FAKE_EDITOR it has an editor that draws with its
// own connection to the X server, as editors drawn with a toolkit of the display system do.
#include "FakePlugin.h"
#include "effect/EditorBase.h"
#include "effect/Opcodes.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <mutex>
#include <numbers>
#include <unistd.h>

#ifdef FAKE_EDITOR
#include "FakeToolkitEditor.h"
#endif

namespace {

constexpr std::size_t programNameRoom = 24;
constexpr std::size_t parameterTextRoom = 9;
// Below this the filter's state is flushed to zero rather than decaying through subnormals.
constexpr float quietest = 1e-30f;
constexpr int stages = 2;

HostCallback host = nullptr;

struct Effect {
    HostRecord record{};
    std::atomic<float> cutoff{0.5f};
    float sampleRate = 44100.0f;
    float state[2][stages] = {};
    char programName[programNameRoom] = "Gentle";
    float savedState = 0.0f;
#ifdef FAKE_GOOD_TRY_LOCK
    // Settings handed to the audio thread under a lock the audio thread only tries.
    std::mutex settingsLock;
    float pendingCutoff = 0.5f;
    float audioCutoff = 0.5f;
#endif
#ifdef FAKE_EDITOR
    fake::ToolkitEditor* editor = nullptr;
    EditorRect rectangle{0, 0, 90, 160};
#endif
};

#ifdef FAKE_FLAW_SHARED_STATE
// The fault: one filter state for the whole library instead of one per instance.
float sharedState[2][stages] = {};
#endif

Effect& effectOf(HostRecord* record) {
    return *static_cast<Effect*>(record->owner);
}

float (&stateOf(Effect& effect))[2][stages] {
#ifdef FAKE_FLAW_SHARED_STATE
    (void)effect;
    return sharedState;
#else
    return effect.state;
#endif
}

// Written by hand, so that no locale can turn the decimal point into a comma.
void writeValueText(char* text, float value) {
#ifdef FAKE_GOOD_LOCALE_TEXTS
    // Follows the process's locale, as other makers' plug-ins do: "0,500" under de_DE.
    std::snprintf(text, parameterTextRoom, "%.3f", static_cast<double>(value));
#else
    const int thousandths = static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 1000.0f));
    text[0] = static_cast<char>('0' + thousandths / 1000);
    text[1] = '.';
    text[2] = static_cast<char>('0' + thousandths / 100 % 10);
    text[3] = static_cast<char>('0' + thousandths / 10 % 10);
    text[4] = static_cast<char>('0' + thousandths % 10);
    text[5] = '\0';
#endif
}

// The value a text shows, read the way the text was written.
bool readValueText(const char* text, float& value) {
#ifdef FAKE_GOOD_LOCALE_TEXTS
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text;
#else
    const char* dot = std::strchr(text, '.');
    if (dot == nullptr || dot == text) {
        return false;
    }
    value = static_cast<float>(std::atoi(text)) +
            static_cast<float>(std::atoi(dot + 1)) / std::pow(10.0f, std::strlen(dot + 1));
    return true;
#endif
}

void copyLimited(void* data, const char* text, std::size_t room) {
    auto* target = static_cast<char*>(data);
    const std::size_t length = std::min(std::strlen(text), room - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

void setCutoff(Effect& effect, float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    effect.cutoff.store(value);
#ifdef FAKE_GOOD_TRY_LOCK
    const std::lock_guard<std::mutex> lock(effect.settingsLock);
    effect.pendingCutoff = value;
#endif
}

HostValue saveState(Effect& effect, void* data) {
    effect.savedState = effect.cutoff.load();
    *static_cast<void**>(data) = &effect.savedState;
    return sizeof effect.savedState;
}

void loadState(Effect& effect, HostValue size, const void* data) {
    if (size != sizeof(float) || data == nullptr) {
        return;
    }
#ifdef FAKE_FLAW_STATE_FORGETS
    // The fault: the loaded cutoff is never applied.
    (void)effect;
#else
    float value = 0.0f;
    std::memcpy(&value, data, sizeof value);
    setCutoff(effect, value);
#endif
}

HostValue editorOpcode(Effect& effect, std::int32_t opcode, void* data) {
#ifdef FAKE_EDITOR
    switch (opcode) {
    case opcodes::editorRect:
#ifdef FAKE_GOOD_LATE_RECTANGLE
        // Like many editors, it knows its size only once open.
        if (effect.editor == nullptr) {
            *static_cast<EditorRect**>(data) = nullptr;
            return 0;
        }
#endif
        *static_cast<EditorRect**>(data) = &effect.rectangle;
        return 1;
    case opcodes::editorOpen:
        delete effect.editor;
        effect.editor = new fake::ToolkitEditor(reinterpret_cast<std::uintptr_t>(data),
                                                effect.rectangle.right, effect.rectangle.bottom);
        return 1;
    case opcodes::editorClose:
        delete effect.editor;
        effect.editor = nullptr;
        return 1;
    case opcodes::editorIdle:
#ifdef FAKE_FLAW_IDLE_BEFORE_OPEN
        // The fault: idle is taken to mean the editor is open.
        effect.editor->idle(effect.cutoff.load());
#else
        if (effect.editor != nullptr) {
            effect.editor->idle(effect.cutoff.load());
        }
#endif
        return 0;
    default:
        return 0;
    }
#else
    (void)effect;
    (void)opcode;
    (void)data;
    return 0;
#endif
}

void closeEffect(Effect& effect) {
#ifdef FAKE_EDITOR
#ifdef FAKE_FLAW_CLOSE_WITH_EDITOR
    // The fault: the editor's window goes with the connection it was made on, and the editor's
    // last repaint then draws into the window that is gone.
    if (effect.editor != nullptr) {
        effect.editor->dropConnection();
        effect.editor->idle(effect.cutoff.load());
    }
#endif
    delete effect.editor;
#endif
#ifdef FAKE_FLAW_LEAK_MEMORY
    // The fault: a megabyte of look-up table per instance, never freed.
    static_cast<volatile char*>(std::malloc(1 << 20))[0] = 1;
#endif
#ifdef FAKE_FLAW_LEAK_DESCRIPTOR
    // The fault: a descriptor opened per instance, never closed.
    const int kept = dup(0);
    (void)kept;
#endif
    delete &effect;
}

HostValue answer(HostRecord* record, std::int32_t opcode, std::int32_t index, HostValue value,
                 void* data, float opt) {
    Effect& effect = effectOf(record);
    switch (opcode) {
    case opcodes::close:
        closeEffect(effect);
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
    case opcodes::parameterFromText: {
        float parsed = 0.0f;
        if (index != 0 || data == nullptr ||
            !readValueText(static_cast<const char*>(data), parsed)) {
            return 0;
        }
        setCutoff(effect, parsed);
        return 1;
    }
    case opcodes::sampleRate:
        if (opt > 0.0f) {
            effect.sampleRate = opt;
        }
        return 0;
    case opcodes::audioSwitch:
        if (value == 0) {
            std::fill_n(&stateOf(effect)[0][0], 2 * stages, 0.0f);
        }
        return 0;
    case opcodes::saveState:
        return saveState(effect, data);
    case opcodes::loadState:
        loadState(effect, value, data);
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
        return editorOpcode(effect, opcode, data);
    }
}

float coefficientOf(Effect& effect) {
    float cutoff = effect.cutoff.load(std::memory_order_relaxed);
#ifdef FAKE_GOOD_TRY_LOCK
    if (effect.settingsLock.try_lock()) {
        effect.audioCutoff = effect.pendingCutoff;
        effect.settingsLock.unlock();
    }
    cutoff = effect.audioCutoff;
#endif
    const float hertz = 20.0f * std::pow(1000.0f, cutoff);
#ifdef FAKE_FLAW_FIXED_RATE
    // The fault: coefficients computed for 44.1 kHz whatever the rate.
    const float rate = 44100.0f;
#else
    const float rate = effect.sampleRate;
#endif
#ifdef FAKE_FLAW_ABOVE_NYQUIST
    // The fault: a bilinear design that assumes the cutoff stays below half the rate; at 22.05
    // kHz the top of the range passes it and the filter turns unstable.
    const float warped = std::tan(std::numbers::pi_v<float> * hertz / rate);
    return warped / (1.0f + warped);
#else
    return 1.0f -
           std::exp(-2.0f * std::numbers::pi_v<float> * std::min(hertz, 0.45f * rate) / rate);
#endif
}

// One sample through both stages; reads the input before the output is written, so in place is
// safe.
float nextSample(float (&state)[stages], float input, float coefficient) {
    float signal = input;
    for (float& stage : state) {
        stage += coefficient * (signal - stage);
#ifdef FAKE_FLAW_SUBNORMAL
        // The fault: the output is flushed, the state is not, and decays through subnormals.
        signal = std::fabs(stage) < quietest ? 0.0f : stage;
#else
        if (std::fabs(stage) < quietest) {
            stage = 0.0f;
        }
        signal = stage;
#endif
    }
    return signal;
}

void beforeBlock(Effect& effect) {
#ifdef FAKE_FLAW_SLEEP
    // The fault: waiting for the user interface's thread by sleeping.
    usleep(100);
#endif
#ifdef FAKE_FLAW_FILE
    // The fault: a debug log written from the audio thread.
    if (std::FILE* log = std::fopen("/dev/null", "a")) {
        std::fputs("block\n", log);
        std::fclose(log);
    }
#endif
#ifdef FAKE_FLAW_WINDOW_REQUEST
    // The fault: the editor's window resized from the audio thread.
    host(&effect.record, requests::windowSize, 90, 160, nullptr, 0.0f);
#endif
#ifdef FAKE_GOOD_REQUESTS
    // Correct: the latency and the display are announced from processing, as hosts allow.
    host(&effect.record, requests::ioChanged, 0, 0, nullptr, 0.0f);
    host(&effect.record, requests::displayRefresh, 0, 0, nullptr, 0.0f);
#endif
#ifdef FAKE_FLAW_HANG
    // The fault: a wait for a condition that never comes.
    static int blocks = 0;
    if (++blocks > 40) {
        for (volatile bool waiting = true; waiting;) {
        }
    }
#endif
    (void)effect;
}

void overwrite(HostRecord* record, float** inputs, float** outputs, std::int32_t frames) {
    Effect& effect = effectOf(record);
    beforeBlock(effect);
    const float coefficient = coefficientOf(effect);
    for (int channel = 0; channel < 2; ++channel) {
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            outputs[channel][frame] =
                nextSample(stateOf(effect)[channel], inputs[channel][frame], coefficient);
        }
    }
}

void accumulate(HostRecord* record, float** inputs, float** outputs, std::int32_t frames) {
    Effect& effect = effectOf(record);
    beforeBlock(effect);
    const float coefficient = coefficientOf(effect);
    for (int channel = 0; channel < 2; ++channel) {
        for (std::int32_t frame = 0; frame < frames; ++frame) {
#ifdef FAKE_GOOD_ACCUMULATE_OVERWRITES
            // As every other maker's plug-in does: the accumulating entry writes.
            outputs[channel][frame] =
#else
            outputs[channel][frame] +=
#endif
                nextSample(stateOf(effect)[channel], inputs[channel][frame], coefficient);
        }
    }
}

void changeParameter(HostRecord* record, std::int32_t index, float value) {
    if (index == 0) {
        setCutoff(effectOf(record), value);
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
    host = callback;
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
    record.capabilityFlags = flagOverwrite | flagStateBlob;
#ifdef FAKE_EDITOR
    record.capabilityFlags |= flagEditor;
#endif
    record.inOutRatio = 1.0f;
    record.owner = effect;
    record.effectId = 0x4c6f5061; // 'LoPa'
    record.effectVersion = 1;
    return &record;
}
