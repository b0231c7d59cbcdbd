// Root of every effect: owns the host record and the editor, turns the host's core opcodes into
// virtual operations, and offers the effect a few requests to the host and text formatters.
#pragma once

#include "effect/EditorBase.h"
#include "effect/HostRecord.h"

#include <cstdint>

class EffectBase {
public:
    EffectBase(HostCallback callback, std::int32_t programs, std::int32_t parameters);
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

    // Who calls what. The host's calls arrive through the record's entries (RecordEntries.h):
    //   [audio thread]              the processing entries; no allocation, no locks
    //   [editor thread]             the thread that opened the editor: editor opcodes, window
    //                               messages and everything the editor does in response
    //   [any host thread]           the rest of the opcode entry; hosts usually use their
    //                               user-interface thread, but nothing here relies on it
    //   [any thread, lock-free]     may run while a processing call runs on another thread, so it
    //                               only stores plain 32-bit values or atomics
    // A tag covers the operations below it up to the next blank line. Operations without a tag
    // are called by the effect itself: set-up in its constructor, or requests to the host made on
    // whichever thread the effect is running.
    virtual ~EffectBase();

    // [any thread, lock-free] through the parameter-change entry.
    virtual void changeParameter(std::int32_t index, float value);

    // [any thread, lock-free] through the parameter-read entry.
    virtual float parameterValue(std::int32_t index);

    // [editor thread] a user edit: stores the value and reports it to the host.
    virtual void changeParameterAndNotify(std::int32_t index, float value);

    // [editor thread] the user takes hold of parameter index and lets go of it again. Hosts
    // record touch automation between the two, so every begin is followed by one end; the
    // changes of the edit come in between. True when the host answered non-zero (hosts that do
    // not know the requests answer 0).
    virtual bool beginParameterEdit(std::int32_t index);
    virtual bool endParameterEdit(std::int32_t index);

    // [audio thread] adds the processed block into the outputs.
    virtual void processAccumulate(float** inputs, float** outputs, std::int32_t frames) = 0;

    // [audio thread] writes the processed block over the outputs.
    virtual void processOverwrite(float** inputs, float** outputs, std::int32_t frames);

    // [any host thread] the core dispatcher of opcodes 0 to 24; the editor opcodes among them
    // arrive on the editor thread.
    virtual HostValue handleOpcode(std::int32_t opcode, std::int32_t index, HostValue value,
                                   void* data, float opt);

    // [any host thread] opcodes open and close.
    virtual void onOpen();
    virtual void onClose();

    // [any host thread] programs and texts for the host (opcodes 2 to 8).
    virtual std::int32_t currentProgram();
    virtual void selectProgram(std::int32_t program);
    virtual void renameProgram(char* text);
    virtual void copyProgramName(char* text);
    virtual void copyParameterUnit(std::int32_t index, char* text);
    virtual void copyParameterText(std::int32_t index, char* text);
    virtual void copyParameterTitle(std::int32_t index, char* text);

    // [any host thread] opcode meter; hosts often poll it from their display timer.
    virtual float meterValue();

    // [any host thread] the state block (opcodes saveState and loadState).
    virtual std::int32_t saveStateBlob(void** data, bool isPreset);
    virtual std::int32_t loadStateBlob(void* data, std::int32_t size, bool isPreset);

    // [any host thread] sample rate, block size and audio on and off (opcodes 10 to 12).
    virtual void changeSampleRate(float rate);
    virtual void changeBlockSize(std::int32_t size);
    virtual void onStop();
    virtual void onStart();

    // Set-up of the record, called by the effect's constructor.
    virtual void assignEffectId(std::int32_t id);
    virtual void assignInputCount(std::int32_t count);
    virtual void assignOutputCount(std::int32_t count);
    virtual void declareLevelMeter(bool on);
    virtual void declareClipMeter(bool on);
    virtual void declareMonoInput(bool on);
    virtual void declareOverwrite(bool on);
    virtual void declareStateBlob(bool on);
    virtual void assignRealtimeQuality(std::int32_t quality);
    virtual void assignOfflineQuality(std::int32_t quality);
    virtual void assignLatency(std::int32_t samples);

    // Readings of the current settings and requests to the host, on the caller's thread.
    virtual float sampleRateValue();
    virtual std::int32_t blockSizeValue();
    virtual std::int32_t askHostVersion();
    virtual std::int32_t askCurrentEffectId();
    virtual void giveHostIdle();
    virtual bool inputIsConnected(std::int32_t input);
    virtual bool outputIsConnected(std::int32_t output);

    // Text formatters for the parameter texts, on the caller's thread.
    virtual void formatDecibels(float value, char* text);
    virtual void formatHertz(float samples, char* text);
    virtual void formatMilliseconds(float samples, char* text);
    virtual void formatDecimal(float value, char* text);
    virtual void formatInteger(std::int32_t value, char* text);

    void attachEditor(EditorBase* editor);
    EditorBase* editor() const { return attachedEditor; }
    HostRecord* hostRecord() { return &record; }
    HostCallback callback() const { return hostCallback; }
    std::int32_t programCount() const { return numberOfPrograms; }
    std::int32_t parameterCount() const { return numberOfParameters; }

protected:
    // One call of the host's callback with this effect's record; 0 when there is no callback.
    HostValue callHost(std::int32_t opcode, std::int32_t index, HostValue value, void* data,
                       float opt);
    void changeFlag(std::int32_t flag, bool on);
    bool hasFlag(std::int32_t flag) const { return (record.capabilityFlags & flag) != 0; }

    float sampleRateHz = 44100.0f;
    EditorBase* attachedEditor = nullptr;
    HostCallback hostCallback;
    std::int32_t numberOfPrograms;
    std::int32_t numberOfParameters;
    std::int32_t currentProgramIndex = 0;
    std::int32_t maxBlockSize = 1024;
    HostRecord record;

private:
    HostValue dispatchEditorOpcode(std::int32_t opcode, void* data);
};
