/*
 * Wraps a plug-in's host record so every call into it runs inside an exit guard and a call-tracker
 * scope, which lets a crash or hang be pinned on the exact entry or opcode. createRecord calls the
 * library's main with the host's request handler. It rejects a missing record, a wrong signature
 * and a missing opcode entry. The constructor then sends open, and the destructor switches audio
 * off before sending close.
 */
#include "host/plugin/PluginInstance.h"

#include "host/HostError.h"
#include "host/plugin/CallTracker.h"
#include "host/plugin/PluginLibrary.h"
#include "host/plugin/RequestHandler.h"
#include "host/system/ExitGuard.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

std::string hex(std::int32_t value) {
    char text[16];
    // Prints the 32 bits as eight hex digits: -1 gives 0xffffffff.
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

HostRecord* createRecord(const PluginLibrary& library) {
    HostRecord* record = nullptr;
    {
        const exitguard::InsidePlugin inside;
        const calltracker::Call call(calltracker::CallKind::mainEntry);
        // The request handler is passed in here, so the plug-in may already call back into the
        // host from inside main.
        record = library.mainEntry()(&requesthandler::answerRequest);
    }
    if (record == nullptr) {
        throw HostError("the main function of " + library.path() + " returned no record");
    }
    // A record with a foreign signature is not ours to drive, not even to close it.
    if (record->signature != recordSignature) {
        throw HostError("the main function of " + library.path() +
                        " returned a record with signature " + hex(record->signature) +
                        " instead of " + hex(recordSignature));
    }
    if (record->opcodeEntry == nullptr) {
        throw HostError("the record of " + library.path() + " has no opcode entry");
    }
    return record;
}

} // namespace

PluginInstance::PluginInstance(const PluginLibrary& library) {
    const exitguard::Phase phase("starting");
    hostRecord = createRecord(library);
    // open goes through send, so it is guarded and tracked like any other opcode.
    send(opcodes::open);
}

PluginInstance::~PluginInstance() {
    const exitguard::Phase phase("closing");
    // Audio is switched off before close, and only if startAudio left it on.
    stopAudio();
    const exitguard::InsidePlugin inside;
    const calltracker::Call call(calltracker::CallKind::opcode, opcodes::close);
    hostRecord->opcodeEntry(hostRecord, opcodes::close, 0, 0, nullptr, 0.0f);
}

HostValue PluginInstance::send(std::int32_t opcode, std::int32_t index, HostValue value, void* data,
                               float opt) {
    const exitguard::InsidePlugin inside;
    // The tracker records the opcode number, so a hang here is reported with the opcode and, if
    // known, its name.
    const calltracker::Call call(calltracker::CallKind::opcode, opcode);
    return hostRecord->opcodeEntry(hostRecord, opcode, index, value, data, opt);
}

PluginText PluginInstance::askText(std::int32_t opcode, std::int32_t index, HostValue value) {
    // Far more room than any plug-in should use, zero-filled so an unanswered request reads empty.
    std::array<char, 256> buffer{};
    PluginText result;
    result.answer = send(opcode, index, value, buffer.data());
    // Forces a terminator at the last byte, so a plug-in that fills all 256 bytes still yields at
    // most 255 characters.
    buffer.back() = '\0';
    result.text = buffer.data();
    return result;
}

void PluginInstance::startAudio(double sampleRate, std::int32_t blockSize) {
    // The sample rate travels in the float argument and the block size in the value argument. Both
    // are sent before the switch, where value 1 turns audio on.
    send(opcodes::sampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    send(opcodes::blockSize, 0, blockSize);
    send(opcodes::audioSwitch, 0, 1);
    audioOn = true;
}

void PluginInstance::stopAudio() {
    // Later calls send nothing, so the destructor's call does no harm after an explicit stop.
    if (audioOn) {
        send(opcodes::audioSwitch, 0, 0);
        audioOn = false;
    }
}

bool PluginInstance::offersOverwrite() const {
    // Needs both the capability flag and a non-null entry; either one alone is not enough.
    return (hostRecord->capabilityFlags & flagOverwrite) != 0 &&
           hostRecord->overwriteEntry != nullptr;
}

std::int32_t PluginInstance::parameterCount() const {
    // A negative count in the record reads as 0.
    return std::max<std::int32_t>(hostRecord->parameterCount, 0);
}

std::int32_t PluginInstance::programCount() const {
    return std::max<std::int32_t>(hostRecord->programCount, 0);
}

void PluginInstance::changeParameter(std::int32_t index, float value) {
    const exitguard::InsidePlugin inside;
    // The parameter index goes into the tracker, so the description of a hung call names the
    // parameter.
    const calltracker::Call call(calltracker::CallKind::changeParameter, index);
    hostRecord->changeParameterEntry(hostRecord, index, value);
}

float PluginInstance::parameterValue(std::int32_t index) {
    const exitguard::InsidePlugin inside;
    const calltracker::Call call(calltracker::CallKind::parameterValue, index);
    return hostRecord->parameterValueEntry(hostRecord, index);
}

void PluginInstance::processOverwrite(float** inputs, float** outputs, std::int32_t frames) {
    const exitguard::InsidePlugin inside;
    const calltracker::Call call(calltracker::CallKind::overwriteEntry);
    hostRecord->overwriteEntry(hostRecord, inputs, outputs, frames);
}

void PluginInstance::processAccumulate(float** inputs, float** outputs, std::int32_t frames) {
    const exitguard::InsidePlugin inside;
    const calltracker::Call call(calltracker::CallKind::accumulateEntry);
    hostRecord->accumulateEntry(hostRecord, inputs, outputs, frames);
}

void PluginInstance::requireProcessing() const {
    // Either entry is enough; overwrite counts only when offersOverwrite holds.
    if (hostRecord->accumulateEntry == nullptr && !offersOverwrite()) {
        throw HostError("the plug-in offers no processing entry");
    }
}
