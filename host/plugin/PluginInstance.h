// One live effect instance: created through the library's main, opened on construction and closed
// exactly once on destruction. Every call into the plug-in goes through the record's entries.
#pragma once

#include "effect/HostRecord.h"
#include "effect/Opcodes.h"

#include <cstdint>
#include <string>

class PluginLibrary;

// A text the plug-in wrote into a host buffer, with the opcode's answer.
struct PluginText {
    HostValue answer = 0;
    std::string text;
};

class PluginInstance {
public:
    // Throws HostError when main gives no record or a record without the expected signature.
    explicit PluginInstance(const PluginLibrary& library);
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;
    ~PluginInstance();

    const HostRecord& record() const { return *hostRecord; }

    HostValue send(std::int32_t opcode, std::int32_t index = 0, HostValue value = 0,
                   void* data = nullptr, float opt = 0.0f);
    // Sends an opcode that writes a zero-terminated text into a host buffer.
    PluginText askText(std::int32_t opcode, std::int32_t index = 0, HostValue value = 0);

    // Sample rate, block size and audio on; audio goes off again in stopAudio or the destructor.
    void startAudio(double sampleRate, std::int32_t blockSize);
    void stopAudio();

    bool offersOverwrite() const;
    bool hasAccumulate() const { return hostRecord->accumulateEntry != nullptr; }
    std::int32_t parameterCount() const;
    std::int32_t programCount() const;
    bool canChangeParameters() const { return hostRecord->changeParameterEntry != nullptr; }
    bool canReadParameters() const { return hostRecord->parameterValueEntry != nullptr; }

    void changeParameter(std::int32_t index, float value);
    float parameterValue(std::int32_t index);
    void processOverwrite(float** inputs, float** outputs, std::int32_t frames);
    void processAccumulate(float** inputs, float** outputs, std::int32_t frames);

    // Throws HostError unless the plug-in offers a processing entry.
    void requireProcessing() const;

private:
    HostRecord* hostRecord = nullptr;
    bool audioOn = false;
};
