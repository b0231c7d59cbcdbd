// The requests an extended effect makes of the host. Each is one callback call with a fixed
// opcode and argument placement; without a callback each returns 0, false or null. Answers read
// as numbers or as yes/no go through hostAnswer, which reads their low 32 bits.
#include "effect/ExtendedEffect.h"

#include "effect/HostValue.h"
#include "effect/Opcodes.h"

namespace {

// Turns an address-valued answer back into a pointer at full width; hostAnswer would drop the
// upper 32 bits on a 64-bit target.
template <typename T> T* asPointer(HostValue answer) {
    return reinterpret_cast<T*>(answer);
}

} // namespace

void ExtendedEffect::requestEvents(std::int32_t filter) {
    // The filter travels in value and the host's answer is discarded.
    callHost(requests::events, 0, filter, nullptr, 0.0f);
}

void* ExtendedEffect::requestTimeInfo(std::int32_t filter) {
    // The answer is an address, so it goes through asPointer rather than hostAnswer; an answer of
    // 0 gives null.
    return asPointer<void>(callHost(requests::timeInfo, 0, filter, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestTempoAt(std::int32_t position) {
    // The position goes out in value at full HostValue width, and the tempo comes back as the
    // answer's low 32 bits.
    return hostAnswer(callHost(requests::tempoAt, 0, position, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestAutomatableCount() {
    return hostAnswer(callHost(requests::automatableCount, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestParameterQuantization() {
    return hostAnswer(callHost(requests::parameterQuantization, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::announceIoChange() {
    return hostAnsweredYes(callHost(requests::ioChanged, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestIdleCalls() {
    return hostAnsweredYes(callHost(requests::idleCalls, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestWindowSize(std::int32_t width, std::int32_t height) {
    // Width goes in index and height in value, the placement requests::windowSize expects.
    return hostAnsweredYes(callHost(requests::windowSize, width, height, nullptr, 0.0f));
}

// The host may answer by setting the rate through the opcode entry, so read the field afterwards.
float ExtendedEffect::refreshSampleRate() {
    callHost(requests::sampleRate, 0, 0, nullptr, 0.0f);
    return sampleRateHz;
}

// As with refreshSampleRate, the answer is ignored and the field is read after the call;
// changeBlockSizeAndRate is one handler that writes maxBlockSize.
std::int32_t ExtendedEffect::refreshBlockSize() {
    callHost(requests::blockSize, 0, 0, nullptr, 0.0f);
    return maxBlockSize;
}

std::int32_t ExtendedEffect::requestInputLatency() {
    return hostAnswer(callHost(requests::inputLatency, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestOutputLatency() {
    return hostAnswer(callHost(requests::outputLatency, 0, 0, nullptr, 0.0f));
}

// The pin number is not part of these requests: hosts answer for the effect as a whole.
HostRecord* ExtendedEffect::requestPreviousEffect(std::int32_t) {
    return asPointer<HostRecord>(callHost(requests::previousEffect, 0, 0, nullptr, 0.0f));
}

HostRecord* ExtendedEffect::requestNextEffect(std::int32_t) {
    return asPointer<HostRecord>(callHost(requests::nextEffect, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestOutputMode() {
    return hostAnswer(callHost(requests::outputMode, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestProcessLevel() {
    return hostAnswer(callHost(requests::processLevel, 0, 0, nullptr, 0.0f));
}

std::int32_t ExtendedEffect::requestAutomationState() {
    return hostAnswer(callHost(requests::automationState, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestOfflineRead(void* task, std::int32_t option, bool readSource) {
    // readSource becomes index 1 or 0, option goes in value and the task goes in data.
    return hostAnsweredYes(callHost(requests::offlineRead, readSource ? 1 : 0, option, task, 0.0f));
}

bool ExtendedEffect::requestOfflineWrite(void* task, std::int32_t option) {
    return hostAnsweredYes(callHost(requests::offlineWrite, 0, option, task, 0.0f));
}

bool ExtendedEffect::requestOfflineStart(void* files, std::int32_t fileCount,
                                         std::int32_t newFileCount) {
    // The counts sit on different arguments: newFileCount goes in index and fileCount in value,
    // beside the files at data.
    return hostAnsweredYes(callHost(requests::offlineStart, newFileCount, fileCount, files, 0.0f));
}

std::int32_t ExtendedEffect::requestOfflinePass() {
    // A yes/no answer reduced to 1 or 0. An answer of 7 gives 1, and one of 2^32 gives 0 because
    // only its low 32 bits are read; requestOfflineMetaPass and askHostCapability work the same
    // way.
    return hostAnsweredYes(callHost(requests::offlinePass, 0, 0, nullptr, 0.0f)) ? 1 : 0;
}

std::int32_t ExtendedEffect::requestOfflineMetaPass() {
    return hostAnsweredYes(callHost(requests::offlineMetaPass, 0, 0, nullptr, 0.0f)) ? 1 : 0;
}

void ExtendedEffect::announceOutputRate(float rate) {
    // Only opt carries the rate, and the answer is discarded.
    callHost(requests::outputRate, 0, 0, nullptr, rate);
}

bool ExtendedEffect::requestSpeakerLayout(void* input, void* output) {
    // The input layout's address goes in value and the output's in data, the same placement as
    // opcode speakerLayout.
    return hostAnsweredYes(
        callHost(requests::speakerLayout, 0, reinterpret_cast<HostValue>(input), output, 0.0f));
}

bool ExtendedEffect::requestHostVendor(char* text) {
    // The host writes its vendor name into text, and the answer only says whether it did.
    return hostAnsweredYes(callHost(requests::hostVendor, 0, 0, text, 0.0f));
}

bool ExtendedEffect::requestHostProduct(char* text) {
    return hostAnsweredYes(callHost(requests::hostProduct, 0, 0, text, 0.0f));
}

std::int32_t ExtendedEffect::requestHostVendorVersion() {
    return hostAnswer(callHost(requests::hostVendorVersion, 0, 0, nullptr, 0.0f));
}

HostValue ExtendedEffect::requestHostSpecific(std::int32_t index, HostValue value, void* data,
                                              float opt) {
    // No conversion either way: index, value, data and opt reach the host unchanged, and its
    // HostValue answer comes back whole.
    return callHost(requests::hostSpecific, index, value, data, opt);
}

std::int32_t ExtendedEffect::askHostCapability(char* text) {
    return hostAnsweredYes(callHost(requests::hostCapability, 0, 0, text, 0.0f)) ? 1 : 0;
}

std::int32_t ExtendedEffect::requestHostLanguage() {
    return hostAnswer(callHost(requests::hostLanguage, 0, 0, nullptr, 0.0f));
}

void* ExtendedEffect::requestWindow(void* window) {
    // The answer is the window's handle, kept at full width through asPointer; an answer of 0
    // gives null.
    return asPointer<void>(callHost(requests::openWindow, 0, 0, window, 0.0f));
}

bool ExtendedEffect::releaseWindow(void* window) {
    // The same window pointer goes back to the host for closing, and the answer is read as yes or
    // no.
    return hostAnsweredYes(callHost(requests::closeWindow, 0, 0, window, 0.0f));
}

void* ExtendedEffect::requestDirectory() {
    // The directory comes back as an address and is handed out as void*, with an answer of 0
    // giving null.
    return asPointer<void>(callHost(requests::directory, 0, 0, nullptr, 0.0f));
}

bool ExtendedEffect::requestDisplayRefresh() {
    return hostAnsweredYes(callHost(requests::displayRefresh, 0, 0, nullptr, 0.0f));
}
