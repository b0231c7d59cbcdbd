/*
 * Fills in the host record the host reads, and turns the host's core opcodes into calls of virtual
 * hooks. The constructor zeroes the record, then stores the entry points, counts, a pointer back
 * to this effect and default identity values. handleOpcode is the one dispatcher: it drops
 * data-using opcodes without a buffer and passes the four editor opcodes on to the attached
 * editor. The other opcodes go to hooks whose defaults store a setting or write an empty string.
 * Requests to the host all go through callHost, which passes this record, and capability bits
 * change only through changeFlag.
 */
#include "effect/EffectBase.h"

#include "effect/HostValue.h"
#include "effect/Opcodes.h"
#include "effect/RecordEntries.h"
#include "effect/TextFormat.h"

#include <cmath>
#include <cstring>

namespace {

// Returned unchanged for opcodes::identify.
constexpr HostValue identifyAnswer = 0x4E764566;
constexpr std::int32_t defaultEffectId = 0x34323932;

// The meter level scaled to the host's integer range; a level that is not a number reads as 0.
HostValue scaledMeterLevel(float level) {
    // Full scale 1.0 maps to 32767; for example a level of 0.5 gives 16383.5, which the int32 cast
    // truncates to 16383.
    const double scaled = static_cast<double>(level) * 32767.0;
    // Written as a negated test so a NaN, which compares false, also lands here, together with
    // magnitudes too large for an int32; a level of 70000 gives about 2.29e9 and answers 0.
    if (!(std::fabs(scaled) < 2147483647.0)) {
        return 0;
    }
    return static_cast<HostValue>(static_cast<std::int32_t>(scaled));
}

} // namespace

EffectBase::EffectBase(HostCallback callback, std::int32_t programs, std::int32_t parameters)
    : hostCallback(callback), numberOfPrograms(programs), numberOfParameters(parameters) {
    // Zeroing first leaves every field not assigned below at 0, so capability flags, qualities and
    // latency start cleared.
    std::memset(&record, 0, sizeof record);
    record.signature = recordSignature;
    record.opcodeEntry = &entries::opcode;
    record.accumulateEntry = &entries::accumulate;
    record.changeParameterEntry = &entries::changeParameter;
    record.parameterValueEntry = &entries::parameterValue;
    record.programCount = programs;
    record.parameterCount = parameters;
    record.inputCount = 1;
    record.outputCount = 2;
    record.inOutRatio = 1.0f;
    // The record carries this pointer back to the effect that owns it.
    record.owner = this;
    record.effectId = defaultEffectId;
    record.effectVersion = 1;
    record.overwriteEntry = &entries::overwrite;
}

EffectBase::~EffectBase() {
    // The effect owns the editor it was last given through attachEditor and deletes it here.
    delete attachedEditor;
    attachedEditor = nullptr;
}

void EffectBase::changeParameter(std::int32_t, float) {}

float EffectBase::parameterValue(std::int32_t) {
    return 0.0f;
}

void EffectBase::changeParameterAndNotify(std::int32_t index, float value) {
    changeParameter(index, value);
    // The value is stored before the host hears of it, so a host that reads the parameter back on
    // the automate request sees the new value.
    callHost(requests::automate, index, 0, nullptr, value);
}

bool EffectBase::beginParameterEdit(std::int32_t index) {
    // Hosts that do not know the request answer 0, so this returns false there.
    return hostAnsweredYes(callHost(requests::beginEdit, index, 0, nullptr, 0.0f));
}

bool EffectBase::endParameterEdit(std::int32_t index) {
    return hostAnsweredYes(callHost(requests::endEdit, index, 0, nullptr, 0.0f));
}

void EffectBase::processOverwrite(float**, float**, std::int32_t) {}

HostValue EffectBase::handleOpcode(std::int32_t opcode, std::int32_t index, HostValue value,
                                   void* data, float opt) {
    // Opcodes that need a buffer answer 0 when it is missing, which lets the text hooks below
    // write text[0] without their own null check.
    if (data == nullptr && opcodes::usesData(opcode)) {
        return 0;
    }
    char* text = static_cast<char*>(data);
    switch (opcode) {
    case opcodes::open:
        onOpen();
        return 0;
    case opcodes::close:
        onClose();
        return 0;
    case opcodes::selectProgram:
        // A value that does not convert to an int32, or is at or above the program count, leaves
        // the current program unchanged.
        if (const auto program = int32Argument(value); program && *program < numberOfPrograms) {
            selectProgram(*program);
        }
        return 0;
    case opcodes::currentProgram:
        return currentProgram();
    case opcodes::renameProgram:
        renameProgram(text);
        return 0;
    case opcodes::programName:
        copyProgramName(text);
        return 0;
    case opcodes::parameterUnit:
        copyParameterUnit(index, text);
        return 0;
    case opcodes::parameterText:
        copyParameterText(index, text);
        return 0;
    case opcodes::parameterTitle:
        copyParameterTitle(index, text);
        return 0;
    case opcodes::meter:
        return scaledMeterLevel(meterValue());
    case opcodes::sampleRate:
        changeSampleRate(opt);
        return 0;
    case opcodes::blockSize:
        if (const auto size = int32Argument(value)) {
            changeBlockSize(*size);
        }
        return 0;
    case opcodes::audioSwitch:
        // Any non-zero value starts processing; only exactly 0 stops it.
        if (value != 0) {
            onStart();
        } else {
            onStop();
        }
        return 0;
    case opcodes::editorRect:
    case opcodes::editorOpen:
    case opcodes::editorClose:
    case opcodes::editorIdle:
        return dispatchEditorOpcode(opcode, data);
    case opcodes::identify:
        return identifyAnswer;
    case opcodes::saveState:
        // A non-zero index passes isPreset as true.
        return saveStateBlob(static_cast<void**>(data), index != 0);
    case opcodes::loadState:
        if (const auto size = int32Argument(value)) {
            return loadStateBlob(data, *size, index != 0);
        }
        return 0;
    case opcodes::unused16:
    case opcodes::unused17:
    case opcodes::unused18:
    case opcodes::unused20:
    case opcodes::unused21:
        return 0;
    default:
        // Numbers outside 0 to 24 mean nothing to the core; the extended effect handles its own.
        return 0;
    }
}

HostValue EffectBase::dispatchEditorOpcode(std::int32_t opcode, void* data) {
    // Without an editor all four editor opcodes answer 0, and the rectangle pointer the host
    // passed is left untouched.
    if (attachedEditor == nullptr) {
        return 0;
    }
    switch (opcode) {
    case opcodes::editorRect:
        return attachedEditor->queryRect(static_cast<EditorRect**>(data));
    case opcodes::editorOpen:
        return attachedEditor->open(data);
    case opcodes::editorClose:
        attachedEditor->close();
        return 0;
    case opcodes::editorIdle:
        attachedEditor->idle();
        return 0;
    default:
        return 0;
    }
}

void EffectBase::onOpen() {}

void EffectBase::onClose() {}

std::int32_t EffectBase::currentProgram() {
    return currentProgramIndex;
}

void EffectBase::selectProgram(std::int32_t program) {
    currentProgramIndex = program;
}

// The default keeps no name and clears the host's buffer instead.
void EffectBase::renameProgram(char* text) {
    text[0] = '\0';
}

void EffectBase::copyProgramName(char* text) {
    text[0] = '\0';
}

void EffectBase::copyParameterUnit(std::int32_t, char* text) {
    text[0] = '\0';
}

void EffectBase::copyParameterText(std::int32_t, char* text) {
    text[0] = '\0';
}

void EffectBase::copyParameterTitle(std::int32_t, char* text) {
    text[0] = '\0';
}

float EffectBase::meterValue() {
    return 0.0f;
}

std::int32_t EffectBase::saveStateBlob(void**, bool) {
    return 0;
}

std::int32_t EffectBase::loadStateBlob(void*, std::int32_t, bool) {
    return 0;
}

void EffectBase::changeSampleRate(float rate) {
    sampleRateHz = rate;
}

void EffectBase::changeBlockSize(std::int32_t size) {
    maxBlockSize = size;
}

void EffectBase::onStop() {}

void EffectBase::onStart() {}

void EffectBase::assignEffectId(std::int32_t id) {
    record.effectId = id;
}

void EffectBase::assignInputCount(std::int32_t count) {
    record.inputCount = count;
}

void EffectBase::assignOutputCount(std::int32_t count) {
    record.outputCount = count;
}

void EffectBase::declareLevelMeter(bool on) {
    changeFlag(flagLevelMeter, on);
}

void EffectBase::declareClipMeter(bool on) {
    changeFlag(flagClipMeter, on);
}

void EffectBase::declareMonoInput(bool on) {
    changeFlag(flagMonoInput, on);
}

void EffectBase::declareOverwrite(bool on) {
    changeFlag(flagOverwrite, on);
}

void EffectBase::declareStateBlob(bool on) {
    changeFlag(flagStateBlob, on);
}

void EffectBase::assignRealtimeQuality(std::int32_t quality) {
    record.realtimeQuality = quality;
}

void EffectBase::assignOfflineQuality(std::int32_t quality) {
    record.offlineQuality = quality;
}

void EffectBase::assignLatency(std::int32_t samples) {
    record.latency = samples;
}

float EffectBase::sampleRateValue() {
    return sampleRateHz;
}

std::int32_t EffectBase::blockSizeValue() {
    return maxBlockSize;
}

std::int32_t EffectBase::askHostVersion() {
    const std::int32_t answer = hostAnswer(callHost(requests::hostVersion, 0, 0, nullptr, 0.0f));
    // A host that answers 0 is reported as version 1.
    return answer != 0 ? answer : 1;
}

std::int32_t EffectBase::askCurrentEffectId() {
    return hostAnswer(callHost(requests::currentEffectId, 0, 0, nullptr, 0.0f));
}

void EffectBase::giveHostIdle() {
    callHost(requests::idle, 0, 0, nullptr, 0.0f);
}

bool EffectBase::inputIsConnected(std::int32_t input) {
    // The host answers 0 for a connected pin; the value argument selects the direction, 0 for an
    // input and 1 for an output.
    return hostAnswer(callHost(requests::pinConnected, input, 0, nullptr, 0.0f)) == 0;
}

bool EffectBase::outputIsConnected(std::int32_t output) {
    return hostAnswer(callHost(requests::pinConnected, output, 1, nullptr, 0.0f)) == 0;
}

void EffectBase::formatDecibels(float value, char* text) {
    // Zero or negative gain has no logarithm and prints as minus infinity; for example 0.5 gives
    // 20 * log10(0.5), about -6.02.
    if (value <= 0.0f) {
        textformat::copy("  -oo   ", text);
    } else {
        formatDecimal(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text);
    }
}

void EffectBase::formatHertz(float samples, char* text) {
    // Samples is a period length; 0 would divide by zero, so it prints 0. At 44100 Hz, 100 samples
    // give 441.
    if (samples == 0.0f) {
        formatDecimal(0.0f, text);
    } else {
        formatDecimal(sampleRateValue() / samples, text);
    }
}

void EffectBase::formatMilliseconds(float samples, char* text) {
    // At 44100 Hz, 441 samples give 441 * 1000 / 44100 = 10.
    formatDecimal(samples * 1000.0f / sampleRateValue(), text);
}

void EffectBase::formatDecimal(float value, char* text) {
    textformat::decimal(value, text);
}

void EffectBase::formatInteger(std::int32_t value, char* text) {
    textformat::integer(value, text);
}

void EffectBase::attachEditor(EditorBase* editor) {
    // The editor flag follows the pointer, so passing nullptr also clears it.
    attachedEditor = editor;
    changeFlag(flagEditor, editor != nullptr);
}

HostValue EffectBase::callHost(std::int32_t opcode, std::int32_t index, HostValue value, void* data,
                               float opt) {
    // Without a callback every request answers 0, the same answer as a host that does not know the
    // request.
    if (hostCallback == nullptr) {
        return 0;
    }
    return hostCallback(&record, opcode, index, value, data, opt);
}

void EffectBase::changeFlag(std::int32_t flag, bool on) {
    // Only the given bits change; for example flags 0b101 with flag 0b100 and on false become
    // 0b001.
    if (on) {
        record.capabilityFlags |= flag;
    } else {
        record.capabilityFlags &= ~flag;
    }
}
