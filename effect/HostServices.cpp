// The requests an extended effect makes of the host. Each is one callback call with a fixed
// opcode and argument placement; without a callback each returns 0, false or null. Answers read
// as numbers or as yes/no go through hostAnswer, which reads their low 32 bits.
#include "effect/ExtendedEffect.h"
#include "effect/HostValue.h"

namespace {

enum HostRequest : std::int32_t {
    requestEventsOp = 6,
    requestTimeInfoOp = 7,
    requestTempoOp = 10,
    requestAutomatableCountOp = 11,
    requestQuantizationOp = 12,
    announceIoChangeOp = 13,
    requestIdleCallsOp = 14,
    requestWindowSizeOp = 15,
    refreshSampleRateOp = 16,
    refreshBlockSizeOp = 17,
    requestInputLatencyOp = 18,
    requestOutputLatencyOp = 19,
    requestPreviousEffectOp = 20,
    requestNextEffectOp = 21,
    requestOutputModeOp = 22,
    requestProcessLevelOp = 23,
    requestAutomationStateOp = 24,
    requestOfflineStartOp = 25,
    requestOfflineReadOp = 26,
    requestOfflineWriteOp = 27,
    requestOfflinePassOp = 28,
    requestOfflineMetaPassOp = 29,
    announceOutputRateOp = 30,
    requestSpeakerLayoutOp = 31,
    requestHostVendorOp = 32,
    requestHostProductOp = 33,
    requestHostVendorVersionOp = 34,
    requestHostSpecificOp = 35,
    askHostCapabilityOp = 37,
    requestHostLanguageOp = 38,
    requestWindowOp = 39,
    releaseWindowOp = 40,
    requestDirectoryOp = 41,
    requestDisplayRefreshOp = 42,
};

template <typename T> T* asPointer(HostValue answer) {
    return reinterpret_cast<T*>(answer);
}

} // namespace

void ExtendedEffect::requestEvents(std::int32_t filter) {
    callHost(requestEventsOp, 0, filter, nullptr, 0.0f);
}

void* ExtendedEffect::requestTimeInfo(std::int32_t filter) {
    return asPointer<void>(callHost(requestTimeInfoOp, 0, filter, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestTempoAt(std::int32_t position) {
    return hostAnswer(callHost(requestTempoOp, 0, position, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestAutomatableCount() {
    return hostAnswer(callHost(requestAutomatableCountOp, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestParameterQuantization() {
    return hostAnswer(callHost(requestQuantizationOp, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::announceIoChange() {
    return hostAnsweredYes(callHost(announceIoChangeOp, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestIdleCalls() {
    return hostAnsweredYes(callHost(requestIdleCallsOp, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestWindowSize(std::int32_t width, std::int32_t height) {
    return hostAnsweredYes(callHost(requestWindowSizeOp, width, height, nullptr, 0.0f));
}

// The host may answer by setting the rate through the opcode entry, so read the field afterwards.
float ExtendedEffect::refreshSampleRate() {
    callHost(refreshSampleRateOp, 0, 0, nullptr, 0.0f);
    return sampleRateHz;
}

std::int32_t ExtendedEffect::refreshBlockSize() {
    callHost(refreshBlockSizeOp, 0, 0, nullptr, 0.0f);
    return maxBlockSize;
}

std::int32_t ExtendedEffect::requestInputLatency() {
    return hostAnswer(callHost(requestInputLatencyOp, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestOutputLatency() {
    return hostAnswer(callHost(requestOutputLatencyOp, 0, 0, nullptr, 0.0f));
}

// The pin number is not part of these requests: hosts answer for the effect as a whole.
HostRecord* ExtendedEffect::requestPreviousEffect(std::int32_t) {
    return asPointer<HostRecord>(callHost(requestPreviousEffectOp, 0, 0, nullptr, 0.0f));
}

HostRecord* ExtendedEffect::requestNextEffect(std::int32_t) {
    return asPointer<HostRecord>(callHost(requestNextEffectOp, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestOutputMode() {
    return hostAnswer(callHost(requestOutputModeOp, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestProcessLevel() {
    return hostAnswer(callHost(requestProcessLevelOp, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestAutomationState() {
    return hostAnswer(callHost(requestAutomationStateOp, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestOfflineRead(void* task, std::int32_t option, bool readSource) {
    return hostAnsweredYes(callHost(requestOfflineReadOp, readSource ? 1 : 0, option, task, 0.0f));
}

bool ExtendedEffect::requestOfflineWrite(void* task, std::int32_t option) {
    return hostAnsweredYes(callHost(requestOfflineWriteOp, 0, option, task, 0.0f));
}

bool ExtendedEffect::requestOfflineStart(void* files, std::int32_t fileCount,
                                         std::int32_t newFileCount) {
    return hostAnsweredYes(callHost(requestOfflineStartOp, newFileCount, fileCount, files, 0.0f));
}

std::int32_t ExtendedEffect::requestOfflinePass() {
    return hostAnsweredYes(callHost(requestOfflinePassOp, 0, 0, nullptr, 0.0f)) ? 1 : 0;
}

std::int32_t ExtendedEffect::requestOfflineMetaPass() {
    return hostAnsweredYes(callHost(requestOfflineMetaPassOp, 0, 0, nullptr, 0.0f)) ? 1 : 0;
}

void ExtendedEffect::announceOutputRate(float rate) {
    callHost(announceOutputRateOp, 0, 0, nullptr, rate);
}

bool ExtendedEffect::requestSpeakerLayout(void* input, void* output) {
    return hostAnsweredYes(
        callHost(requestSpeakerLayoutOp, 0, reinterpret_cast<HostValue>(input), output, 0.0f));
}

bool ExtendedEffect::requestHostVendor(char* text) {
    return hostAnsweredYes(callHost(requestHostVendorOp, 0, 0, text, 0.0f));
}

bool ExtendedEffect::requestHostProduct(char* text) {
    return hostAnsweredYes(callHost(requestHostProductOp, 0, 0, text, 0.0f));
}

std::int32_t ExtendedEffect::requestHostVendorVersion() {
    return hostAnswer(callHost(requestHostVendorVersionOp, 0, 0, nullptr, 0.0f));
}

HostValue ExtendedEffect::requestHostSpecific(std::int32_t a, HostValue b, void* data, float f) {
    return callHost(requestHostSpecificOp, a, b, data, f);
}

std::int32_t ExtendedEffect::askHostCapability(char* text) {
    return hostAnsweredYes(callHost(askHostCapabilityOp, 0, 0, text, 0.0f)) ? 1 : 0;
}

std::int32_t ExtendedEffect::requestHostLanguage() {
    return hostAnswer(callHost(requestHostLanguageOp, 0, 0, nullptr, 0.0f));
}

void* ExtendedEffect::requestWindow(void* window) {
    return asPointer<void>(callHost(requestWindowOp, 0, 0, window, 0.0f));
}

bool ExtendedEffect::releaseWindow(void* window) {
    return hostAnsweredYes(callHost(releaseWindowOp, 0, 0, window, 0.0f));
}

void* ExtendedEffect::requestDirectory() {
    return asPointer<void>(callHost(requestDirectoryOp, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestDisplayRefresh() {
    return hostAnsweredYes(callHost(requestDisplayRefreshOp, 0, 0, nullptr, 0.0f));
}
