/*
 * Extends EffectBase's opcode handling to the host's extended range. handleOpcode leaves numbers
 * outside firstExtended..last to the base, and it answers 0 to a null-data call for an opcode that
 * needs data. Everything else goes to dispatchExtended. The dispatcher converts each opcode's
 * arguments for one virtual handler and turns the handler's result back into a HostValue: booleans
 * become 1 or 0 and pointers become addresses. The handlers here are defaults for a derived effect
 * to override, and most of them refuse with false or 0. The instrument, quiet-tail, async and
 * own-buffer setters change capability bits through EffectBase's changeFlag, and effectCategory
 * reads the instrument bit back.
 */
#include "effect/ExtendedEffect.h"

#include "effect/HostValue.h"
#include "effect/Opcodes.h"

namespace {

// The answer to opcode category when flagInstrument is set; an effect without that bit answers 0.
constexpr std::int32_t categoryInstrument = 2;

// Boolean handler results cross the boundary as exactly 1 or 0.
HostValue truth(bool value) {
    return value ? 1 : 0;
}

// Pointer results travel as their address in the pointer-sized HostValue, so a null pointer
// answers 0.
HostValue address(const void* pointer) {
    return reinterpret_cast<HostValue>(pointer);
}

} // namespace

// The callback and the program and parameter counts go straight to EffectBase; this class adds no
// fields of its own.
ExtendedEffect::ExtendedEffect(HostCallback callback, std::int32_t programs,
                               std::int32_t parameters)
    : EffectBase(callback, programs, parameters) {}

ExtendedEffect::~ExtendedEffect() = default;

// The range check comes first, so core opcodes such as saveState (23) and the editor keys 59 and
// 60 reach EffectBase untouched. Only 25 to 58 are filtered and dispatched here.
HostValue ExtendedEffect::handleOpcode(std::int32_t opcode, std::int32_t index, HostValue value,
                                       void* data, float opt) {
    if (opcode < opcodes::firstExtended || opcode > opcodes::last) {
        return EffectBase::handleOpcode(opcode, index, value, data, opt);
    }
    // A null data pointer for any opcode listed in usesData answers 0 without calling the handler.
    // As a result, the text copies, event lists and pin or parameter records never receive null.
    if (data == nullptr && opcodes::usesData(opcode)) {
        return 0;
    }
    return dispatchExtended(opcode, index, value, data, opt);
}

HostValue ExtendedEffect::dispatchExtended(std::int32_t opcode, std::int32_t index, HostValue value,
                                           void* data, float opt) {
    // One cast serves every text opcode; the other cases ignore text and pass data on as void*.
    char* text = static_cast<char*>(data);
    switch (opcode) {
    case opcodes::receiveEvents:
        return receiveEvents(data);
    case opcodes::canAutomate:
        return truth(parameterIsAutomatable(index));
    case opcodes::parameterFromText:
        return truth(parameterFromText(index, text));
    case opcodes::programCategories:
        return programCategoryCount();
    case opcodes::programNameAt:
        // The category arrives in value. A value outside int32, such as 2^32 + 5, answers 0 and
        // programNameAt is not called. The offline counts, the block size and the y coordinate
        // below are checked the same way.
        if (const auto category = int32Argument(value)) {
            return truth(programNameAt(*category, index, text));
        }
        return 0;
    case opcodes::copyProgram:
        return truth(copyCurrentProgramTo(index));
    case opcodes::inputConnection:
        // Connection changes answer 1 whatever the handler does. The whole HostValue is tested, so
        // a value of 2^32 counts as connected.
        onInputConnection(index, value != 0);
        return 1;
    case opcodes::outputConnection:
        onOutputConnection(index, value != 0);
        return 1;
    case opcodes::inputPin:
        return truth(describeInputPin(index, data));
    case opcodes::outputPin:
        return truth(describeOutputPin(index, data));
    case opcodes::category:
        return effectCategory();
    case opcodes::currentPosition:
        return currentPosition();
    case opcodes::destinationBuffer:
        return address(destinationBuffer());
    case opcodes::offlineNotify:
        if (const auto count = int32Argument(value)) {
            return truth(offlineNotification(data, *count, index != 0));
        }
        return 0;
    case opcodes::offlinePrepare:
        if (const auto count = int32Argument(value)) {
            return truth(prepareOffline(data, *count));
        }
        return 0;
    case opcodes::offlineRun:
        if (const auto count = int32Argument(value)) {
            return truth(runOffline(data, *count));
        }
        return 0;
    case opcodes::variableBlock:
        return truth(processVariableBlock(data));
    case opcodes::speakerLayout:
        // The input layout's address arrives in value and is turned back into a pointer, while the
        // output layout comes in data.
        return truth(acceptSpeakerLayout(reinterpret_cast<void*>(value), data));
    case opcodes::blockSizeAndRate:
        if (const auto size = int32Argument(value)) {
            // Both the size and opt are stored by the handler; the answer is 1 once the size fits
            // int32.
            changeBlockSizeAndRate(*size, opt);
            return 1;
        }
        return 0;
    case opcodes::bypass:
        return truth(changeBypass(value != 0));
    case opcodes::effectName:
        return truth(copyEffectName(text));
    case opcodes::errorText:
        return truth(copyErrorText(text));
    case opcodes::vendorName:
        return truth(copyVendorName(text));
    case opcodes::productName:
        return truth(copyProductName(text));
    case opcodes::vendorVersion:
        return vendorVersionNumber();
    case opcodes::vendorRequest:
        // Every argument passes through unchanged, and the handler's HostValue is returned at full
        // width.
        return handleVendorRequest(index, value, data, opt);
    case opcodes::capability:
        return answerCapability(text);
    case opcodes::tailLength:
        return tailLength();
    case opcodes::idle:
        return onIdle();
    case opcodes::icon:
        return address(iconHandle());
    case opcodes::moveView:
        if (const auto y = int32Argument(value)) {
            return truth(moveView(index, *y));
        }
        return 0;
    case opcodes::parameterProperties:
        return truth(describeParameter(index, data));
    case opcodes::needsKeys:
        // The answer is inverted: a true needsKeys answers 0, the opcode's way of saying the
        // editor wants keyboard input.
        return needsKeys() ? 0 : 1;
    case opcodes::interfaceVersion:
        return interfaceVersion();
    default:
        return 0;
    }
}

// Default: the event list is left unread and the answer is 0.
std::int32_t ExtendedEffect::receiveEvents(void*) {
    return 0;
}

// Every parameter counts as automatable by default, whatever index is asked about.
bool ExtendedEffect::parameterIsAutomatable(std::int32_t) {
    return true;
}

bool ExtendedEffect::parameterFromText(std::int32_t, char*) {
    return false;
}

// Only the effect itself calls this; the default gives 0.0f for every channel and index.
float ExtendedEffect::channelParameterValue(std::int32_t, std::int32_t) {
    return 0.0f;
}

std::int32_t ExtendedEffect::programCategoryCount() {
    return 1;
}

bool ExtendedEffect::programNameAt(std::int32_t, std::int32_t, char*) {
    return false;
}

bool ExtendedEffect::copyCurrentProgramTo(std::int32_t) {
    return false;
}

void ExtendedEffect::onInputConnection(std::int32_t, bool) {}

void ExtendedEffect::onOutputConnection(std::int32_t, bool) {}

bool ExtendedEffect::describeInputPin(std::int32_t, void*) {
    return false;
}

bool ExtendedEffect::describeOutputPin(std::int32_t, void*) {
    return false;
}

std::int32_t ExtendedEffect::effectCategory() {
    // Derived from the flags rather than stored: after declareInstrument(true) this answers 2, and
    // after declareInstrument(false) it answers 0.
    return hasFlag(flagInstrument) ? categoryInstrument : 0;
}

// Like the other declare setters, this only changes one capability bit through changeFlag, and no
// opcode reaches it.
void ExtendedEffect::declareAsync(bool on) {
    changeFlag(flagAsync, on);
}

void ExtendedEffect::declareOwnBuffer(bool on) {
    changeFlag(flagOwnBuffer, on);
}

std::int32_t ExtendedEffect::currentPosition() {
    return 0;
}

float* ExtendedEffect::destinationBuffer() {
    return nullptr;
}

bool ExtendedEffect::offlineNotification(void*, std::int32_t, bool) {
    return false;
}

bool ExtendedEffect::prepareOffline(void*, std::int32_t) {
    return false;
}

bool ExtendedEffect::runOffline(void*, std::int32_t) {
    return false;
}

std::int32_t ExtendedEffect::offlinePassCount() {
    return 0;
}

std::int32_t ExtendedEffect::offlineMetaPassCount() {
    return 0;
}

// Sets the very bit effectCategory tests, so this call also changes the category answer.
void ExtendedEffect::declareInstrument(bool on) {
    changeFlag(flagInstrument, on);
}

void ExtendedEffect::declareQuietTail(bool on) {
    changeFlag(flagQuietTail, on);
}

bool ExtendedEffect::processVariableBlock(void*) {
    return false;
}

bool ExtendedEffect::acceptSpeakerLayout(void*, void*) {
    return false;
}

void ExtendedEffect::changeBlockSizeAndRate(std::int32_t blockSize, float rate) {
    // refreshSampleRate and refreshBlockSize return these same fields after asking the host, so a
    // host that replies with this opcode updates what they read.
    maxBlockSize = blockSize;
    sampleRateHz = rate;
}

bool ExtendedEffect::changeBypass(bool) {
    return false;
}

bool ExtendedEffect::copyEffectName(char*) {
    return false;
}

bool ExtendedEffect::copyErrorText(char*) {
    return false;
}

bool ExtendedEffect::copyVendorName(char*) {
    return false;
}

bool ExtendedEffect::copyProductName(char*) {
    return false;
}

std::int32_t ExtendedEffect::vendorVersionNumber() {
    return 0;
}

HostValue ExtendedEffect::handleVendorRequest(std::int32_t, HostValue, void*, float) {
    return 0;
}

std::int32_t ExtendedEffect::answerCapability(char*) {
    return 0;
}

void* ExtendedEffect::iconHandle() {
    return nullptr;
}

bool ExtendedEffect::moveView(std::int32_t, std::int32_t) {
    return false;
}

std::int32_t ExtendedEffect::tailLength() {
    return 0;
}

std::int32_t ExtendedEffect::onIdle() {
    return 0;
}

bool ExtendedEffect::describeParameter(std::int32_t, void*) {
    return false;
}

bool ExtendedEffect::needsKeys() {
    return false;
}

std::int32_t ExtendedEffect::interfaceVersion() {
    return 2;
}
